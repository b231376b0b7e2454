#include "stage/gles2/gles2_renderer.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <string>

#include "stage/log.h"
#include "stage/texture.h"
#include "stage/view.h"

namespace stage {

namespace {

const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
// Design points to clip space: xy scale, zw offset.
uniform vec4 u_transform;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  gl_Position = vec4(a_position * u_transform.xy + u_transform.zw, 0.0, 1.0);
  v_texCoord = a_texCoord;
  // Texels are premultiplied at upload; the tint follows so that blending is one formula.
  v_color = vec4(a_color.rgb * a_color.a, a_color.a);
}
)";

const char* const kTintedFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord) * v_color; }
)";

// Most sprites are untinted: a multiplication saved on every fragment is fill rate.
const char* const kPlainFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }
)";

// Attribute locations, the same in both programs, so one vertex layout serves both.
constexpr GLuint kPositionAttrib = 0;
constexpr GLuint kTexCoordAttrib = 1;
constexpr GLuint kColorAttrib = 2;
constexpr GLuint kAttribs[] = {kPositionAttrib, kTexCoordAttrib, kColorAttrib};

// Frames between two looks for textures nobody but the renderer holds any more.
constexpr long kReleaseInterval = 60;

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[512] = {};
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    logTagged(LogLevel::Error, "", "GLES2 shader does not compile: %s", info);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Straight alpha in, premultiplied out: what premultiplied source-over blending expects.
// `area` of the `width`-pixel-wide `rgba` goes to `out`, rows packed (GLES2 has no row length).
void premultiply(const uint8_t* rgba, int width, const PixelRect& area, uint8_t* out) {
  const size_t rowBytes = size_t(area.width) * 4;
  for (int row = 0; row < area.height; ++row) {
    premultiplyAlpha(rgba + (size_t(area.y + row) * width + area.x) * 4, size_t(area.width),
                     out + row * rowBytes);
  }
}

}  // namespace

Gles2Renderer::Gles2Renderer() { vertices_.reserve(4 * 1024); }

Gles2Renderer::~Gles2Renderer() {
  if (eglGetCurrentContext() == EGL_NO_CONTEXT) return;
  for (auto& entry : textures_) {
    if (entry.second.name) glDeleteTextures(1, &entry.second.name);
  }
  for (Program& p : programs_) {
    if (p.name) glDeleteProgram(p.name);
  }
  for (StreamBuffer& b : ring_) {
    if (b.name) glDeleteBuffers(1, &b.name);
  }
  if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
}

bool Gles2Renderer::link(Program& out, bool tinted) {
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = compile(GL_FRAGMENT_SHADER, tinted ? kTintedFragmentShader : kPlainFragmentShader);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    out.failed = true;
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glBindAttribLocation(program, kPositionAttrib, "a_position");
  glBindAttribLocation(program, kTexCoordAttrib, "a_texCoord");
  glBindAttribLocation(program, kColorAttrib, "a_color");
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[512] = {};
    glGetProgramInfoLog(program, sizeof info, nullptr, info);
    logTagged(LogLevel::Error, "", "GLES2 %s program does not link: %s", tinted ? "tinted" : "plain", info);
    glDeleteProgram(program);
    out.failed = true;
    return false;
  }
  out = Program{};
  out.name = program;
  out.transform = glGetUniformLocation(program, "u_transform");
  // Every texture is bound on unit 0.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
  return true;
}

bool Gles2Renderer::ensureDeviceObjects() {
  if (ready_) return true;
  // A device without its programs draws nothing; a failed link says why, once.
  for (bool tinted : {false, true}) {
    Program& p = programs_[tinted ? 1 : 0];
    if (p.name == 0 && (p.failed || !link(p, tinted))) return false;
  }
  boundProgram_ = nullptr;
  maxTextureSize_ = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);

  // Every quad is two triangles over its four corners (lower left, lower right, upper left,
  // upper right): one index buffer serves every batch.
  constexpr int kQuads = QuadBatcher::kMaxQuadsPerBatch;
  std::vector<GLushort> indices(static_cast<size_t>(kQuads) * 6);
  for (int q = 0; q < kQuads; ++q) {
    const GLushort base = static_cast<GLushort>(q * 4);
    GLushort* i = &indices[static_cast<size_t>(q) * 6];
    i[0] = base;
    i[1] = static_cast<GLushort>(base + 1);
    i[2] = static_cast<GLushort>(base + 2);
    i[3] = static_cast<GLushort>(base + 2);
    i[4] = static_cast<GLushort>(base + 1);
    i[5] = static_cast<GLushort>(base + 3);
  }
  glGenBuffers(1, &indexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
               indices.data(), GL_STATIC_DRAW);
  for (StreamBuffer& b : ring_) {
    glGenBuffers(1, &b.name);
    b.capacity = 0;
  }
  ready_ = true;
  return true;
}

void Gles2Renderer::invalidateDeviceObjects() {
  ready_ = false;
  for (Program& p : programs_) p = Program{};
  boundProgram_ = nullptr;
  for (StreamBuffer& b : ring_) b = StreamBuffer{};
  indexBuffer_ = 0;
  boundName_ = 0;
  blendSet_ = false;
  for (auto& entry : textures_) entry.second.name = 0;
  reuploadAll_ = true;
  vertices_.clear();
  batchTinted_ = false;
  batcher_.abandon();
}

uint32_t Gles2Renderer::upload(const Texture& texture) {
  Uploaded& entry = textures_[&texture];
  // Keeping a texture alive while a batch refers to it changes nothing about it.
  if (!entry.texture) entry.texture = RefPtr<Texture>(const_cast<Texture*>(&texture));
  // Through deleteDeviceTexture: a driver that hands the freed name to the next texture would
  // otherwise take it for the one still bound.
  if (entry.name) deleteDeviceTexture(entry.name);
  // A file-backed texture is decoded here and its pixels are dropped once they are on the device.
  const uint64_t revision = texture.revision();
  // A texture larger than the device takes would draw as garbage or not at all: it is refused
  // before its file is decoded, and draws transparent like a picture that cannot be read.
  const int limit = maxTextureSize_;
  Image image;
  if (limit > 0 && std::max(texture.getPixelsWide(), texture.getPixelsHigh()) > limit) {
    image.error = std::to_string(texture.getPixelsWide()) + "x" + std::to_string(texture.getPixelsHigh()) +
                  " pixels, more than this device's texture limit of " + std::to_string(limit);
  } else {
    image = texture.readPixels();
  }
  if (image.ok()) {
    premultiplyAlpha(image.pixels.data(), image.pixels.size() / 4, image.pixels.data());
  } else {
    logTagged(LogLevel::Error, "", "cannot upload texture %s: %s; it draws transparent",
              texture.getPath().c_str(), image.error.c_str());
    image.width = image.height = 1;
    image.pixels.assign(4, 0);
  }
  const int width = image.width, height = image.height;
  const GLuint name = makeDeviceTexture(width, height, image.pixels.data());
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    logTagged(LogLevel::Error, "", "cannot upload texture %s (%dx%d): GL error 0x%04x",
              texture.getPath().c_str(), width, height, error);
  }
  entry.name = name;
  entry.revision = revision;
  entry.deviceBytes = size_t(width) * height * 4;
  return name;
}

uint32_t Gles2Renderer::makeDeviceTexture(int width, int height, const uint8_t* pixels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  boundName_ = name;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return name;
}

void Gles2Renderer::deleteDeviceTexture(uint32_t name) {
  // Deleting unbinds it; its name may come back for another texture.
  if (boundName_ == name) boundName_ = 0;
  glDeleteTextures(1, &name);
}

void Gles2Renderer::uploadChanges(const Texture& texture, Uploaded& entry) {
  const PixelRect area = texture.changedSince(entry.revision);
  entry.revision = texture.revision();
  if (area.empty()) return;
  uploadScratch_.resize(size_t(area.width) * area.height * 4);
  premultiply(texture.keptPixels().data(), texture.getPixelsWide(), area, uploadScratch_.data());
  glBindTexture(GL_TEXTURE_2D, entry.name);
  boundName_ = entry.name;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE,
                  uploadScratch_.data());
  releaseScratch();
}

void Gles2Renderer::releaseScratch() {
  // A glyph's worth is kept for the updates of the coming frames; a whole page's is not.
  if (uploadScratch_.capacity() > kKeptScratchBytes) {
    std::vector<uint8_t>().swap(uploadScratch_);
  }
}

uint32_t Gles2Renderer::bindable(const Texture& texture) {
  auto known = textures_.find(&texture);
  if (known == textures_.end() || known->second.name == 0) return upload(texture);
  if (known->second.revision != texture.revision()) uploadChanges(texture, known->second);
  return known->second.name;
}

uint32_t Gles2Renderer::deviceHandle(const Texture& texture) const {
  auto known = textures_.find(&texture);
  return known == textures_.end() ? 0 : known->second.name;
}

TextureMemory Gles2Renderer::residentTextures() const {
  TextureMemory memory;
  for (const auto& entry : textures_) {
    if (entry.second.name == 0) continue;
    ++memory.textures;
    memory.deviceBytes += entry.second.deviceBytes;
    memory.cpuBytes += entry.second.texture->cpuBytes();
  }
  return memory;
}

void Gles2Renderer::beginFrame(const View& view) {
  batcher_.beginFrame();
  vertices_.clear();
  batchTinted_ = false;
  const Size frame = view.getFrameSize();
  frameWidth_ = static_cast<int>(frame.width + 0.5f);
  frameHeight_ = static_cast<int>(frame.height + 0.5f);
  if (!ensureDeviceObjects()) return;
  if (reuploadAll_) {
    // After a lost context, every texture goes up again now rather than one by one in the
    // middle of the frames that first need them.
    reuploadAll_ = false;
    for (auto& entry : textures_) upload(*entry.second.texture);
  }
  Size design = view.getDesignResolutionSize();
  if (design.width <= 0 || design.height <= 0) design = frame;
  startDrawing(frameWidth_, frameHeight_, view.getViewportRect(), design);
}

void Gles2Renderer::startDrawing(int frameWidth, int frameHeight, const Rect& vp, Size design) {
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glViewport(0, 0, frameWidth, frameHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  glViewport(static_cast<GLint>(vp.origin.x), static_cast<GLint>(vp.origin.y),
             static_cast<GLsizei>(vp.size.width + 0.5f), static_cast<GLsizei>(vp.size.height + 0.5f));
  // The view may have changed since the last frame: each program gets this mapping when it is
  // first used after it.
  ++mappings_;
  transform_[0] = 2.0f / design.width;
  transform_[1] = 2.0f / design.height;
  transform_[2] = -1.0f;
  transform_[3] = -1.0f;
  glEnable(GL_BLEND);
  blendSet_ = false;
  glActiveTexture(GL_TEXTURE0);
  ringIndex_ = (ringIndex_ + 1) % kVertexBufferRing;
  streamOffset_ = 0;
  glBindBuffer(GL_ARRAY_BUFFER, ring_[ringIndex_].name);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  for (GLuint attrib : kAttribs) glEnableVertexAttribArray(attrib);
}

void Gles2Renderer::useProgram(Program& program) {
  if (&program != boundProgram_) {
    glUseProgram(program.name);
    boundProgram_ = &program;
  }
  if (program.transformMapping != mappings_) {
    glUniform4fv(program.transform, 1, transform_);
    program.transformMapping = mappings_;
  }
}

void Gles2Renderer::bind(const Texture& texture) {
  const uint32_t name = bindable(texture);  // an upload leaves it bound
  if (boundName_ == name) return;
  glBindTexture(GL_TEXTURE_2D, name);
  boundName_ = name;
}

void Gles2Renderer::drawQuad(const Texture& texture, const Quad& quad, BlendMode blend) {
  if (!ready_) return;
  // Sends the open batch first when this quad does not fit in it.
  batcher_.add(texture, blend);
  appendQuad(quad);
}

void Gles2Renderer::appendQuad(const Quad& quad) {
  for (int i = 0; i < 4; ++i) {
    vertices_.push_back(
        {quad.x[i], quad.y[i], quad.u[i], quad.v[i], quad.color.r, quad.color.g, quad.color.b, quad.color.a});
  }
  // A tint changes which program draws the batch, not the batch: it stays one draw call.
  const Color4B c = quad.color;
  if (c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255) batchTinted_ = true;
}

void Gles2Renderer::drawBatch(const QuadBatcher::Batch& batch) {
  // Binding here, when the batch goes out, also sends what changed in its texture since the
  // batch began (a glyph packed by a later label): every quad of the batch sees it.
  bind(*batch.texture);
  Program& program = programs_[batchTinted_ ? 1 : 0];
  batchTinted_ = false;
  if (!blendSet_ || batch.blend != boundBlend_) {
    // The shader outputs premultiplied colour, so straight-alpha source-over is (1, 1 - src alpha)
    // and additive light (src x alpha + dst) is (1, 1).
    glBlendFunc(GL_ONE, batch.blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    boundBlend_ = batch.blend;
    blendSet_ = true;
  }
  // Each batch of a frame goes after the one before it in this frame's buffer: nothing a draw
  // call of this frame reads is overwritten, and the storage is reused frame after frame
  // instead of being allocated anew (which costs page faults on every frame).
  StreamBuffer& buffer = ring_[ringIndex_];
  const size_t bytes = vertices_.size() * sizeof(Vertex);
  if (streamOffset_ + bytes > buffer.capacity) {
    if (streamOffset_ > 0) {
      // Full mid-frame: fresh storage (the old one stays alive for the draws already sent).
      streamOffset_ = 0;
    }
    buffer.capacity = std::max(bytes, buffer.capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.capacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(streamOffset_), static_cast<GLsizeiptr>(bytes),
                  vertices_.data());
  const size_t base = streamOffset_;
  streamOffset_ += bytes;
  useProgram(program);
  glVertexAttribPointer(kPositionAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(base + offsetof(Vertex, x)));
  glVertexAttribPointer(kTexCoordAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(base + offsetof(Vertex, u)));
  glVertexAttribPointer(kColorAttrib, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<const void*>(base + offsetof(Vertex, r)));
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
  vertices_.clear();
}

void Gles2Renderer::endFrame() {
  batcher_.endFrame();  // the last batch goes out
  if (ready_) finishDrawing();
  lastStats_ = batcher_.stats();
  if (++frames_ % kReleaseInterval == 0) releaseUnused();
}

void Gles2Renderer::finishDrawing() {
  for (GLuint attrib : kAttribs) glDisableVertexAttribArray(attrib);
}

void Gles2Renderer::releaseUnused() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.texture->referenceCount() == 1) {
      if (it->second.name) deleteDeviceTexture(it->second.name);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

FrameImage Gles2Renderer::captureFrame() const { return readFramebuffer(frameWidth_, frameHeight_); }

}  // namespace stage
