#include "stage/identity.h"

#include "stage/file_utils.h"

namespace stage {
namespace {

Identity& current() {
  static Identity installed;
  return installed;
}

}  // namespace

void setIdentity(const Identity& identity) {
  current() = identity;
  // The roots were read from the previous identity's variables when the file utilities were made.
  FileUtils::getInstance()->reset();
}

const Identity& identity() { return current(); }

}  // namespace stage
