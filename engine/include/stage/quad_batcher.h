/// The one batching rule of every renderer: which quads share a draw call, which texture unit
/// holds each texture, and what a frame costs.
///
/// A batch draws from up to `units` textures at once, each bound to a texture unit of its own;
/// every quad carries the slot its texture has in the batch (slots count 0, 1, ... in the order
/// the textures joined it), and the fragment shader picks the sampler by that slot. A batch ends
/// only when a quad needs one texture more than there are units, another blend mode, or when it
/// holds `kMaxQuadsPerBatch` quads. So a screen that interleaves its picture page with the glyph
/// page and an overlay's page is still one draw call.
///
/// Units keep their texture from batch to batch within a frame: a texture still on a unit is
/// used there again without a bind, and a texture new to the units takes one that the open batch
/// does not use, an empty one first, else the one unused longest. Binds are counted as if every
/// unit were empty when the frame began, so a frame's figures do not depend on the frames before
/// it (a renderer may still skip a bind the device already has).
///
/// The GLES2 renderer draws what this decides, the null renderer only counts it: both report the
/// same figures for the same quads. Game thread only.
#pragma once

#include "stage/ref.h"
#include "stage/renderer.h"
#include "stage/texture.h"

namespace stage {

/// Groups a frame's quads into batches and assigns their textures to texture units.
class QuadBatcher {
 public:
  /// Most textures one batch draws from: 8 is what every GLES2 device offers to a fragment
  /// shader, so the rule is the same everywhere.
  static constexpr int kMaxUnits = 8;
  /// Quads one batch can carry (16-bit indices, 4 vertices a quad).
  static constexpr int kMaxQuadsPerBatch = 16384;

  /// A finished batch: its quads were queued in order, each with the slot of its texture.
  struct Batch {
    BlendMode blend = BlendMode::Alpha;
    int quads = 0;
    int slots = 0;                            ///< textures the batch draws from
    const Texture* textures[kMaxUnits] = {};  ///< by slot
    int units[kMaxUnits] = {};                ///< the texture unit of each slot
  };

  /// Whoever draws finished batches; called before the quad that did not fit is queued.
  class Sink {
   public:
    virtual ~Sink() = default;
    /// `batch` is complete: everything queued since the last call belongs to it.
    virtual void drawBatch(const Batch& batch) = 0;
  };

  /// Batches for `sink` (nullptr: only counts) over `units` texture units (see `setUnits`).
  explicit QuadBatcher(Sink* sink, int units = kMaxUnits);
  QuadBatcher(const QuadBatcher&) = delete;
  QuadBatcher& operator=(const QuadBatcher&) = delete;

  /// Textures a batch may draw from, clamped to 1 .. kMaxUnits (a device that offers fewer
  /// units than kMaxUnits gets batches of fewer textures). Between frames.
  void setUnits(int units);
  /// Textures a batch may draw from.
  int units() const { return units_; }

  /// Starts a frame: no batch open, every unit counted as empty, the statistics at zero.
  void beginFrame();
  /// One more quad of `texture` drawn with `blend`: returns the slot of its texture in the open
  /// batch. When the quad does not fit, the open batch goes to the sink first.
  int add(const Texture& texture, BlendMode blend) {
    // Most quads follow one of the same texture and blend in a batch with room: nothing to
    // decide for them (a batch that goes out forgets its last texture).
    if (&texture == lastTexture_ && blend == open_.blend && open_.quads < kMaxQuadsPerBatch) {
      ++open_.quads;
      return lastSlot_;
    }
    return addNewRun(texture, blend);
  }
  /// Sends the open batch to the sink and fixes the frame's statistics; lets go of the frame's
  /// textures.
  void endFrame();
  /// Forgets the open batch without sending it and empties every unit (the device lost them).
  void abandon();

  /// The statistics of the last finished frame (during a frame: of the batches sent so far).
  const DrawStats& stats() const { return stats_; }
  /// Quads added since the frame began.
  int quadsThisFrame() const { return stats_.quads + open_.quads; }

 private:
  int addNewRun(const Texture& texture, BlendMode blend);
  void closeBatch();
  int unitFor(const Texture& texture);  // -1: no unit left for the open batch
  void emptyUnits();

  Sink* sink_;
  int units_;
  Batch open_;
  // What each unit holds; the reference keeps a texture alive (and its address its own) while
  // a batch of the frame refers to it. Units fill from 0 up and stay held until the frame ends:
  // the first `held_` are the held ones.
  RefPtr<Texture> unitTexture_[kMaxUnits];
  int held_ = 0;
  long unitUsed_[kMaxUnits] = {};  // when a run of quads last took the unit (read for held units only)
  long uses_ = 0;
  unsigned openUnits_ = 0;  // units the open batch draws from, one bit each
  const Texture* lastTexture_ = nullptr;
  int lastSlot_ = 0;
  DrawStats stats_;
};

}  // namespace stage
