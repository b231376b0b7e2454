/// The drawing interface the scene graph talks to.
///
/// Nodes emit textured quads in world design-point coordinates (y up); the renderer maps
/// design space to pixels through the view (show-all letterbox). Game thread only.
#pragma once

#include <cstddef>

#include "stage/geometry.h"

namespace stage {

class Texture;
class View;

/// How a quad's colour combines with what is already drawn.
enum class BlendMode {
  Alpha,     ///< source-over for straight-alpha texels: src x a + dst x (1 - a) (every sprite's default)
  Additive,  ///< adds light: src x a + dst
};

/// One textured quad, corners in order lower left, lower right, upper left, upper right.
struct Quad {
  float x[4] = {};  ///< corner x in world design points
  float y[4] = {};  ///< corner y in world design points
  float u[4] = {};  ///< texture u (0 left, 1 right)
  float v[4] = {};  ///< texture v (0 top row of the image, 1 bottom row)
  Color4B color;    ///< tint and opacity (straight alpha), multiplied with every texel
};

/// What a frame cost, counted by the batching rule every renderer shares (`QuadBatcher`).
struct DrawStats {
  int drawCalls = 0;        ///< batches sent (a new one for another texture or blend, or a full batch)
  int quads = 0;            ///< quads drawn
  int textureSwitches = 0;  ///< batches that bind another texture than the batch before them drew
                            ///< from (the frame's first batch counts)
};

/// Textures a renderer holds on the device.
struct TextureMemory {
  int textures = 0;        ///< textures on the device
  size_t deviceBytes = 0;  ///< their pixels there (RGBA8)
  size_t cpuBytes = 0;     ///< pixels of theirs also kept in memory (textures made from memory)
};

/// The drawing backend. `beginFrame`, any number of `drawQuad`, `endFrame`.
class Renderer {
 public:
  virtual ~Renderer() = default;
  /// Starts a frame for `view` (its frame size, viewport and design size).
  virtual void beginFrame(const View& view) = 0;
  /// Queues one quad of `texture`.
  virtual void drawQuad(const Texture& texture, const Quad& quad, BlendMode blend) = 0;
  /// Ends the frame: everything queued reaches the screen; the statistics are final.
  virtual void endFrame() = 0;
  /// Statistics of the last finished frame.
  const DrawStats& lastFrameStats() const { return lastStats_; }
  /// The graphics context was lost: forget every device object (textures are re-uploaded).
  virtual void invalidateDeviceObjects() {}
  /// What is on the device now (nothing, for a renderer that draws nothing).
  virtual TextureMemory residentTextures() const { return {}; }

 protected:
  DrawStats lastStats_;  ///< filled by `endFrame`
};

}  // namespace stage
