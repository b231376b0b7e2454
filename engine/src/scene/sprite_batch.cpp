/*
 * Provides a node whose children must be sprites that use the node's own texture. The texture is
 * loaded from a file or given by the caller, and is fixed before children are added. Each child is
 * checked against it on the way in.
 */
#include "stage/sprite_batch.h"

#include "stage/log.h"
#include "stage/sprite.h"
#include "stage/texture.h"
#include "stage/texture_cache.h"

namespace stage {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned capacity) {
  Texture* texture = TextureCache::getInstance()->addImage(file);
  if (!texture) {
    log("SpriteBatchNode: cannot load image %s", file.c_str());
    return nullptr;
  }
  return createWithTexture(texture, capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture* texture, unsigned capacity) {
  return make<SpriteBatchNode>(texture, capacity);
}

bool SpriteBatchNode::init(Texture* texture, unsigned capacity) {
  if (!texture || !Node::init()) return false;
  texture_ = texture;
  // The capacity is not a limit: addChild never compares the number of children with it.
  reserveChildren(capacity);
  return true;
}

// Out of line: the texture's type is complete only here.
SpriteBatchNode::~SpriteBatchNode() = default;

void SpriteBatchNode::addChild(Node* child, int z, int tag) {
  auto* sprite = dynamic_cast<Sprite*>(child);
  if (!sprite) {
    STAGE_ASSERT(false, "SpriteBatchNode holds sprites only");
    return;
  }
  // Texture objects are compared by address, and only on adding, so a second texture object with
  // the same image is refused.
  if (sprite->getTexture() != texture_.get()) {
    STAGE_ASSERT(false, "SpriteBatchNode: the sprite's texture is not the batch's texture");
    return;
  }
  Node::addChild(child, z, tag);
}

std::string SpriteBatchNode::describeImage() const { return texture_ ? texture_->getPath() : std::string(); }

}  // namespace stage
