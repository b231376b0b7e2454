// What the fragment shader's choice among a batch's textures costs on llvmpipe: frames of four
// full-screen quads (960 x 640) drawn as one batch that draws from 1, 2, 4 or 8 textures. The
// fill is the same in every case; only the sampler chain of the batch's program grows (and the
// binds with it). A software rasteriser shades every branch of the chain for every fragment, a
// GPU only the branch its fragments take, so this is the worst case of multi-texture batches.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "stage/gles2/gles2_renderer.h"
#include "stage/image.h"
#include "stage/gles2/offscreen_context.h"
#include "stage/texture.h"
#include "stage/view.h"

namespace {

constexpr int kWidth = 960, kHeight = 640;
constexpr int kLayers = 4;

stage::RefPtr<stage::Texture> pattern(int seed) {
  stage::Image image;
  image.width = image.height = 256;
  image.pixels.resize(size_t(256) * 256 * 4);
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = uint8_t(i / 4 + seed * 40);
    image.pixels[i + 1] = uint8_t(i / 1024);
    image.pixels[i + 2] = uint8_t(seed * 60);
    image.pixels[i + 3] = 200;  // blended, as the game's pictures mostly are
  }
  return stage::RefPtr<stage::Texture>(stage::Texture::createWithImage(image, "pattern", 1.0f));
}

void BM_FullScreenLayers(benchmark::State& state) {
  const int textures = static_cast<int>(state.range(0));
  std::string error;
  auto context = stage::OffscreenContext::create(kWidth, kHeight, &error);
  if (!context) {
    state.SkipWithError(("no offscreen GLES2 context: " + error).c_str());
    return;
  }
  stage::RefPtr<stage::View> view(stage::View::create());
  view->setFrameSize(kWidth, kHeight);
  view->setDesignResolutionSize(kWidth, kHeight, stage::ResolutionPolicy::ShowAll);
  std::vector<stage::RefPtr<stage::Texture>> pages;
  for (int i = 0; i < textures; ++i) pages.push_back(pattern(i));
  stage::Gles2Renderer renderer;
  stage::Quad quad;
  const float xs[4] = {0, kWidth, 0, kWidth}, ys[4] = {0, 0, kHeight, kHeight};
  const float us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) {
    quad.x[i] = xs[i];
    quad.y[i] = ys[i];
    quad.u[i] = us[i];
    quad.v[i] = vs[i];
  }
  const auto frame = [&] {
    renderer.beginFrame(*view);
    // Every layer from the next texture: with 8 textures the first four slots shade the screen,
    // yet the program chains all 8.
    for (int layer = 0; layer < kLayers; ++layer) {
      renderer.drawQuad(*pages[size_t(layer % textures)], quad, stage::BlendMode::Alpha);
    }
    for (int i = kLayers; i < textures; ++i) {  // the rest as a corner each
      stage::Quad corner = quad;
      for (float& x : corner.x) x = x > 0 ? 8 : 0;
      for (float& y : corner.y) y = y > 0 ? 8 : 0;
      renderer.drawQuad(*pages[size_t(i)], corner, stage::BlendMode::Alpha);
    }
    renderer.endFrame();
    glFinish();
  };
  frame();  // uploads and the program's first use (llvmpipe compiles it then)
  for (auto _ : state) frame();
  state.counters["drawCalls"] = renderer.lastFrameStats().drawCalls;
  state.counters["binds"] = renderer.lastFrameStats().textureSwitches;
}
BENCHMARK(BM_FullScreenLayers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
