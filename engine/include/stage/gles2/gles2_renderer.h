/// The OpenGL ES 2 renderer: the same code draws on Android, in the desktop window and
/// offscreen on Mesa.
///
/// Quads arrive in design points and are grouped into batches by `QuadBatcher`, the rule the
/// null renderer counts with: a batch draws from one texture with one blend mode, so the fragment
/// shader fetches one texel (multiplied by the tint when some quad of the batch has one). Each
/// batch is one draw call from one streamed vertex buffer. The frame is cleared whole (the
/// letterbox borders stay black) and the design area is drawn into the view's viewport.
///
/// Textures are uploaded when the first batch that draws them goes out (a file-backed one is
/// decoded then, and nothing of its pixels stays in memory), with their straight-alpha pixels
/// premultiplied on the way, which keeps filtered edges free of dark fringes; the result is the
/// straight-alpha blending the interface describes. A texture whose holder changed some of its
/// pixels gets just the changed rectangle sent (glTexSubImage2D) before the next batch that
/// draws it, even when it was already in that batch. All textures share one RGBA8 format (the
/// glyph pages too). The renderer is the one owner of the
/// GL names: it keeps a reference to every texture it uploaded, frees the GL texture once it
/// holds the last reference, and uploads them all again after `invalidateDeviceObjects` (the
/// context was lost with its surface).
/// Needs a current GLES2 context in every call; game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "stage/gles2/frame_capture.h"
#include "stage/quad_batcher.h"
#include "stage/ref.h"
#include "stage/renderer.h"

namespace stage {

/// Batching GLES2 renderer behind the `Renderer` interface.
class Gles2Renderer : public Renderer, private QuadBatcher::Sink {
 public:
  /// Vertex buffers used in turn, one a frame, so that a frame never writes into the storage
  /// a GPU may still be reading for the frames before it.
  static constexpr int kVertexBufferRing = 3;

  /// A renderer with no GL objects yet: the first frame makes them on the current context.
  Gles2Renderer();
  /// Frees its GL objects if its context is still current.
  ~Gles2Renderer() override;
  Gles2Renderer(const Gles2Renderer&) = delete;
  Gles2Renderer& operator=(const Gles2Renderer&) = delete;

  /// Clears the whole frame black and sets the viewport and projection of `view`.
  void beginFrame(const View& view) override;
  /// Appends the quad to the open batch; a quad that does not fit sends that batch first.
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

  // A linked program: the tinted one multiplies texels by the vertex colour, the plain one shows
  // texels as they are.
  struct Program {
    uint32_t name = 0;
    bool failed = false;         // did not link: said once in the log, and nothing is drawn
    int transform = -1;          // u_transform
    long transformMapping = -1;  // the `startDrawing` whose mapping u_transform holds
  };

  bool ensureDeviceObjects();
  // The GL state every frame starts from: cleared `frameWidth` x `frameHeight`, design points
  // of `design` mapped onto `viewport`, buffers and blending set.
  void startDrawing(int frameWidth, int frameHeight, const Rect& viewport, Size design);
  // Puts back what `startDrawing` enabled.
  void finishDrawing();
  bool link(Program& program, bool tinted);
  void useProgram(Program& program);
  void bind(const Texture& texture);
  uint32_t bindable(const Texture& texture);
  uint32_t upload(const Texture& texture);
  // A new GL texture of premultiplied RGBA8 `pixels`, left bound, with the
  // filtering every texture draws with.
  uint32_t makeDeviceTexture(int width, int height, const uint8_t* pixels);
  void deleteDeviceTexture(uint32_t name);
  void uploadChanges(const Texture& texture, Uploaded& entry);
  void releaseScratch();
  void appendQuad(const Quad& quad);
  void drawBatch(const QuadBatcher::Batch& batch) override;
  void releaseUnused();

  QuadBatcher batcher_{this};
  bool ready_ = false;      // buffers and programs exist on the current context
  int maxTextureSize_ = 0;  // the current context's GL_MAX_TEXTURE_SIZE, read with the buffers
  Program programs_[2];     // [tinted]
  const Program* boundProgram_ = nullptr;
  float transform_[4] = {1, 1, 0, 0};  // design points to clip space, this frame
  long mappings_ = 0;                  // `startDrawing` calls so far
  struct StreamBuffer {
    uint32_t name = 0;
    size_t capacity = 0;  // bytes allocated on the device
  };
  StreamBuffer ring_[kVertexBufferRing];
  int ringIndex_ = 0;
  size_t streamOffset_ = 0;  // bytes of this frame's buffer already used by earlier batches
  uint32_t indexBuffer_ = 0;

  std::vector<Vertex> vertices_;  // the open batch's quads
  bool batchTinted_ = false;      // some quad of the open batch is not opaque white
  uint32_t boundName_ = 0;        // the texture the device has bound (every program samples unit 0)
  bool blendSet_ = false;
  BlendMode boundBlend_ = BlendMode::Alpha;

  std::unordered_map<const Texture*, Uploaded> textures_;
  std::vector<uint8_t> uploadScratch_;  // a changed rectangle's premultiplied pixels on their way
  bool reuploadAll_ = false;
  long frames_ = 0;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
};

}  // namespace stage
