// The main of every GoogleTest suite: GoogleTest's own, with the assertion guard installed.
#include <gtest/gtest.h>

#include "test_support/assert_guard.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  test_support::installAssertGuard();
  return RUN_ALL_TESTS();
}
