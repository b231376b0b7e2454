// The runner's picture of the scene graph.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "stage/headless/headless.h"
#include "stage/node.h"
#include "stage/view.h"

namespace stage {
namespace {

// Fields written into one JSON object, or appended to one JSON array.
class JsonFieldWriter : public FieldWriter {
 public:
  explicit JsonFieldWriter(Json::Value& target) : target_(target) {}

  void add(const char* name, bool value) override { put(name, value); }
  void add(const char* name, int value) override { put(name, value); }
  void add(const char* name, double value) override { put(name, value); }
  void add(const char* name, const std::string& value) override { put(name, value); }

  // Inside an array the name is dropped and a new object is appended; inside an object, a second
  // call with the same name goes on filling the object already there. The returned writer belongs
  // to this one and lives until the next object() or list() call here, so finish one child before
  // opening another.
  FieldWriter& object(const char* name) override {
    Json::Value& slot = target_.isArray() ? target_.append(Json::Value(Json::objectValue)) : target_[name];
    // A plain value already stored under this name gives way to an empty object.
    if (!slot.isObject()) slot = Json::Value(Json::objectValue);
    child_ = std::make_unique<JsonFieldWriter>(slot);
    return *child_;
  }

  FieldWriter& list(const char* name) override {
    Json::Value& slot = target_.isArray() ? target_.append(Json::Value()) : target_[name];
    // Unlike object(), this starts empty each time: a list written twice under one name in an
    // object keeps only the second one's items.
    slot = Json::Value(Json::arrayValue);
    child_ = std::make_unique<JsonFieldWriter>(slot);
    return *child_;
  }

 private:
  void put(const char* name, Json::Value value) {
    if (target_.isArray()) {
      target_.append(std::move(value));
    } else {
      target_[name] = std::move(value);
    }
  }

  // Not owned: the JSON value must outlive the writer.
  Json::Value& target_;
  std::unique_ptr<JsonFieldWriter> child_;
};

Json::Value pair(float a, float b) {
  Json::Value v(Json::arrayValue);
  v.append(a);
  v.append(b);
  return v;
}

}  // namespace

std::string className(const Node* node) {
  if (!node) return {};
  // Dereferencing the node makes typeid give its run-time class instead of Node.
  const char* mangled = typeid(*node).name();
  int status = 0;
  // __cxa_demangle returns memory from malloc, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

Json::Value describeView(const View* view) {
  if (!view) return Json::Value();
  Json::Value out(Json::objectValue);
  const Size frame = view->getFrameSize();
  out["frame"] = pair(frame.width, frame.height);
  const Rect viewport = view->getViewportRect();
  Json::Value rect(Json::arrayValue);
  for (float v : {viewport.origin.x, viewport.origin.y, viewport.size.width, viewport.size.height})
    rect.append(v);
  out["viewport"] = rect;
  return out;
}

Json::Value describeFields(const Node* node) {
  Json::Value fields(Json::objectValue);
  if (!node) return fields;
  JsonFieldWriter writer(fields);
  node->describe(writer);
  return fields;
}

Json::Value describeAudioCalls(const std::vector<AudioCall>& calls) {
  Json::Value out(Json::arrayValue);
  for (const AudioCall& call : calls) {
    Json::Value& entry = out.append(Json::Value(Json::objectValue));
    entry["op"] = call.op;
    // A field the call didn't set is left out, not written as null: a call with only an op and a
    // file gives two keys.
    if (call.file) entry["file"] = *call.file;
    if (call.loop) entry["loop"] = *call.loop;
    if (call.volume) entry["volume"] = *call.volume;
    if (call.id) entry["id"] = *call.id;
  }
  return out;
}

// Depth first: a child's whole subtree is built before its next sibling, in the order of
// getChildren(), and the recursion goes as deep as the scene graph. A null root gives JSON null,
// not an empty object.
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
  out["fields"] = describeFields(node);
  Json::Value children(Json::arrayValue);
  for (const Node* child : node->getChildren()) children.append(describeTree(child));
  out["children"] = children;
  return out;
}

}  // namespace stage
