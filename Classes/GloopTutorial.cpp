/*
 * Shows a picture and two lines of text per page, with `currentPage` as the single source for
 * both. Moving on raises the page number first, then swaps the picture and rewrites the labels
 * from it. The next button disappears on the last page, and the back button leaves the tutorial
 * from whichever page is showing.
 */
#include "GloopTutorial.h"

#include <string>
#include <vector>

#include "GloopCommon.h"
#include "GloopLanguage.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/menu.h"
#include "stage/sprite.h"

namespace {

constexpr const char* kFont = "FrLt DFGirl.ttf";
constexpr int kPictureZ = -98;

std::string pagePicture(int page) { return "tutorial/tutorial_" + std::to_string(page) + ".png"; }

std::string pageText(int page, int line) {
  return GloopLanguage::sharedLanguage()->getText("tutorial.text." + std::to_string(page) + "." +
                                                  std::to_string(line));
}

stage::Vec2 picturePosition() {
  const stage::Size win = stage::Director::getInstance()->getWinSize();
  return {win.width / 2, win.height / 2 + 30};
}

}  // namespace

stage::Scene* GloopTutorial::scene() { return GloopCommon::sceneWithLayer(stage::make<GloopTutorial>()); }

GloopTutorial::GloopTutorial() {
  const stage::Size win = stage::Director::getInstance()->getWinSize();
  const float w = win.width;
  const float h = win.height;

  GloopCommon::addSprite("tutorial/tutorial_background.png", {w / 2, h / 2}, this, kPictureZ);
  // Has the same z-order as the background, so it must be added after it to lie on top.
  pageImage = GloopCommon::addSprite(pagePicture(currentPage), picturePosition(), this, kPictureZ);

  std::vector<stage::MenuItem*> buttons;
  GloopCommon::addButton(buttons, "tutorial/tutorial_back1.png", "tutorial/tutorial_back2.png",
                         {w / 2 - 198, h / 2 - 110}, [this] { doBack(); });
  nextItem = GloopCommon::addButton(buttons, "tutorial/tutorial_next1.png", "tutorial/tutorial_next2.png",
                                    {w / 2 + 198, h / 2 - 110}, [this] { doNext(); });
  pageMenu = stage::Menu::createWithItems(buttons);
  pageMenu->setPosition(0, 0);
  addChild(pageMenu, 99);

  // Both labels start empty and get their text from `showPageTexts`, the same path later pages
  // use.
  line1Label = GloopCommon::addFont("", kFont, 20, {w / 2, h / 2 - 60}, this, 0);
  line2Label = GloopCommon::addFont("", kFont, 20, {w / 2, h / 2 - 90}, this, 0);
  showPageTexts();
}

GloopTutorial::~GloopTutorial() = default;

void GloopTutorial::showPageTexts() {
  if (line1Label != nullptr) line1Label->setString(pageText(currentPage, 1));
  if (line2Label != nullptr) line2Label->setString(pageText(currentPage, 2));
}

void GloopTutorial::doBack() {
  GloopCommon::playClick();
  stage::Director::getInstance()->popScene();
}

void GloopTutorial::doNext() {
  // Stops at the last page, so no picture or text key beyond `kPageCount` is ever asked for, even
  // if a press still arrives after the button is hidden.
  if (currentPage > kPageCount - 1) return;
  // Must come before the swap, because the picture name and the text keys are built from
  // `currentPage`.
  ++currentPage;

  if (pageImage != nullptr) removeChild(pageImage, true);
  // Overwrites the pointer to the removed sprite. If the new picture can't be made, it holds null
  // and the check above skips the removal next time.
  pageImage = GloopCommon::addSprite(pagePicture(currentPage), picturePosition(), this, kPictureZ);
  showPageTexts();

  GloopCommon::playClick();
  if (currentPage == kPageCount && nextItem != nullptr) nextItem->setVisible(false);
}

void GloopTutorial::describe(stage::FieldWriter& fields) const {
  GloopRankLayer::describe(fields);
  fields.add("currentPage", currentPage);
  fields.add("nextVisible", nextItem != nullptr && nextItem->isVisible());
}
