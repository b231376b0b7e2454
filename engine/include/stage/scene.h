/// The root of what the director shows.
#pragma once

#include "stage/node.h"

namespace stage {

/// A node that the director runs. Its content size is the design size; its anchor is (0,0).
class Scene : public Node {
 public:
  /// A new empty scene (autoreleased), or null.
  static Scene* create();
  bool init() override;
};

}  // namespace stage
