// The batching rule both renderers share, on its own: which quads share a draw call, which unit
// each texture takes, and what a frame counts.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/quad_batcher.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

// Writes every batch it gets as its slots' letters and their units ("AB@01", "+A@0" when
// additive), and checks that every quad queued for it carries the slot of its own texture.
class Recorder : public QuadBatcher::Sink {
 public:
  void queued(const Texture* texture, int slot) { pending_.push_back({texture, slot}); }
  void drawBatch(const QuadBatcher::Batch& batch) override {
    std::string text = batch.blend == BlendMode::Additive ? "+" : "";
    for (int s = 0; s < batch.slots; ++s) text += letters.at(batch.textures[s]);
    text += "@";
    for (int s = 0; s < batch.slots; ++s) text += char('0' + batch.units[s]);
    batches += (batches.empty() ? "" : " ") + text;
    EXPECT_EQ(batch.quads, int(pending_.size())) << text;
    for (const Pending& quad : pending_) {
      ASSERT_LT(quad.slot, batch.slots) << text;
      EXPECT_EQ(batch.textures[quad.slot], quad.texture) << text << ": a quad's slot names another texture";
    }
    pending_.clear();
  }

  std::map<const Texture*, char> letters;
  std::string batches;

 private:
  struct Pending {
    const Texture* texture;
    int slot;
  };
  std::vector<Pending> pending_;
};

class QuadBatcherTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (char letter = 'A'; letter <= 'P'; ++letter) {
      textures_.emplace_back(makeTexture(4, 4, std::string(1, letter)));
      recorder_.letters[textures_.back().get()] = letter;
    }
  }

  // One frame of quads, a letter each: A to P a texture, lower case the same texture additive.
  void frame(QuadBatcher& batcher, const std::string& quads) {
    batcher.beginFrame();
    for (char q : quads) add(batcher, q);
    batcher.endFrame();
  }
  void add(QuadBatcher& batcher, char q) {
    const bool additive = q >= 'a' && q <= 'z';
    const Texture* texture = textures_.at(size_t((additive ? q - 'a' : q - 'A'))).get();
    const int slot = batcher.add(*texture, additive ? BlendMode::Additive : BlendMode::Alpha);
    recorder_.queued(texture, slot);
  }

  std::vector<RefPtr<Texture>> textures_;
  Recorder recorder_;
};

struct RuleCase {
  const char* name;
  int units;
  const char* quads;
  const char* batches;  // what the sink gets, in order
  int binds;
};

TEST_F(QuadBatcherTest, BatchesBreakOnlyForOneTextureMoreThanTheUnitsOrABlendChange) {
  const RuleCase cases[] = {
      {"one texture", 8, "AAAA", "A@0", 1},
      {"two textures interleaved share one batch", 8, "ABABAB", "AB@01", 2},
      {"a texture back in its batch keeps its slot", 8, "ABCACBA", "ABC@012", 3},
      {"eight textures fill one batch", 8, "ABCDEFGH", "ABCDEFGH@01234567", 8},
      {"a ninth breaks exactly once", 8, "ABCDEFGHI", "ABCDEFGH@01234567 I@0", 9},
      {"sixteen make two batches", 8, "ABCDEFGHIJKLMNOP", "ABCDEFGH@01234567 IJKLMNOP@01234567", 16},
      {"a unit still holding a texture serves the next batch without a bind", 8, "ABCDEFGHIB",
       "ABCDEFGH@01234567 IB@01", 9},
      {"the unit unused longest is the one given up", 8, "ABCDEFGHAI", "ABCDEFGH@01234567 I@1", 9},
      {"a blend change breaks and the texture stays bound", 8, "AAaaA", "A@0 +A@0 A@0", 1},
      {"an additive run between keeps both units", 8, "ABaB", "AB@01 +A@0 B@1", 2},
      {"two units", 2, "ABCA", "AB@01 CA@01", 4},
      {"one unit is one texture a batch", 1, "ABA", "A@0 B@0 A@0", 3},
      {"empty frame", 8, "", "", 0},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    QuadBatcher batcher(&recorder_, c.units);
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

TEST_F(QuadBatcherTest, EveryFrameCountsItsBindsFromEmptyUnits) {
  QuadBatcher batcher(&recorder_);
  for (int i = 0; i < 3; ++i) {
    recorder_.batches.clear();
    frame(batcher, "ABA");
    EXPECT_EQ(recorder_.batches, "AB@01");
    EXPECT_EQ(batcher.stats().textureSwitches, 2);
  }
}

TEST_F(QuadBatcherTest, AFullBatchEndsAtItsQuadLimit) {
  QuadBatcher batcher(&recorder_);
  batcher.beginFrame();
  for (int i = 0; i < QuadBatcher::kMaxQuadsPerBatch; ++i) add(batcher, 'A');
  EXPECT_EQ(recorder_.batches, "") << "nothing goes out before a quad does not fit";
  add(batcher, 'A');
  EXPECT_EQ(recorder_.batches, "A@0");
  batcher.endFrame();
  EXPECT_EQ(recorder_.batches, "A@0 A@0");
  EXPECT_EQ(batcher.stats().drawCalls, 2);
  EXPECT_EQ(batcher.stats().textureSwitches, 1);
}

TEST_F(QuadBatcherTest, UnitCountsOutsideOneToEightAreClamped) {
  EXPECT_EQ(QuadBatcher(nullptr, 0).units(), 1);
  EXPECT_EQ(QuadBatcher(nullptr, 32).units(), QuadBatcher::kMaxUnits);
  QuadBatcher batcher(nullptr);
  batcher.setUnits(3);
  EXPECT_EQ(batcher.units(), 3);
}

TEST_F(QuadBatcherTest, ATextureDroppedMidFrameStaysAliveUntilItsBatchHasGoneOut) {
  // Its holder lets go of it between two quads: another texture made then must not take its
  // address while the open batch still names it, nor pass for it.
  QuadBatcher batcher(&recorder_);
  RefPtr<Texture> dropped(makeTexture(4, 4, "dropped"));
  AutoreleasePool::current().drain();
  ASSERT_EQ(dropped->referenceCount(), 1);
  const Texture* first = dropped.get();
  recorder_.letters[first] = 'X';
  batcher.beginFrame();
  recorder_.queued(first, batcher.add(*first, BlendMode::Alpha));
  EXPECT_EQ(first->referenceCount(), 2) << "the batcher holds what its units hold";
  dropped = nullptr;  // alive through the batcher's reference only
  RefPtr<Texture> next(makeTexture(4, 4, "next"));
  ASSERT_NE(next.get(), first);
  recorder_.letters[next.get()] = 'Y';
  recorder_.queued(next.get(), batcher.add(*next, BlendMode::Alpha));
  batcher.endFrame();
  EXPECT_EQ(recorder_.batches, "XY@01");
  EXPECT_EQ(batcher.stats().textureSwitches, 2);
  AutoreleasePool::current().drain();
  EXPECT_EQ(next->referenceCount(), 1) << "the end of the frame lets go of every texture";
}

TEST_F(QuadBatcherTest, AbandoningDropsTheOpenBatchAndEmptiesTheUnits) {
  // The device lost its textures mid-frame: nothing queued before goes out, and a texture that
  // was on a unit must be bound again.
  QuadBatcher batcher(&recorder_);
  batcher.beginFrame();
  batcher.add(*textures_[0], BlendMode::Alpha);
  batcher.add(*textures_[1], BlendMode::Alpha);
  batcher.abandon();
  add(batcher, 'A');
  batcher.endFrame();
  EXPECT_EQ(recorder_.batches, "A@0");
  EXPECT_EQ(batcher.stats().drawCalls, 1);
  EXPECT_EQ(batcher.stats().textureSwitches, 3);
}

}  // namespace
}  // namespace stage::testing
