#include "offscreen_render.h"

#include <utility>

#include "stage/director.h"
#include "stage/gles2/frame_capture.h"
#include "stage/glyph_atlas.h"
#include "stage/log.h"
#include "stage/renderer.h"
#include "stage/texture_cache.h"
#include "stage/view.h"

namespace gloop {

void OffscreenRenderer::endFrame() {
  Gles2Renderer::endFrame();
  context_.finishFrame();
}

OffscreenRendering::OffscreenRendering(std::unique_ptr<stage::OffscreenContext> context)
    : context_(std::move(context)), renderer_(*context_) {}

std::unique_ptr<OffscreenRendering> OffscreenRendering::start(int width, int height, std::string* error) {
  std::unique_ptr<stage::OffscreenContext> context = stage::OffscreenContext::create(width, height, error);
  if (!context) return nullptr;
  stage::log("gloop: drawing offscreen with %s (EGL %s)", context->rendererName().c_str(),
             context->platformName().c_str());
  return std::unique_ptr<OffscreenRendering>(new OffscreenRendering(std::move(context)));
}

void OffscreenRendering::prepareSurface(int width, int height) {
  stage::Director* director = stage::Director::getInstance();
  if (director->getView() != nullptr) {
    // The device lost its surface and every GL object with it: so does this context.
    std::string error;
    if (!context_->recreate(&error)) {
      stage::logTagged(stage::LogLevel::Error, "", "gloop: cannot recreate the offscreen context: %s",
                       error.c_str());
    }
  }
  if (width != context_->width() || height != context_->height()) {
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
