// The runner's picture of the scene graph.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "stage/headless.h"
#include "stage/node.h"

namespace stage {
namespace {

Json::Value pair(float a, float b) {
  Json::Value v(Json::arrayValue);
  v.append(a);
  v.append(b);
  return v;
}

}  // namespace

std::string className(const Node* node) {
  if (!node) return {};
  const char* mangled = typeid(*node).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

Json::Value describeTree(const Node* node) {
  if (!node) return Json::Value();
  Json::Value out(Json::objectValue);
  out["class"] = className(node);
  out["tag"] = node->getTag();
  out["z"] = node->getZOrder();
  out["pos"] = pair(node->getPositionX(), node->getPositionY());
  out["anchor"] = pair(node->getAnchorPoint().x, node->getAnchorPoint().y);
  out["size"] = pair(node->getContentSize().width, node->getContentSize().height);
  out["scale"] = pair(node->getScaleX(), node->getScaleY());
  out["rotation"] = node->getRotation();
  out["visible"] = node->isVisible();
  out["image"] = node->describeImage();
  out["text"] = node->describeText();
  Json::Value fields(Json::objectValue);
  node->describe(fields);
  out["fields"] = fields;
  Json::Value children(Json::arrayValue);
  for (const Node* child : node->getChildren()) children.append(describeTree(child));
  out["children"] = children;
  return out;
}

}  // namespace stage
