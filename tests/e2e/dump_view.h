/// Reading the runner's dumps: the running screen and the nodes below it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

namespace e2e {

/// Every node of the dump tree below `node` (itself included) that `match` accepts, depth first.
inline void collect(const Json::Value& node, const std::function<bool(const Json::Value&)>& match,
                    std::vector<const Json::Value*>& found) {
  if (!node.isObject()) return;
  if (match(node)) found.push_back(&node);
  for (const Json::Value& child : node["children"]) collect(child, match, found);
}

/// Every node of class `cls` below `node` (itself included).
inline std::vector<const Json::Value*> nodesOfClass(const Json::Value& node, const std::string& cls) {
  std::vector<const Json::Value*> found;
  collect(
      node, [&](const Json::Value& n) { return n["class"].asString() == cls; }, found);
  return found;
}

/// The first node of class `cls` below `node`, or nullptr.
inline const Json::Value* firstOfClass(const Json::Value& node, const std::string& cls) {
  const auto found = nodesOfClass(node, cls);
  return found.empty() ? nullptr : found.front();
}

/// The first node below `node` that shows an image whose name ends with `image`, or nullptr.
inline const Json::Value* firstShowing(const Json::Value& node, const std::string& image) {
  std::vector<const Json::Value*> found;
  collect(
      node,
      [&](const Json::Value& n) {
        const std::string shown = n["image"].asString();
        return shown.size() >= image.size() &&
               shown.compare(shown.size() - image.size(), image.size(), image) == 0;
      },
      found);
  return found.empty() ? nullptr : found.front();
}

/// The running screen: the running scene's child with tag 0 (null when there is none). A part of
/// `dump`, valid as long as `dump` is.
inline const Json::Value& screen(const Json::Value& dump) {
  static const Json::Value none;
  for (const Json::Value& child : dump["tree"]["children"]) {
    if (child["tag"].asInt() == 0) return child;
  }
  return none;
}

/// The running screen's class ("" when there is none).
inline std::string screenClass(const Json::Value& dump) { return screen(dump)["class"].asString(); }

/// A node's position.
inline float posX(const Json::Value& node) { return node["pos"][0].asFloat(); }
inline float posY(const Json::Value& node) { return node["pos"][1].asFloat(); }

}  // namespace e2e
