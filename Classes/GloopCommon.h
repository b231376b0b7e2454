/// Static helpers every screen uses, so that labels, sprites, popups, scene switches, time
/// stamps and per-language image names look and behave the same everywhere.
///
/// No instances and no state; game thread only. Every node made here is either added to the
/// parent given (which then owns it) or returned autoreleased.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "stage/geometry.h"

namespace stage {
class Label;
class MenuItem;
class MenuItemImage;
class Node;
class Scene;
class Sprite;
}  // namespace stage

enum tagGameMode : int32_t;

/// The screens' one-call helpers.
class GloopCommon {
 public:
  GloopCommon() = delete;

  /// What a popup runs when its 1.5 s are over; receives the board, which it must remove.
  using PopupCallback = std::function<void(stage::Node* board)>;

  /// The font file every label of the game uses.
  static constexpr const char* kFont = "FrLt DFGirl.ttf";
  /// The sound every button of every screen plays when pressed.
  static constexpr const char* kClickSound = "sound/click.mp3";
  /// The board picture behind every popup.
  static constexpr const char* kPopupBoard = "common/common_board.png";
  /// Z-order of overlays, popups and the result summary.
  static constexpr int kOverlayZ = 999;
  /// Time from `showPopup` to its callback: slide 0.3 s, wiggle 0.36 s, hold 0.84 s.
  static constexpr float kPopupSeconds = 1.5f;

  /// Plays the button click (`kClickSound`) at the effects volume.
  static void playClick();

  /// A label of `text` in `fontFile` at `fontSize`, placed at `position` on `parent` at `z`.
  static stage::Label* addFont(const std::string& text, const std::string& fontFile, int fontSize,
                               stage::Vec2 position, stage::Node* parent, int z);

  /// A sprite of the image file `file` (a file, not an atlas frame) at `position` on `parent`
  /// at `z`; nullptr (and nothing added) when the image cannot be loaded.
  static stage::Sprite* addSprite(const std::string& file, stage::Vec2 position, stage::Node* parent, int z);

  /// A new autoreleased scene holding `layer` (autoreleased, from `stage::make`) as its only
  /// child (z-order 0, tag 0); nullptr without a layer or when no scene can be made.
  static stage::Scene* sceneWithLayer(stage::Node* layer);

  /// An image button of `normal` / `selected` at `position` that runs `onClick`, appended to
  /// `items` (the buttons of a menu still to be made). A button whose picture cannot be loaded
  /// is left out and nullptr comes back; the other buttons still work.
  static stage::MenuItemImage* addButton(std::vector<stage::MenuItem*>& items, const char* normal,
                                         const char* selected, stage::Vec2 position,
                                         std::function<void()> onClick);

  /// Replaces the running scene, without a transition, by a new game of `mode`. Takes effect
  /// at the start of the next frame, like every scene change.
  static void restartGame(tagGameMode mode);

  /// Replaces the running scene, without a transition, by a new main menu (next frame).
  static void showMenu();

  /// The current local time formatted with strftime's `format` (at most 127 characters;
  /// a longer result gives an empty text).
  static std::string now(const char* format);

  /// The per-language variant of the image `name` ("a.png" -> "a_zh.png" or "a_zh-Hant.png")
  /// when that file exists, else `name` itself. A name without "." comes back unchanged.
  static std::string getFileByLang(const char* name);

  /// Shows the popup board: it slides in from the top to the centre of `parent` (0.3 s),
  /// wiggles (0.36 s), holds (0.84 s) and then runs `callback` with the board. `target` is the
  /// object `callback` belongs to; it is kept alive until the callback has run. With no target
  /// the callback is an operation of the board itself. Returns the board at once; the popup
  /// neither blocks nor swallows touches. Removing `parent` with cleanup before the end stops
  /// the board's actions, and the callback never runs.
  static stage::Sprite* showPopup(const std::string& text, int fontSize, stage::Node* parent,
                                  stage::Node* target, PopupCallback callback);

  /// `showPopup` with a method of `target` that takes the board, such as a screen's
  /// `removePopup`.
  template <class Target>
  static stage::Sprite* showPopup(const std::string& text, int fontSize, stage::Node* parent, Target* target,
                                  void (Target::*method)(stage::Node* board)) {
    return showPopup(text, fontSize, parent, target,
                     [target, method](stage::Node* board) { (target->*method)(board); });
  }

  /// The callback of a popup without a target: the board removes itself with cleanup.
  static void removeBoard(stage::Node* board);

  /// The combo burst for a combo of `count` (shown as 3..9; 1 or less shows 3) at `point` + (0, 30)
  /// on `parent` at z-order 99: pops up twice, flickers its three frames three times, and is
  /// gone after 1.0 s.
  static void showCombo(stage::Vec2 point, stage::Node* parent, int count);

  /// The bonus cross of factor `size` (2 or 10) at `point` + (0, 20) on `parent`: rises 60
  /// points in 1.0 s while it flickers its three frames three times, then is gone.
  static void showCross(stage::Vec2 point, stage::Node* parent, int size);
};
