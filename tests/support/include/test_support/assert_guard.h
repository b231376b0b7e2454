/// Engine assertions in tests: an assertion that a test did not expect fails that test.
///
/// Every GoogleTest suite links `test_main`, whose `main` installs the guard. From the start of
/// each test to its end, an engine assertion (`STAGE_ASSERT`, `stage::assertFailed`) adds a
/// non-fatal failure naming its message and source line, on whichever thread it fails (the HTTP
/// worker too). A test that provokes one on purpose says so for a scope:
///
///   const auto expected = test_support::expectAssert("Invalid spriteFrameName");
///   EXPECT_EQ(stage::Sprite::createWithSpriteFrameName("nope"), nullptr);
///
/// While the scope lives, assertions whose message contains the text are expected (counted, not
/// failures); when it ends without one having come, the test fails.
#pragma once

#include <atomic>
#include <string>

namespace test_support {

/// One expected assertion text for the lifetime of the object (see the header comment).
class ExpectedAssert {
 public:
  /// Expects assertions whose message contains `text` until destroyed.
  explicit ExpectedAssert(std::string text);
  /// Fails the current test when no matching assertion came.
  ~ExpectedAssert();
  ExpectedAssert(const ExpectedAssert&) = delete;
  ExpectedAssert& operator=(const ExpectedAssert&) = delete;

  /// The text an assertion's message must contain.
  const std::string& text() const { return text_; }
  /// How many matching assertions came so far.
  int count() const { return count_.load(); }

 private:
  friend class AssertGuard;
  std::string text_;
  std::atomic<int> count_{0};
};

/// Expects an assertion whose message contains `text` until the returned scope ends.
[[nodiscard]] inline ExpectedAssert expectAssert(std::string text) { return ExpectedAssert(std::move(text)); }

/// Installs the guard as a GoogleTest event listener (`test_main` does this before running).
void installAssertGuard();

}  // namespace test_support
