/// The OpenGL ES 2 renderer: the same code draws on Android, in the desktop window and
/// offscreen on Mesa.
///
/// Quads arrive in design points; consecutive quads that share a texture and a blend mode are
/// appended to one streamed vertex buffer and go out as one draw call, so a batch node or a
/// run of labels on one glyph atlas costs one call. The frame is cleared whole (the letterbox
/// borders stay black) and the design area is drawn into the view's viewport.
///
/// Textures are uploaded on first use (a file-backed one is decoded then, and nothing of its
/// pixels stays in memory), with their straight-alpha pixels premultiplied on the way, which
/// keeps filtered edges free of dark fringes; the result is the straight-alpha blending the
/// interface describes. A texture whose holder changed some of its pixels gets just the changed
/// rectangle sent (glTexSubImage2D). The renderer is the one owner of the GL names: it keeps a
/// reference to every texture it uploaded, frees the GL texture once it holds the last
/// reference, and uploads them all again after `invalidateDeviceObjects` (the context was lost
/// with its surface).
/// Needs a current GLES2 context in every call; game thread only (`prepareDevice` excepted).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "stage/frame_capture.h"
#include "stage/ref.h"
#include "stage/renderer.h"

namespace stage {

/// Batching GLES2 renderer behind the `Renderer` interface.
class Gles2Renderer : public Renderer {
 public:
  /// Quads one draw call can carry (16-bit indices: 4 vertices each).
  static constexpr int kMaxQuadsPerBatch = 16384;
  /// Vertex buffers used in turn, one a frame, so that a frame never writes into the storage
  /// a GPU may still be reading for the frames before it.
  static constexpr int kVertexBufferRing = 3;

  /// A renderer with no GL objects yet: they are made in the first frame, on the current context.
  Gles2Renderer();
  /// Frees its GL objects if its context is still current.
  ~Gles2Renderer() override;
  Gles2Renderer(const Gles2Renderer&) = delete;
  Gles2Renderer& operator=(const Gles2Renderer&) = delete;

  /// Makes the programs and buffers on the current context now rather than in the first frame,
  /// and draws one transparent quad with the untinted program: a driver that compiles a shader
  /// variant at its first draw (Mesa's llvmpipe, about 8 ms) does that now too. Leaves the
  /// bound framebuffer's content undefined (every frame clears it). May run on the thread that
  /// made the context, before handing it to the renderer's thread, while that thread installs
  /// the renderer but draws nothing: it touches the device objects only, not the textures, the
  /// frame count or the statistics. False (logged) when a program does not build.
  bool prepareDevice();
  /// Clears the whole frame black and sets the viewport and projection of `view`.
  void beginFrame(const View& view) override;
  /// Appends the quad to the current batch, or starts a new batch on a texture or blend change.
  void drawQuad(const Texture& texture, const Quad& quad, BlendMode blend) override;
  /// Sends the last batch and fixes the frame's statistics.
  void endFrame() override;
  /// Forgets the program, buffers and every texture name without deleting them (their context
  /// is gone) and marks every known texture for upload again at the next frame.
  void invalidateDeviceObjects() override;

  /// The last finished frame read back at the frame size, right way up (before any swap).
  FrameImage captureFrame() const;
  /// Frames finished since creation.
  long framesDrawn() const { return frames_; }
  /// GL textures currently alive for this renderer.
  size_t uploadedTextureCount() const { return textures_.size(); }
  /// The GL texture name of `texture`; 0 when it is not on the device (never drawn, or its
  /// context was lost since).
  uint32_t deviceHandle(const Texture& texture) const;
  /// Textures on the device and their bytes there and in memory.
  TextureMemory residentTextures() const override;

 private:
  struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
  };
  struct Uploaded {
    RefPtr<Texture> texture;  // keeps the name valid while a batch refers to it
    uint32_t name = 0;
    uint64_t revision = 0;  // the texture's revision the device holds
    size_t deviceBytes = 0;
  };
  // Bytes of premultiplied pixels kept between changed-rectangle uploads (glyphs, not pages).
  static constexpr size_t kKeptScratchBytes = 256 * 1024;

  // One linked program: the tinted one multiplies texels by the vertex colour, the plain one
  // shows texels as they are (most sprites are untinted, and a fragment saved is fill rate).
  struct Program {
    uint32_t name = 0;
    int transform = -1;  // u_transform
    int sampler = -1;    // u_texture
  };

  bool ensureDeviceObjects();
  // The GL state every frame starts from: cleared `frameWidth` x `frameHeight`, design points
  // of `design` mapped onto `viewport`, buffers, blending and programs set.
  void startDrawing(int frameWidth, int frameHeight, const Rect& viewport, Size design);
  // Sends the quads of the frame so far and puts back what the frame enabled.
  void finishDrawing();
  bool link(Program& program, const char* fragmentSource);
  void useProgram(bool tinted);
  uint32_t bindable(const Texture& texture);
  uint32_t upload(const Texture& texture);
  // A new GL texture of premultiplied RGBA8 `pixels`, bound, with the filtering every texture
  // draws with.
  uint32_t makeDeviceTexture(int width, int height, const uint8_t* pixels);
  void appendQuad(const Quad& quad);
  void uploadChanges(const Texture& texture, Uploaded& entry);
  void releaseScratch();
  void flush();
  void releaseUnused();

  Program tinted_;
  Program plain_;
  const Program* boundProgram_ = nullptr;
  float transform_[4] = {1, 1, 0, 0};  // design points to clip space, this frame
  struct StreamBuffer {
    uint32_t name = 0;
    size_t capacity = 0;  // bytes allocated on the device
  };
  StreamBuffer ring_[kVertexBufferRing];
  int ringIndex_ = 0;
  size_t streamOffset_ = 0;  // bytes of this frame's buffer already used by earlier batches
  uint32_t indexBuffer_ = 0;

  std::vector<Vertex> vertices_;
  const Texture* batchTexture_ = nullptr;
  uint32_t batchName_ = 0;
  BlendMode batchBlend_ = BlendMode::Alpha;
  bool batchTinted_ = false;  // some quad of the batch is not opaque white
  uint32_t boundName_ = 0;
  uint32_t lastDrawnName_ = 0;
  bool blendSet_ = false;
  BlendMode boundBlend_ = BlendMode::Alpha;

  std::unordered_map<const Texture*, Uploaded> textures_;
  std::vector<uint8_t> uploadScratch_;  // a changed rectangle's premultiplied pixels on their way
  bool reuploadAll_ = false;
  long frames_ = 0;
  DrawStats current_;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
};

}  // namespace stage
