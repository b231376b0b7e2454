/// The one batching rule of every renderer: which quads share a draw call, and what a frame
/// costs.
///
/// A batch draws from one texture with one blend mode: it ends when a quad needs another
/// texture or blend, or when it holds `kMaxQuadsPerBatch` quads. The packed pages keep a screen
/// at a few batches (its picture page, the glyph page, an overlay's page). One texture a batch
/// keeps the fragment shader to a single fetch: a software rasteriser such as llvmpipe shades
/// every branch of a shader that chooses among several samplers for every fragment, which cost
/// more frame time than the draw calls it saved.
///
/// The GLES2 renderer draws what this decides, the null renderer only counts it: both report the
/// same figures for the same quads. Game thread only.
#pragma once

#include "stage/ref.h"
#include "stage/renderer.h"
#include "stage/texture.h"

namespace stage {

/// Groups a frame's quads into batches of one texture and one blend mode.
class QuadBatcher {
 public:
  /// Quads one batch can carry (16-bit indices, 4 vertices a quad).
  static constexpr int kMaxQuadsPerBatch = 16384;

  /// A finished batch: its quads were queued in order since the batch before it.
  struct Batch {
    const Texture* texture = nullptr;  ///< what every quad of the batch draws from
    BlendMode blend = BlendMode::Alpha;
    int quads = 0;
  };

  /// Whoever draws finished batches; called before the quad that did not fit is queued.
  class Sink {
   public:
    virtual ~Sink() = default;
    /// `batch` is complete: everything queued since the last call belongs to it.
    virtual void drawBatch(const Batch& batch) = 0;
  };

  /// Batches for `sink` (nullptr: only counts).
  explicit QuadBatcher(Sink* sink) : sink_(sink) {}
  QuadBatcher(const QuadBatcher&) = delete;
  QuadBatcher& operator=(const QuadBatcher&) = delete;

  /// Starts a frame: no batch open, the statistics at zero.
  void beginFrame();
  /// One more quad of `texture` drawn with `blend`. When the quad does not fit in the open
  /// batch, that batch goes to the sink first.
  void add(const Texture& texture, BlendMode blend) {
    if (&texture == open_.texture && blend == open_.blend && open_.quads < kMaxQuadsPerBatch) {
      ++open_.quads;
      return;
    }
    startBatch(texture, blend);
  }
  /// Sends the open batch to the sink and fixes the frame's statistics.
  void endFrame();
  /// Forgets the open batch without sending it (the device lost what it would draw from).
  void abandon();

  /// The statistics of the last finished frame (during a frame: of the batches sent so far).
  const DrawStats& stats() const { return stats_; }
  /// Quads added since the frame began.
  int quadsThisFrame() const { return stats_.quads + open_.quads; }

 private:
  void startBatch(const Texture& texture, BlendMode blend);
  void closeBatch();

  Sink* sink_;
  Batch open_;
  // The open batch's texture, else the last sent one's, until the frame ends: kept alive (and
  // its address its own) until its batch has gone out, even when its holder lets go of it.
  RefPtr<Texture> held_;
  bool openNeedsBind_ = false;  // the open batch draws from another texture than the one before
  DrawStats stats_;
};

}  // namespace stage
