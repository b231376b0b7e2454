// A screen's first frame and text-heavy frames, headless, null renderer.
//
// BM_ItemScreenFirstFrame: the item screen made (as the menu's tap makes it) and its first frame
// stepped, from the glyph atlas the launch leaves: "prewarmed" as the game's launch leaves it,
// "cold" with no glyph packed. Goal: at most 2 ms prewarmed. Counters: glyph pages and glyphs
// made by the first frame and by the 120 frames after it (goal: no page after the first frame).
//
// BM_LongLabelsFrame: one frame of a scene of five labels of 100,000 characters each (item texts
// repeated): what a frame costs once the text is set.
//
// BM_PrewarmGlyphs: what the launch pays to prewarm.
#include <benchmark/benchmark.h>

#include <string>

#include "GloopCommon.h"
#include "GloopItem.h"
#include "GloopLanguage.h"
#include "stage/director.h"
#include "stage/font.h"
#include "stage/glyph_atlas.h"
#include "stage/label.h"
#include "stage/scene.h"

#include "bench_engine.h"

namespace {

constexpr float kFrame = 1.0f / 60;

void BM_ItemScreenFirstFrame(benchmark::State& state) {
  const bool prewarmed = state.range(0) != 0;
  bench::setUpEngine();
  stage::Director* director = stage::Director::getInstance();
  stage::GlyphAtlas* atlas = stage::GlyphAtlas::getInstance();
  int firstPages = 0, laterPages = 0;
  size_t firstGlyphs = 0, laterGlyphs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (director->getRunningScene() != nullptr) director->popScene();
    director->mainLoop(kFrame);
    atlas->clear();
    if (prewarmed) GameApp::prewarmGlyphs();
    const int pagesBefore = atlas->pageCount();
    const size_t glyphsBefore = atlas->glyphCount();
    state.ResumeTiming();

    director->pushScene(GloopItem::sceneWithMode(kGameModeTimed));
    director->mainLoop(kFrame);

    state.PauseTiming();
    firstPages = atlas->pageCount() - pagesBefore;
    firstGlyphs = atlas->glyphCount() - glyphsBefore;
    for (int frame = 0; frame < 120; ++frame) director->mainLoop(kFrame);
    laterPages = atlas->pageCount() - pagesBefore - firstPages;
    laterGlyphs = atlas->glyphCount() - glyphsBefore - firstGlyphs;
    state.ResumeTiming();
  }
  state.counters["pages_first_frame"] = firstPages;
  state.counters["glyphs_first_frame"] = static_cast<double>(firstGlyphs);
  state.counters["pages_later_frames"] = laterPages;
  state.counters["glyphs_later_frames"] = static_cast<double>(laterGlyphs);
}

BENCHMARK(BM_ItemScreenFirstFrame)
    ->ArgName("prewarmed")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_LongLabelsFrame(benchmark::State& state) {
  bench::setUpEngine();
  stage::Director* director = stage::Director::getInstance();
  if (director->getRunningScene() != nullptr) director->popScene();
  director->mainLoop(kFrame);
  stage::Scene* scene = stage::Scene::create();
  GloopLanguage* language = GloopLanguage::sharedLanguage();
  for (int item = 1; item <= 5; ++item) {
    const std::string key = item == 1 ? "item.item1t.desc" : "item.item" + std::to_string(item) + ".desc";
    const std::string piece = language->getText(key) + " ";
    std::string text;
    while (text.size() < 100000) text += piece;
    text.resize(100000);
    stage::Label* label = stage::Label::create(text, GloopCommon::kFont, 15);
    label->setPosition(240, 40.0f + 50.0f * item);
    scene->addChild(label);
  }
  director->pushScene(scene);
  director->mainLoop(kFrame);
  for (auto _ : state) director->mainLoop(kFrame);
  state.counters["quads"] = director->getRenderer()->lastFrameStats().quads;
  director->popScene();
  director->mainLoop(kFrame);
}

BENCHMARK(BM_LongLabelsFrame)->Unit(benchmark::kMillisecond);

// What the launch pays for a prewarmed atlas: every text of the table at every label size,
// with the fonts of those sizes opened first ("fonts_open":0, as at launch) or already open.
void BM_PrewarmGlyphs(benchmark::State& state) {
  const bool fontsOpen = state.range(0) != 0;
  bench::setUpEngine();
  stage::GlyphAtlas* atlas = stage::GlyphAtlas::getInstance();
  for (auto _ : state) {
    state.PauseTiming();
    atlas->clear();
    if (!fontsOpen) stage::FontCache::getInstance()->clear();
    state.ResumeTiming();
    GameApp::prewarmGlyphs();
  }
  state.counters["glyphs"] = static_cast<double>(atlas->glyphCount());
  state.counters["pages"] = atlas->pageCount();
}

BENCHMARK(BM_PrewarmGlyphs)
    ->ArgName("fonts_open")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
