/// Small lookups over a screen's scene graph for the flow suite: what a player would see.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "stage/director.h"
#include "stage/label.h"
#include "stage/node.h"
#include "stage/scene.h"

namespace flow {

/// True when `text` ends with `suffix` (image names come back with their folder or full path).
inline bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// Every node below `root` (not `root` itself) that `match` accepts, depth first.
inline std::vector<stage::Node*> findAll(const stage::Node* root,
                                         const std::function<bool(const stage::Node*)>& match) {
  std::vector<stage::Node*> found;
  for (stage::Node* child : root->getChildren()) {
    if (match(child)) found.push_back(child);
    const std::vector<stage::Node*> below = findAll(child, match);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

/// Direct children of `parent` that show the image `name`.
inline std::vector<stage::Node*> childrenShowing(const stage::Node* parent, const std::string& name) {
  std::vector<stage::Node*> found;
  for (stage::Node* child : parent->getChildren()) {
    if (endsWith(child->describeImage(), name)) found.push_back(child);
  }
  return found;
}

/// The labels directly on `parent` whose text is `text`.
inline std::vector<stage::Label*> labelsWithText(const stage::Node* parent, const std::string& text) {
  std::vector<stage::Label*> found;
  for (stage::Node* child : parent->getChildren()) {
    auto* label = dynamic_cast<stage::Label*>(child);
    if (label != nullptr && label->getString() == text) found.push_back(label);
  }
  return found;
}

/// The label directly on `parent` standing at `position` (exactly), or nullptr.
inline stage::Label* labelAt(const stage::Node* parent, stage::Vec2 position) {
  for (stage::Node* child : parent->getChildren()) {
    auto* label = dynamic_cast<stage::Label*>(child);
    if (label != nullptr && label->getPosition() == position) return label;
  }
  return nullptr;
}

/// Puts `scene` on stage in place of the running one (or as the first) and steps one frame.
inline void show(stage::Scene* scene) {
  stage::Director* director = stage::Director::getInstance();
  if (director->getRunningScene() != nullptr) {
    director->replaceScene(scene);
  } else {
    director->runWithScene(scene);
  }
  director->mainLoop(1.0f / 60);
}

/// The popup boards on `layer` (the board picture at the overlay z-order).
inline std::vector<stage::Node*> popupBoards(const stage::Node* layer) {
  std::vector<stage::Node*> boards;
  for (stage::Node* board : childrenShowing(layer, "common/common_board.png")) {
    if (board->getZOrder() == 999) boards.push_back(board);
  }
  return boards;
}

/// The text of the first label on `board`, or "" when there is none.
inline std::string boardText(const stage::Node* board) {
  for (stage::Node* child : board->getChildren()) {
    if (auto* label = dynamic_cast<stage::Label*>(child)) return label->getString();
  }
  return {};
}

/// The "file" of every entry of a recorded audio list whose "op" is `op`.
template <class JsonArray>
std::vector<std::string> audioFiles(const JsonArray& entries, const std::string& op) {
  std::vector<std::string> files;
  for (const auto& entry : entries) {
    if (entry["op"].asString() == op) files.push_back(entry["file"].asString());
  }
  return files;
}

}  // namespace flow
