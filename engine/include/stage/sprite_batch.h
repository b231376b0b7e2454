/// A parent for many sprites of one texture, drawn as one batch.
#pragma once

#include <string>

#include "stage/node.h"

namespace stage {

class Texture;

/// Holds sprites that all show frames of the same texture, so that a batching renderer draws
/// them with one call. Adding anything else (not a sprite, or another texture) asserts and is
/// refused.
class SpriteBatchNode : public Node {
 public:
  /// A batch node for the image `file`; `capacity` is a hint of how many children it will hold.
  /// Null with a log line when the file cannot be loaded.
  static SpriteBatchNode* create(const std::string& file, unsigned capacity = 29);
  /// A batch node for `texture`; null for a null texture.
  static SpriteBatchNode* createWithTexture(Texture* texture, unsigned capacity = 29);
  ~SpriteBatchNode() override;

  /// The texture every child must show.
  Texture* getTexture() const { return texture_.get(); }
  using Node::addChild;
  void addChild(Node* child, int z, int tag) override;
  std::string describeImage() const override;

 private:
  friend struct Maker;
  SpriteBatchNode() = default;
  using Node::init;
  bool init(Texture* texture, unsigned capacity);
  RefPtr<Texture> texture_;
};

}  // namespace stage
