/// The OpenGL ES 2 renderer: the same code draws on Android, in the desktop window and
/// offscreen on Mesa.
///
/// Quads arrive in design points and are grouped into batches by `QuadBatcher`, the rule the
/// null renderer counts with: a batch draws from up to min(GL_MAX_TEXTURE_IMAGE_UNITS, 8)
/// textures, one a texture unit, and every vertex carries the slot of its texture in the batch.
/// A batch of k textures is drawn by a program whose fragment shader picks among k samplers with
/// an if-chain on that slot (GLES2 indexes samplers only by constants), so a batch of one texture
/// costs a fragment no more than a single-texture shader. Each batch is one draw call from one
/// streamed vertex buffer: a screen that interleaves its picture page, the glyph page and an
/// overlay's page is one call. The frame is cleared whole (the letterbox borders stay black) and
/// the design area is drawn into the view's viewport.
///
/// Textures are uploaded when the first batch that draws them goes out (a file-backed one is
/// decoded then, and nothing of its pixels stays in memory), with their straight-alpha pixels
/// premultiplied on the way, which keeps filtered edges free of dark fringes; the result is the
/// straight-alpha blending the interface describes. A texture whose holder changed some of its
/// pixels gets just the changed rectangle sent (glTexSubImage2D) before the next batch that
/// draws it, even when it was already in that batch. All textures share one RGBA8 format (the
/// glyph pages too), so one sampler type serves every slot. The renderer is the one owner of the
/// GL names: it keeps a reference to every texture it uploaded, frees the GL texture once it
/// holds the last reference, and uploads them all again after `invalidateDeviceObjects` (the
/// context was lost with its surface).
/// Needs a current GLES2 context in every call; game thread only (`prepareDevice` excepted).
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

  /// A renderer with no GL objects yet: `prepareDevice` or the first frame makes them on the
  /// current context.
  Gles2Renderer();
  /// Frees its GL objects if its context is still current.
  ~Gles2Renderer() override;
  Gles2Renderer(const Gles2Renderer&) = delete;
  Gles2Renderer& operator=(const Gles2Renderer&) = delete;

  /// Makes the buffers and the programs on the current context now rather than in the first
  /// frame, and draws one transparent quad as an untinted batch of two textures, the batch of a
  /// first frame that shows a picture page with text (the page and the glyph page): a driver
  /// that compiles a shader variant at its first draw (Mesa's llvmpipe, about 8 ms) does that
  /// now too. Leaves the bound framebuffer's content undefined (every frame clears it). May
  /// run on the thread that made the context, before handing it to the renderer's thread, while
  /// that thread installs the renderer but draws nothing: it touches the device objects only,
  /// not the textures, the frame count or the statistics. False (logged) when a program does not
  /// build.
  bool prepareDevice();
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
  /// Textures one batch draws from on this device (known from the first frame on).
  int textureUnits() const { return batcher_.units(); }

 private:
  struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
    uint8_t slot;  // the texture's slot in its batch
    uint8_t pad[3];
  };
  struct Uploaded {
    RefPtr<Texture> texture;  // keeps the name valid while a batch refers to it
    uint32_t name = 0;
    uint64_t revision = 0;  // the texture's revision the device holds
    size_t deviceBytes = 0;
  };
  // Bytes of premultiplied pixels kept between changed-rectangle uploads (glyphs, not pages).
  static constexpr size_t kKeptScratchBytes = 256 * 1024;

  // One linked program for batches of `slots` textures: the tinted one multiplies texels by the
  // vertex colour, the plain one shows texels as they are (most sprites are untinted, and a
  // fragment saved is fill rate).
  struct Program {
    uint32_t name = 0;
    bool failed = false;         // did not link: said once in the log, its batches are not drawn
    int transform = -1;          // u_transform
    int samplers = -1;           // u_textures
    long transformMapping = -1;  // the `startDrawing` whose mapping u_transform holds
    int samplerUnits[QuadBatcher::kMaxUnits] = {-1, -1, -1, -1, -1, -1, -1, -1};  // as last set
  };

  bool ensureDeviceObjects();
  // The GL state every frame starts from: cleared `frameWidth` x `frameHeight`, design points
  // of `design` mapped onto `viewport`, buffers and blending set.
  void startDrawing(int frameWidth, int frameHeight, const Rect& viewport, Size design);
  // Puts back what `startDrawing` enabled.
  void finishDrawing();
  Program* program(bool tinted, int slots);
  bool link(Program& program, bool tinted, int slots);
  void useProgram(Program& program, const QuadBatcher::Batch& batch);
  void selectUnit(int unit);
  void bind(const Texture& texture, int unit);
  void bindName(uint32_t name, int unit);
  uint32_t bindable(const Texture& texture);
  uint32_t upload(const Texture& texture);
  // A new GL texture of premultiplied RGBA8 `pixels`, bound on the active unit, with the
  // filtering every texture draws with.
  uint32_t makeDeviceTexture(int width, int height, const uint8_t* pixels);
  void deleteDeviceTexture(uint32_t name);
  void uploadChanges(const Texture& texture, Uploaded& entry);
  void releaseScratch();
  void appendQuad(const Quad& quad, int slot);
  void drawBatch(const QuadBatcher::Batch& batch) override;
  // Draws the open batch's vertices from the textures already bound on its units.
  void sendBatch(const QuadBatcher::Batch& batch);
  void releaseUnused();

  QuadBatcher batcher_{this};
  bool ready_ = false;      // buffers and the one-texture programs exist on the current context
  int maxTextureSize_ = 0;  // the current context's GL_MAX_TEXTURE_SIZE, read with the buffers
  Program programs_[2][QuadBatcher::kMaxUnits];  // [tinted][slots - 1]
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

  std::vector<Vertex> vertices_;                      // the open batch's quads
  bool batchTinted_ = false;                          // some quad of the open batch is not opaque white
  uint32_t boundNames_[QuadBatcher::kMaxUnits] = {};  // what the device has on each unit
  int activeUnit_ = -1;                               // -1: not known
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
