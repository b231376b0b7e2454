// The screen helpers: labels and sprites, the popup board's timeline, scene switches, time
// stamps, per-language image names and frame animations.

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "GloopAnimation.h"
#include "GloopCommon.h"
#include "GloopMenu.h"
#include "GloopScene.h"
#include "game_support/game_test.h"
#include "stage/actions.h"
#include "stage/animation.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/label.h"
#include "stage/layer.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/sprite_frame_cache.h"

using stage::Node;

namespace {

// The tests here drive the screen helpers through a real running scene and read the results off
// the node tree. The fixture puts an empty scene with one layer on stage, helpers add nodes to
// that layer, and stepped frames move their actions forward at 60 a second. Two small node types
// report what can't be read from the tree: that a node was destroyed, and which boards a popup
// callback received. The language tests work instead on files and an environment variable, and the
// animation tests on frames from the sprite frame cache.
class CommonTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    scene_ = stage::Scene::create();
    layer_ = stage::Layer::create();
    scene_->addChild(layer_, 0, 0);
    runScene(scene_);
  }

  // Plain pointers that own nothing: they hold good only while the scene is on stage, so a test
  // that switches scenes sets them to null.
  stage::Scene* scene_ = nullptr;
  stage::Layer* layer_ = nullptr;
};

// A node that tells when it is destroyed.
class Watched : public stage::Node {
 public:
  static Watched* create(bool* destroyed) {
    auto* node = new Watched(destroyed);
    node->autorelease();
    return node;
  }
  // The destructor is the only place that writes the flag, so a true value proves the node was
  // really freed and not just taken off its parent.
  ~Watched() override { *destroyed_ = true; }

 private:
  explicit Watched(bool* destroyed) : destroyed_(destroyed) { init(); }
  // Points at the caller's variable, which must outlive the node because the destructor writes
  // through it.
  bool* destroyed_;
};

// A popup's target: counts the boards its callback got and removes them.
class PopupTarget : public stage::Node {
 public:
  static PopupTarget* create() {
    auto* node = new PopupTarget();
    node->init();
    node->autorelease();
    return node;
  }
  // The board is noted before it is removed, because removal may drop the last reference to it.
  void removePopup(Node* board) {
    boards.push_back(board);
    board->removeFromParentAndCleanup(true);
  }
  // Holds no references, so the entries are fit for counting and comparing addresses, not for use
  // as nodes once removed.
  std::vector<Node*> boards;
};

}  // namespace

TEST_F(CommonTest, AddFontAndAddSpritePlaceTheirNodeOnTheParent) {
  stage::Label* label = GloopCommon::addFont("Hello", GloopCommon::kFont, 18, {10, 20}, layer_, 4);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getParent(), layer_);
  EXPECT_EQ(label->getZOrder(), 4);
  EXPECT_EQ(label->getPosition(), stage::Vec2(10, 20));
  EXPECT_EQ(label->getString(), "Hello");
  EXPECT_FLOAT_EQ(label->getFontSize(), 18.0f);

  stage::Sprite* sprite = GloopCommon::addSprite("common/common_board.png", {30, 40}, layer_, -2);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getParent(), layer_);
  EXPECT_EQ(sprite->getZOrder(), -2);
  EXPECT_EQ(sprite->getPosition(), stage::Vec2(30, 40));

  EXPECT_EQ(GloopCommon::addSprite("common/no_such_picture.png", {0, 0}, layer_, 0), nullptr);
  // The label and the first sprite make two; the failed call has added nothing to the layer.
  EXPECT_EQ(layer_->getChildrenCount(), 2u);
}

// Slide 0.3 s, wiggle 0.36 s, hold 0.84 s: the board is gone in the frame 1.5 s is reached.
TEST_F(CommonTest, PopupWithoutTargetRemovesItselfAfterOneAndAHalfSeconds) {
  stage::Sprite* board = GloopCommon::showPopup("Time is up", 32, layer_, nullptr, &GloopCommon::removeBoard);
  ASSERT_NE(board, nullptr);
  // Keeps the board alive past its own removal, so that its parent and reference count can still
  // be read at the end.
  stage::RefPtr<stage::Sprite> held(board);
  const float h = board->getContentSize().height;
  EXPECT_EQ(board->getParent(), layer_);
  EXPECT_EQ(board->getZOrder(), 999);
  EXPECT_FLOAT_EQ(board->getPositionX(), 256);
  // Half the board's height above 320 puts its lower edge exactly at the top of the screen, so it
  // starts just out of sight and slides down to 160, the middle.
  EXPECT_FLOAT_EQ(board->getPositionY(), 320 + h / 2);
  ASSERT_EQ(board->getChildrenCount(), 1u);
  auto* label = dynamic_cast<stage::Label*>(board->getChildren()[0]);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "Time is up");
  EXPECT_FLOAT_EQ(label->getFontSize(), 32.0f);
  EXPECT_EQ(label->getPosition(), stage::Vec2(board->getContentSize().width / 2, h / 2));

  stepFrames(18);  // 0.3 s: the slide is over
  EXPECT_NEAR(board->getPositionY(), 160, 0.01);
  stepFrames(22);  // 0.667 s: the wiggle is over
  EXPECT_NEAR(board->getRotation(), 0, 0.001);
  // 18 + 22 + 49 = 89 frames, one short of the 90 that make 1.5 s, so the board must still be
  // there.
  stepFrames(49);  // 1.483 s
  EXPECT_EQ(board->getParent(), layer_);
  stepFrames(1);  // 1.5 s
  EXPECT_EQ(board->getParent(), nullptr);
  EXPECT_EQ(layer_->getChildrenCount(), 0u);
  EXPECT_EQ(held->referenceCount(), 1) << "the parent keeps no reference to the board";
}

TEST_F(CommonTest, PopupWiggleTurnsThreeDegreesEachWayAndEndsUpright) {
  stage::Sprite* board = GloopCommon::showPopup("Ready", 28, layer_, nullptr, &GloopCommon::removeBoard);
  step(0.3f);
  stepFrames(4);  // halfway into the first 0.06 s turn of +3
  EXPECT_GT(board->getRotation(), 0);
  EXPECT_LE(board->getRotation(), 3.0f + 1e-4f);
  step(0.06f);  // into the -6 turn
  EXPECT_LT(board->getRotation(), 3.0f);
  // About 0.73 s have now passed: beyond the end of the wiggle at 0.66 s, but well before the
  // removal at 1.5 s, so the unheld board pointer is still good.
  step(0.30f);
  EXPECT_NEAR(board->getRotation(), 0, 1e-3);
}

TEST_F(CommonTest, PopupCallsTheTargetWithTheBoard) {
  PopupTarget* target = PopupTarget::create();
  layer_->addChild(target);
  stage::Sprite* board =
      GloopCommon::showPopup("Not enough coins", 14, layer_, target, &PopupTarget::removePopup);
  step(1.5f);
  ASSERT_EQ(target->boards.size(), 1u);
  // Compares addresses only; the board has left its parent by now and must not be read through
  // this pointer.
  EXPECT_EQ(target->boards[0], board);
  // Running on for another second shows that the callback comes once and does not repeat.
  step(1.0f);
  EXPECT_EQ(target->boards.size(), 1u);
}

TEST_F(CommonTest, TwoPopupsOverlapAndCloseOnTheirOwnSchedules) {
  stage::Sprite* first = GloopCommon::showPopup("one", 14, layer_, nullptr, &GloopCommon::removeBoard);
  step(0.5f);
  stage::Sprite* second = GloopCommon::showPopup("two", 14, layer_, nullptr, &GloopCommon::removeBoard);
  EXPECT_EQ(first->getZOrder(), second->getZOrder());
  EXPECT_EQ(layer_->getChildrenCount(), 2u);
  // The clock now stands at 1.5 s: the first board's time is up, while the second, opened at 0.5
  // s, is only 1 s old and closes at 2 s.
  step(1.0f);
  EXPECT_EQ(layer_->getChildrenCount(), 1u);
  EXPECT_EQ(layer_->getChildren()[0], second);
  step(0.5f);
  EXPECT_EQ(layer_->getChildrenCount(), 0u);
}

// The board's actions go with a parent removed with cleanup: the callback never runs.
TEST_F(CommonTest, PopupOfARemovedParentNeverCallsBack) {
  // The reference keeps the layer itself alive when it is taken off its parent, so the board is
  // not lost merely because its parent was freed.
  stage::RefPtr<stage::Layer> parent(stage::Layer::create());
  layer_->addChild(parent.get());
  int calls = 0;
  stage::Sprite* board =
      GloopCommon::showPopup("Ready", 28, parent.get(), nullptr, [&calls](Node*) { ++calls; });
  // One second falls in the hold, with the callback still to come; the two seconds after the
  // removal run well past the moment it was due.
  step(1.0f);
  stage::RefPtr<stage::Sprite> held(board);
  parent->removeFromParentAndCleanup(true);
  step(2.0f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(board->numberOfRunningActions(), 0u);
}

TEST_F(CommonTest, ShowMenuReplacesTheSceneAtTheNextFrameAndDropsTheOldOne) {
  bool destroyed = false;
  scene_->addChild(Watched::create(&destroyed));
  GloopCommon::showMenu();
  // The coming frame destroys the old scene and its layer, so both pointers are cleared before it
  // runs.
  scene_ = nullptr;
  layer_ = nullptr;
  stepFrames(1);
  EXPECT_NE(runningLayerAs<GloopMenu>(), nullptr);
  EXPECT_TRUE(destroyed);
}

TEST_F(CommonTest, RestartGameRunsANewGameOfTheMode) {
  GloopCommon::restartGame(kGameModeSurvival);
  scene_ = nullptr;
  layer_ = nullptr;
  stepFrames(1);
  auto* game = runningLayerAs<GloopScene>();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->gameMode, kGameModeSurvival);
}

TEST_F(CommonTest, NowFormatsTheLocalTime) {
  const std::time_t before = std::time(nullptr);
  const std::string year = GloopCommon::now("%Y");
  std::tm local{};
  localtime_r(&before, &local);
  EXPECT_EQ(std::stoi(year), local.tm_year + 1900);
  EXPECT_FALSE(GloopCommon::now("%c").empty());
  // A text that does not fit in 127 characters gives an empty text, never a cut one.
  EXPECT_EQ(GloopCommon::now(std::string(130, 'x').c_str()), "");
  // A format without a percent sign comes out unchanged, so 127 letters give a text of exactly 127
  // characters, the longest that fits.
  EXPECT_EQ(GloopCommon::now(std::string(127, 'x').c_str()), std::string(127, 'x'));
}

// The per-language variant is taken only when its file exists.
class FileByLangTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // An unset variable and an empty one are both saved as an empty text, and TearDown turns both
    // back into an unset variable.
    saved_ = std::getenv("LC_ALL") != nullptr ? std::getenv("LC_ALL") : "";
    folder_ = writablePath() + "lang_images/";
    std::filesystem::create_directories(folder_ + "menu");
    // The content is no real picture: only the existence of the file counts for the choice of
    // name.
    std::ofstream(folder_ + "menu/title_zh.png") << "x";
    std::ofstream(folder_ + "a_zh.b.png") << "x";
    std::ofstream(folder_ + "noext_zh") << "x";
    // With the folder on the search path the tests can ask for short relative names, and get
    // relative names back.
    stage::FileUtils::getInstance()->addSearchPath(folder_);
  }
  void TearDown() override {
    if (saved_.empty()) {
      unsetenv("LC_ALL");
    } else {
      setenv("LC_ALL", saved_.c_str(), 1);
    }
    GameTest::TearDown();
  }
  void useLocale(const char* locale) {
    setenv("LC_ALL", locale, 1);
    // Entries found under the previous locale or before a file was written must go, or a later
    // lookup could answer from them.
    stage::FileUtils::getInstance()->purgeCachedEntries();
  }

  std::string saved_;
  std::string folder_;
};

TEST_F(FileByLangTest, SimplifiedChineseTakesAnExistingVariant) {
  useLocale("zh_CN.UTF-8");
  EXPECT_EQ(GloopCommon::getFileByLang("menu/title.png"), "menu/title_zh.png");
  // The language suffix goes before the first dot, not the last: a.b.png becomes a_zh.b.png.
  EXPECT_EQ(GloopCommon::getFileByLang("a.b.png"), "a_zh.b.png");
  EXPECT_EQ(GloopCommon::getFileByLang("menu/other.png"), "menu/other.png");
  // The file noext_zh does exist, yet a name without a dot stays as it is.
  EXPECT_EQ(GloopCommon::getFileByLang("noext"), "noext");
}

TEST_F(FileByLangTest, TraditionalChineseAndEnglishFallBackToThePlainName) {
  useLocale("zh_TW.UTF-8");
  // title_zh.png is there, but Traditional Chinese does not borrow the Simplified picture; it
  // looks for the ending _zh-Hant.
  EXPECT_EQ(GloopCommon::getFileByLang("menu/title.png"), "menu/title.png");
  std::ofstream(folder_ + "menu/title_zh-Hant.png") << "x";
  stage::FileUtils::getInstance()->purgeCachedEntries();
  EXPECT_EQ(GloopCommon::getFileByLang("menu/title.png"), "menu/title_zh-Hant.png");
  useLocale("en_US.UTF-8");
  EXPECT_EQ(GloopCommon::getFileByLang("menu/title.png"), "menu/title.png");
}

// Frame animations over the "ball_%d.png" frames of the game atlas.
class AnimationTest : public CommonTest {
 protected:
  stage::SpriteFrame* frame(const char* name) {
    return stage::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  }
};

TEST_F(AnimationTest, CreateCollectsFramesOneToN) {
  stage::Animation* animation = GloopAnimation::create("ball_%d.png", 3, 0.1f);
  ASSERT_NE(animation, nullptr);
  ASSERT_EQ(animation->getFrames().size(), 3u);
  EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
  EXPECT_FALSE(GloopAnimation::create("ball_%d.png", 2, 0.1f, false)->getRestoreOriginalFrame());
  EXPECT_TRUE(GloopAnimation::create("ball_%d.png", 2, 0.1f, true)->getRestoreOriginalFrame());
}

TEST_F(AnimationTest, MissingFrameIsReportedAndLeftOut) {
  // Both expectations stand before the call that triggers them, one for each number put in place
  // of %d.
  const test_support::ExpectedAssert first("Invalid spriteFrameName: no_such_frame_1.png");
  const test_support::ExpectedAssert second("Invalid spriteFrameName: no_such_frame_2.png");
  stage::Animation* animation = GloopAnimation::create("no_such_frame_%d.png", 2, 0.1f);
  // The animation is still created, only empty, so callers get an object and not null.
  EXPECT_EQ(animation->getFrames().size(), 0u);
}

TEST_F(AnimationTest, AnimateLastsNTimesDelayAndRestoresOnlyWhenAsked) {
  struct Case {
    bool restore;
    const char* endFrame;
  };
  for (const Case c : {Case{false, "ball_2.png"}, Case{true, "ball_5.png"}}) {
    SCOPED_TRACE(c.restore ? "restore" : "no restore");
    // The sprite starts on a frame outside the animation, so a restored ball_5.png can't be
    // mistaken for the last frame, ball_2.png.
    stage::Sprite* sprite = stage::Sprite::createWithSpriteFrameName("ball_5.png");
    layer_->addChild(sprite);
    stage::Action* action = sprite->runAction(GloopAnimation::animate("ball_%d.png", 2, 0.2f, c.restore));
    // The action is asked about after it has finished, so the test holds its own reference and
    // does not rely on the sprite's.
    stage::RefPtr<stage::Action> held(action);
    stepFrames(12);  // 0.2 s: the second frame shows
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("ball_2.png")));
    // 12 + 11 = 23 frames are about 0.383 s, one frame short of two frames of 0.2 s each.
    stepFrames(11);
    EXPECT_FALSE(action->isDone());
    stepFrames(1);  // 0.4 s
    EXPECT_TRUE(action->isDone());
    EXPECT_TRUE(sprite->isFrameDisplayed(frame(c.endFrame)));
    sprite->removeFromParent();
  }
}
