// The batching rule both renderers share, on its own: which quads share a draw call and what a
// frame counts.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/quad_batcher.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

// Writes every batch it gets as its texture's letter and its quads ("A3", "+A1" when additive),
// and checks that every quad queued for it was of that texture.
class Recorder : public QuadBatcher::Sink {
 public:
  void queued(const Texture* texture) { pending_.push_back(texture); }
  void abandoned() { pending_.clear(); }
  void drawBatch(const QuadBatcher::Batch& batch) override {
    std::string text = batch.blend == BlendMode::Additive ? "+" : "";
    text += letters.at(batch.texture) + std::to_string(batch.quads);
    batches += (batches.empty() ? "" : " ") + text;
    EXPECT_EQ(batch.quads, int(pending_.size())) << text;
    for (const Texture* quad : pending_)
      EXPECT_EQ(quad, batch.texture) << text << ": a quad of another texture";
    pending_.clear();
  }

  std::map<const Texture*, char> letters;
  std::string batches;

 private:
  std::vector<const Texture*> pending_;
};

class QuadBatcherTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (char letter = 'A'; letter <= 'D'; ++letter) {
      textures_.emplace_back(makeTexture(4, 4, std::string(1, letter)));
      recorder_.letters[textures_.back().get()] = letter;
    }
  }

  // One frame of quads, a letter each: A to D a texture, lower case the same texture additive.
  void frame(QuadBatcher& batcher, const std::string& quads) {
    batcher.beginFrame();
    for (char q : quads) add(batcher, q);
    batcher.endFrame();
  }
  void add(QuadBatcher& batcher, char q) {
    const bool additive = q >= 'a' && q <= 'z';
    const Texture* texture = textures_.at(size_t((additive ? q - 'a' : q - 'A'))).get();
    // Sent first when it does not fit: the batch that goes out holds the quads before it.
    batcher.add(*texture, additive ? BlendMode::Additive : BlendMode::Alpha);
    recorder_.queued(texture);
  }

  std::vector<RefPtr<Texture>> textures_;
  Recorder recorder_;
};

struct RuleCase {
  const char* name;
  const char* quads;
  const char* batches;  // what the sink gets, in order
  int binds;
};

TEST_F(QuadBatcherTest, BatchesBreakForAnotherTextureOrBlend) {
  const RuleCase cases[] = {
      {"one texture", "AAAA", "A4", 1},
      {"interleaved textures break every time", "ABAB", "A1 B1 A1 B1", 4},
      {"runs of a texture share a batch", "AABBBA", "A2 B3 A1", 3},
      {"a blend change breaks, and the texture stays bound", "AAaaA", "A2 +A2 A1", 1},
      {"an additive run of another texture", "AbbA", "A1 +B2 A1", 3},
      {"empty frame", "", "", 0},
  };
  QuadBatcher batcher(&recorder_);
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.batches.clear();
    frame(batcher, c.quads);
    EXPECT_EQ(recorder_.batches, c.batches);
    const int batches = recorder_.batches.empty()
                            ? 0
                            : 1 + int(std::count(recorder_.batches.begin(), recorder_.batches.end(), ' '));
    EXPECT_EQ(batcher.stats().drawCalls, batches);
    EXPECT_EQ(batcher.stats().textureSwitches, c.binds);
    EXPECT_EQ(batcher.stats().quads, int(std::string(c.quads).size()));
  }
}

TEST_F(QuadBatcherTest, EveryFrameCountsItsFirstBind) {
  // The frame before ended on A: the next one still counts its bind of A.
  QuadBatcher batcher(&recorder_);
  for (int i = 0; i < 3; ++i) {
    recorder_.batches.clear();
    frame(batcher, "AAB");
    EXPECT_EQ(recorder_.batches, "A2 B1");
    EXPECT_EQ(batcher.stats().textureSwitches, 2);
  }
}

TEST_F(QuadBatcherTest, AFullBatchEndsAtItsQuadLimit) {
  QuadBatcher batcher(&recorder_);
  batcher.beginFrame();
  for (int i = 0; i < QuadBatcher::kMaxQuadsPerBatch; ++i) add(batcher, 'A');
  EXPECT_EQ(recorder_.batches, "") << "nothing goes out before a quad does not fit";
  add(batcher, 'A');
  const std::string full = "A" + std::to_string(QuadBatcher::kMaxQuadsPerBatch);
  EXPECT_EQ(recorder_.batches, full);
  batcher.endFrame();
  EXPECT_EQ(recorder_.batches, full + " A1");
  EXPECT_EQ(batcher.stats().drawCalls, 2);
  EXPECT_EQ(batcher.stats().textureSwitches, 1) << "the second batch draws from the texture still bound";
}

TEST_F(QuadBatcherTest, ATextureDroppedMidFrameStaysAliveUntilItsBatchHasGoneOut) {
  // Its holder lets go of it between two quads: another texture made then must not take its
  // address while the open batch still names it, nor pass for it (and skip its bind).
  QuadBatcher batcher(&recorder_);
  RefPtr<Texture> dropped(makeTexture(4, 4, "dropped"));
  AutoreleasePool::current().drain();
  ASSERT_EQ(dropped->referenceCount(), 1);
  const Texture* first = dropped.get();
  recorder_.letters[first] = 'X';
  batcher.beginFrame();
  batcher.add(*first, BlendMode::Alpha);
  recorder_.queued(first);
  EXPECT_EQ(first->referenceCount(), 2) << "the batcher holds the open batch's texture";
  dropped = nullptr;  // alive through the batcher's reference only
  RefPtr<Texture> next(makeTexture(4, 4, "next"));
  ASSERT_NE(next.get(), first);
  recorder_.letters[next.get()] = 'Y';
  batcher.add(*next, BlendMode::Alpha);
  recorder_.queued(next.get());
  batcher.endFrame();
  EXPECT_EQ(recorder_.batches, "X1 Y1");
  EXPECT_EQ(batcher.stats().textureSwitches, 2);
  AutoreleasePool::current().drain();
  EXPECT_EQ(next->referenceCount(), 1) << "the end of the frame lets go of every texture";
}

TEST_F(QuadBatcherTest, AbandoningDropsTheOpenBatch) {
  // The device lost its textures mid-frame: nothing queued before goes out, and the texture of
  // the batch sent before must be bound again.
  QuadBatcher batcher(&recorder_);
  batcher.beginFrame();
  add(batcher, 'A');
  add(batcher, 'B');  // A goes out
  batcher.abandon();
  recorder_.abandoned();
  recorder_.batches.clear();
  add(batcher, 'A');
  batcher.endFrame();
  EXPECT_EQ(recorder_.batches, "A1");
  EXPECT_EQ(batcher.stats().drawCalls, 2);
  EXPECT_EQ(batcher.stats().textureSwitches, 2) << "A again after the loss is a bind";
}

}  // namespace
}  // namespace stage::testing
