// The guard itself: what an assertion does to a test, expected or not, on either thread.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "stage/log.h"
#include "test_support/assert_guard.h"

namespace {

void failCheck(const char* message) { STAGE_ASSERT(false, message); }

TEST(AssertGuardTest, AnUnexpectedAssertionFailsTheTestWithItsMessage) {
  // The macro holds back the failures raised inside it and passes when there was exactly one,
  // non-fatal and containing the text.
  EXPECT_NONFATAL_FAILURE(failCheck("texture is not the batch's texture"),
                          "unexpected engine assertion: texture is not the batch's texture");
}

TEST(AssertGuardTest, AnAssertionOnAnotherThreadFailsTheTest) {
  // The plain macro watches the calling thread alone; here the worker adds the failure, so the
  // all-threads form is needed.
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      {
        std::thread worker([] { failCheck("from the worker"); });
        worker.join();
      },
      "unexpected engine assertion: from the worker");
}

TEST(AssertGuardTest, AnExpectedAssertionIsCountedAndPasses) {
  const auto expected = test_support::expectAssert("Invalid spriteFrameName");
  failCheck("Invalid spriteFrameName: ball9.png");
  failCheck("Invalid spriteFrameName: ball10.png");
  // Both messages contain the text, so the one expectation takes both.
  EXPECT_EQ(expected.count(), 2);
}

TEST(AssertGuardTest, AnExpectationThatNeverCameFailsTheTest) {
  // The object dies at the inner brace, still inside the macro, so the failure from its destructor
  // is caught.
  EXPECT_NONFATAL_FAILURE({ const auto expected = test_support::expectAssert("never raised"); },
                          "expected an engine assertion containing \"never raised\"; none came");
}

TEST(AssertGuardTest, AnExpectationLetsOtherAssertionsFail) {
  // Exactly one failure is required, so this also shows that "wanted" added none.
  EXPECT_NONFATAL_FAILURE(
      {
        const auto expected = test_support::expectAssert("wanted");
        failCheck("wanted");
        failCheck("something else");
      },
      "unexpected engine assertion: something else");
}

TEST(AssertGuardTest, TheLogLineIsWrittenAsBefore) {
  std::vector<std::string> lines;
  const stage::LogSink previous = stage::setLogSink(
      [&](stage::LogLevel, const std::string&, const std::string& line) { lines.push_back(line); });
  {
    const auto expected = test_support::expectAssert("logged");
    failCheck("logged");
  }
  // Put back before the checks: ASSERT_EQ returns on failure, and the sink refers to the local
  // lines.
  stage::setLogSink(previous);
  ASSERT_EQ(lines.size(), 1u);
  // rfind from position 0 can match at index 0 alone, which makes this a prefix test.
  EXPECT_EQ(lines[0].rfind("Assert failed: logged (", 0), 0u) << lines[0];
}

}  // namespace
