/*
 * Keeps the one Identity in force; installing another overwrites it in place, so references
 * already handed out show the new values.
 */
#include "stage/identity.h"

#include "identity_install.h"

namespace stage {
namespace {

Identity& current() {
  static Identity installed;
  return installed;
}

}  // namespace

void installIdentity(const Identity& identity) { current() = identity; }

const Identity& identity() { return current(); }

}  // namespace stage
