// The one way the identity changes, for `startEngine` alone: the services read it when they are
// made or reset, so new names only come with a fresh engine.
#pragma once

#include "stage/identity.h"

namespace stage {

/// Makes `identity` the one in force; the services see it from their next reset on.
void installIdentity(const Identity& identity);

}  // namespace stage
