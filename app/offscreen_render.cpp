#include "offscreen_render.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "stage/director.h"
#include "stage/gles2/frame_capture.h"
#include "stage/glyph_atlas.h"
#include "stage/log.h"
#include "stage/renderer.h"
#include "stage/scene.h"
#include "stage/texture_cache.h"
#include "stage/view.h"

namespace gloop {

namespace {

// Draws nothing and keeps each texture a visit would draw with, in the order it meets them.
class TextureRecorder : public stage::Renderer {
 public:
  void beginFrame(const stage::View&) override {}
  void drawQuad(const stage::Texture& texture, const stage::Quad&, stage::BlendMode) override {
    if (seen_.insert(&texture).second) textures_.push_back(&texture);
  }
  void endFrame() override {}
  const std::vector<const stage::Texture*>& textures() const { return textures_; }

 private:
  std::unordered_set<const stage::Texture*> seen_;
  std::vector<const stage::Texture*> textures_;
};

}  // namespace

void OffscreenRenderer::beginFrame(const stage::View& view) {
  if (!owner_.hasContext()) owner_.beginFirstFrame();
  Gles2Renderer::beginFrame(view);
}

void OffscreenRenderer::endFrame() {
  Gles2Renderer::endFrame();
  owner_.context().finishFrame();
}

OffscreenRendering::OffscreenRendering(int width, int height)
    : prefetcher_(std::in_place), renderer_(*this), pending_(width, height, &renderer_) {}

std::unique_ptr<OffscreenRendering> OffscreenRendering::start(int width, int height) {
  return std::unique_ptr<OffscreenRendering>(new OffscreenRendering(width, height));
}

void OffscreenRendering::beginFirstFrame() {
  if (stage::Scene* scene = stage::Director::getInstance()->getRunningScene()) {
    TextureRecorder recorder;
    scene->visit(recorder, stage::AffineTransform::identity());
    for (const stage::Texture* texture : recorder.textures()) prefetcher_->prefetch(*texture, true);
  }
  context();
}

stage::OffscreenContext& OffscreenRendering::context() {
  if (context_) return *context_;
  std::string error;
  context_ = pending_.take(&error);
  if (!context_) {
    // Nothing can be drawn, so no screenshot of this run could be: it ends here with the cause,
    // as it did when the context came first. This may be the middle of a frame, where the
    // engine's destructors must not run, and the game has nothing to keep yet.
    std::fflush(stdout);
    std::fprintf(stderr, "gloop: --render: no offscreen GLES2 context: %s\n", error.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  stage::log("gloop: drawing offscreen with %s (EGL %s)", context_->rendererName().c_str(),
             context_->platformName().c_str());
  return *context_;
}

void OffscreenRendering::endProcess(int exitCode) {
  context();
  prefetcher_.reset();
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

void OffscreenRendering::prepareSurface(int width, int height) {
  stage::Director* director = stage::Director::getInstance();
  if (director->getView() != nullptr) {
    // The device lost its surface and every GL object with it: so does this context.
    std::string error;
    if (!context().recreate(&error)) {
      stage::logTagged(stage::LogLevel::Error, "", "gloop: cannot recreate the offscreen context: %s",
                       error.c_str());
    }
  }
  // The first call comes before the game launches: the context is still being made at the
  // frame size it was started with, which this call has too.
  if (hasContext() && (width != context_->width() || height != context_->height())) {
    context_->resize(width, height);
  }
  // A fresh runner resets the director to the null renderer: this one goes back each time. The
  // platform contract then forgets what the renderer kept on the lost context.
  director->setRenderer(&renderer_);
}

std::string OffscreenRendering::screenshot(const std::string& path) {
  if (!hasFrame()) return "no frame drawn yet (tick first)";
  std::string error;
  if (!stage::writePng(path, renderer_.captureFrame(), &error)) return error;
  return {};
}

namespace {

// What textures hold right now: on the device (the renderer's; nothing with the null renderer)
// and in memory (pixels kept by textures made from memory: the glyph pages).
Json::Value textureFigures() {
  const stage::TextureMemory device = stage::Director::getInstance()->getRenderer()->residentTextures();
  size_t cpuBytes = stage::TextureCache::getInstance()->cpuBytes();
  stage::GlyphAtlas* glyphs = stage::GlyphAtlas::getInstance();
  for (int page = 0; page < glyphs->pageCount(); ++page) cpuBytes += glyphs->pageTexture(page)->cpuBytes();
  Json::Value figures(Json::objectValue);
  figures["onDevice"] = device.textures;
  figures["deviceBytes"] = Json::UInt64(device.deviceBytes);
  figures["cpuBytes"] = Json::UInt64(cpuBytes);
  figures["glyphPages"] = glyphs->pageCount();
  figures["glyphs"] = Json::UInt64(glyphs->glyphCount());
  return figures;
}

}  // namespace

void installRenderHooks(OffscreenRendering* rendering) {
  stage::DumpSections::add("render", [] {
    const stage::DrawStats& stats = stage::Director::getInstance()->getRenderer()->lastFrameStats();
    Json::Value section(Json::objectValue);
    section["drawCalls"] = stats.drawCalls;
    section["quads"] = stats.quads;
    section["textureSwitches"] = stats.textureSwitches;
    section["textures"] = textureFigures();
    return section;
  });
  stage::RunnerCommands::add("screenshot", [rendering](const Json::Value& line) -> std::string {
    if (!line["file"].isString() || line["file"].asString().empty())
      return "screenshot: \"file\" text missing";
    if (!rendering) return "screenshot: nothing is drawn without --render";
    const std::string error = rendering->screenshot(line["file"].asString());
    return error.empty() ? error : "screenshot: " + error;
  });
}

}  // namespace gloop
