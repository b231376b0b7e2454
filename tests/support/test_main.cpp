// The main of every GoogleTest suite: GoogleTest's own, with the assertion guard installed, in
// the tests' own home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "test_support/assert_guard.h"

namespace {

// HOME becomes the build tree's test home (GLOOP_TEST_HOME, tests/CMakeLists.txt) and no XDG
// base folder is set, so what a test or a program it starts writes under them stays there: a
// suite run by hand leaves the user's home alone as a ctest run does.
void useTestHome() {
  std::filesystem::create_directories(GLOOP_TEST_HOME);
  setenv("HOME", GLOOP_TEST_HOME, 1);
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    unsetenv(name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  useTestHome();
  ::testing::InitGoogleTest(&argc, argv);
  test_support::installAssertGuard();
  return RUN_ALL_TESTS();
}
