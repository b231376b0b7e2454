// The game's main screens drawn for real (GLES2 on an offscreen EGL context, Mesa llvmpipe) in
// each of the three languages and compared with the golden pictures beside this file.
//
// A failing comparison writes the frame and a map of the differing pixels (red over the dimmed
// frame) to golden-diff/ in this suite's build folder. After a change that is meant to show,
// `scripts/update-goldens` draws every screen again and replaces the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "GloopMenu.h"
#include "GloopScene.h"
#include "flow/flow_support.h"
#include "game_support/game_test.h"
#include "golden_compare.h"
#include "stage/director.h"
#include "stage/gles2/gles2_renderer.h"
#include "stage/label.h"
#include "stage/menu.h"
#include "stage/gles2/offscreen_context.h"

namespace {

using stage::Director;

// Small pictures, the phone art (the longer side under 960 picks image/).
constexpr int kWidth = 480;
constexpr int kHeight = 320;

class GoldenTest;

struct Screen {
  const char* name;
  void (*open)(GoldenTest&);  // puts the screen on stage and lets its entrance play out
};

struct Language {
  const char* name;    // file-name part
  const char* locale;  // what the device reports
};

void PrintTo(const Screen& s, std::ostream* out) { *out << s.name; }
void PrintTo(const Language& l, std::ostream* out) { *out << l.name; }

class GoldenTest : public GameTest {
 public:
  using GameTest::launch;
  using GameTest::runningLayerAs;
  using GameTest::step;
  using GameTest::stepFrames;
  using GameTest::tap;

  static void SetUpTestSuite() {
    // Software rendering everywhere, so the pixels do not depend on the machine's GPU.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    std::string error;
    context_ = stage::OffscreenContext::create(kWidth, kHeight, &error).release();
    ASSERT_NE(context_, nullptr) << "no offscreen GLES2 context: " << error;
    renderer_ = new stage::Gles2Renderer();
  }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
    delete context_;
    context_ = nullptr;
  }

  /// Draws the running scene once through GLES2 and reads the frame back.
  stage::FrameImage draw() {
    Director* director = Director::getInstance();
    director->setRenderer(renderer_);
    stepFrames(1);
    stage::FrameImage frame = renderer_->captureFrame();
    director->setRenderer(nullptr);
    return frame;
  }

 protected:
  stage::Size frameSize() const override { return {kWidth, kHeight}; }

  /// The device reports `locale`. The text table is loaded once per process, so one process
  /// draws one language (ctest runs every test in a process of its own).
  void useLanguage(const Language& language) {
    static std::string first;
    if (first.empty()) first = language.locale;
    ASSERT_EQ(first, language.locale) << "one language per process: run one test at a time (ctest does)";
    setenv("LC_ALL", language.locale, 1);
  }

  static std::string goldenPath(const std::string& name) {
    return std::string(GLOOP_GOLDEN_DIR) + "/" + name + ".png";
  }

  /// Compares `frame` with the golden picture `name`; with GLOOP_UPDATE_GOLDENS set, replaces it.
  ::testing::AssertionResult matchesGolden(const stage::FrameImage& frame, const std::string& name) {
    if (frame.width != kWidth || frame.height != kHeight) {
      return ::testing::AssertionFailure() << "the frame is " << frame.width << "x" << frame.height;
    }
    const std::string path = goldenPath(name);
    if (updating()) {
      std::string error;
      if (!stage::writePng(path, frame, &error)) return ::testing::AssertionFailure() << error;
      std::printf("updated %s\n", path.c_str());
      return ::testing::AssertionSuccess();
    }
    const stage::Image golden = load(path);
    if (!golden.ok()) {
      return ::testing::AssertionFailure()
             << "no golden picture " << path << " (" << golden.error << "): scripts/update-goldens draws it";
    }
    const golden::Difference difference = golden::compare(frame, golden);
    if (difference.matches()) return ::testing::AssertionSuccess();
    const std::filesystem::path out = std::filesystem::path(GLOOP_GOLDEN_OUT);
    std::filesystem::create_directories(out);
    stage::writePng((out / (name + ".png")).string(), frame);
    if (difference.sameSize) stage::writePng((out / (name + ".diff.png")).string(), difference.map);
    return ::testing::AssertionFailure() << name << ": " << difference.describe() << "; see " << out.string()
                                         << "/" << name << ".png and " << name << ".diff.png";
  }

  /// The comparison of `frame` with the golden picture `name`, never updating it.
  golden::Difference against(const stage::FrameImage& frame, const std::string& name) {
    const stage::Image golden = load(goldenPath(name));
    EXPECT_TRUE(golden.ok()) << golden.error;
    return golden::compare(frame, golden);
  }

  static bool updating() {
    const char* update = std::getenv("GLOOP_UPDATE_GOLDENS");
    return update != nullptr && *update != '\0' && std::string(update) != "0";
  }

 private:
  static stage::Image load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return stage::Image::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
  }

  static stage::OffscreenContext* context_;
  static stage::Gles2Renderer* renderer_;
};

stage::OffscreenContext* GoldenTest::context_ = nullptr;
stage::Gles2Renderer* GoldenTest::renderer_ = nullptr;

// Buttons at 512 x 320.
constexpr stage::Vec2 kMenuTimed{176, 200};
constexpr stage::Vec2 kMenuOptions{121, 70};
constexpr stage::Vec2 kMenuTutorial{391, 70};

void openMenu(GoldenTest& t) {
  t.launch();
  t.step(2.0f);
}

void openGame(GoldenTest& t, tagGameMode mode) {
  t.launch();
  flow::show(GloopScene::sceneWithGameMode(mode));
  t.step(2.0f);  // the ready popup is over
}

const Screen kScreens[] = {
    {"menu", openMenu},
    {"item",
     [](GoldenTest& t) {
       openMenu(t);
       t.tap(kMenuTimed.x, kMenuTimed.y);
       t.step(1.0f);
     }},
    {"gameplay", [](GoldenTest& t) { openGame(t, kGameModeTimed); }},
    {"pause",
     [](GoldenTest& t) {
       openGame(t, kGameModeTimed);
       GloopScene* game = t.runningLayerAs<GloopScene>();
       ASSERT_NE(game, nullptr);
       game->doMenu(nullptr);
       t.step(1.0f);
     }},
    {"summary",
     [](GoldenTest& t) {
       openGame(t, kGameModeSurvival);
       GloopScene* game = t.runningLayerAs<GloopScene>();
       ASSERT_NE(game, nullptr);
       game->score = 1234;
       game->elapsed = 75;
       game->popCount = 42;
       game->showStatistics();
       t.step(5.0f);  // slid in, every row and the badge shown
     }},
    {"tutorial",
     [](GoldenTest& t) {
       openMenu(t);
       t.tap(kMenuTutorial.x, kMenuTutorial.y);
       t.step(1.0f);
     }},
    {"options",
     [](GoldenTest& t) {
       openMenu(t);
       t.tap(kMenuOptions.x, kMenuOptions.y);
       t.step(1.0f);
     }},
};

const Language kLanguages[] = {{"en", "en_US.UTF-8"}, {"zh_CN", "zh_CN.UTF-8"}, {"zh_TW", "zh_TW.UTF-8"}};

class ScreenGoldenTest : public GoldenTest,
                         public ::testing::WithParamInterface<std::tuple<Language, Screen>> {};

TEST_P(ScreenGoldenTest, MatchesItsGoldenPicture) {
  const auto& [language, screen] = GetParam();
  useLanguage(language);
  ASSERT_FALSE(HasFatalFailure());
  screen.open(*this);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(matchesGolden(draw(), std::string(language.name) + "_" + screen.name));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenGoldenTest,
                         ::testing::Combine(::testing::ValuesIn(kLanguages), ::testing::ValuesIn(kScreens)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// The tolerance is there for rounding, not for faults: a button moved by a few points, one label
// gone, and another screen in place of the menu all fail against the menu's golden picture.
TEST_F(GoldenTest, AMovedButtonAMissingLabelAndAnotherScreenDoNotMatch) {
  if (updating()) GTEST_SKIP() << "the golden pictures are being drawn";
  useLanguage(kLanguages[0]);
  ASSERT_FALSE(HasFatalFailure());
  openMenu(*this);
  auto* menu = runningLayerAs<GloopMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(against(draw(), "en_menu").matches()) << "the menu itself must match";

  const std::vector<stage::Node*> buttons = flow::findAll(
      menu, [](const stage::Node* n) { return dynamic_cast<const stage::MenuItem*>(n) != nullptr; });
  ASSERT_FALSE(buttons.empty());
  stage::Node* button = buttons.front();
  const stage::Vec2 at = button->getPosition();
  button->setPosition(at.x + 4, at.y);
  const golden::Difference moved = against(draw(), "en_menu");
  EXPECT_FALSE(moved.matches()) << "a button moved by 4 points: " << moved.describe();
  button->setPosition(at);

  const std::vector<stage::Node*> labels = flow::findAll(menu, [](const stage::Node* n) {
    const auto* label = dynamic_cast<const stage::Label*>(n);
    return label != nullptr && label->isVisible() && !label->getString().empty();
  });
  ASSERT_FALSE(labels.empty());
  // The label with the least ink is the hardest to miss.
  stage::Node* smallest = labels.front();
  for (stage::Node* label : labels) {
    const stage::Size a = label->getContentSize(), b = smallest->getContentSize();
    if (a.width * a.height < b.width * b.height) smallest = label;
  }
  smallest->setVisible(false);
  const golden::Difference missing = against(draw(), "en_menu");
  EXPECT_FALSE(missing.matches()) << "the label \"" << static_cast<stage::Label*>(smallest)->getString()
                                  << "\" hidden: " << missing.describe();
  smallest->setVisible(true);

  tap(kMenuOptions.x, kMenuOptions.y);
  step(1.0f);
  const golden::Difference options = against(draw(), "en_menu");
  EXPECT_FALSE(options.matches()) << "the options panel: " << options.describe();
}

}  // namespace
