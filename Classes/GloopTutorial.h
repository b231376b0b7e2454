/// Tutorial screen: seven illustrated pages, paged forward with next, left with back.
///
/// Pushed over the main menu or the paused game; leaving it pops back to exactly that scene.
/// Nothing is remembered between openings.
#pragma once

#include "GloopRankLayer.h"

namespace stage {
class Label;
class Menu;
class MenuItemImage;
class Scene;
class Sprite;
}  // namespace stage

/// The tutorial pages; a screen layer, so the back key opens the quit confirmation.
class GloopTutorial : public GloopRankLayer {
 public:
  /// Number of pages.
  static constexpr int kPageCount = 7;

  /// A new scene holding a tutorial at page 1 (layer at z-order 0, tag 0); callers push it.
  static stage::Scene* scene();

  /// Builds the layout for page 1.
  GloopTutorial();
  ~GloopTutorial() override;

  /// Back button: click, then pop the scene.
  void doBack();

  /// Next button: shows the following page; hides itself on the last one.
  void doNext();

  /// The page shown, 1 to 7.
  int getCurrentPage() const { return currentPage; }

  /// Dump support: the page shown.
  void describe(stage::FieldWriter& fields) const override;

 private:
  /// Sets both text lines to the current page's texts.
  void showPageTexts();

  int currentPage = 1;
  stage::Sprite* pageImage = nullptr;
  stage::Menu* pageMenu = nullptr;
  stage::MenuItemImage* nextItem = nullptr;
  stage::Label* line1Label = nullptr;
  stage::Label* line2Label = nullptr;
};
