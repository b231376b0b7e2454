#include "stage/ref.h"

#include "stage/autorelease_pool.h"
#include "stage/log.h"

namespace stage {

Ref::~Ref() = default;

void Ref::release() {
  STAGE_ASSERT(referenceCount_ > 0, "release of an object without references");
  if (referenceCount_ <= 0) return;  // a double release must not become a double delete
  if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::current().add(this);
  return this;
}

}  // namespace stage
