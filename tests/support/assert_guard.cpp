/*
 * Fails the running GoogleTest test when the engine asserts, unless a live ExpectedAssert covers
 * the message. One listener hooks the engine's assert handler when a test starts and unhooks it
 * when the test ends; in between, reports reach onAssert, which searches the expectations under
 * the mutex. An ExpectedAssert puts its own address in that list while it lives, so it must stay
 * where it was built.
 */
#include "test_support/assert_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "stage/log.h"

namespace test_support {

// The expectations of the running test, newest last. Reports arrive on any thread, so the list
// is guarded; failures are added outside the lock (GoogleTest takes its own).
class AssertGuard : public ::testing::EmptyTestEventListener {
 public:
  static AssertGuard& instance() {
    static AssertGuard* guard = new AssertGuard();  // owned by GoogleTest's listener list
    return *guard;
  }

  void add(ExpectedAssert* expected) {
    std::lock_guard<std::mutex> lock(mutex_);
    expected_.push_back(expected);
  }

  void remove(ExpectedAssert* expected) {
    std::lock_guard<std::mutex> lock(mutex_);
    expected_.erase(std::remove(expected_.begin(), expected_.end(), expected), expected_.end());
  }

  void OnTestStart(const ::testing::TestInfo&) override {
    stage::setAssertHandler([this](const stage::AssertReport& report) { onAssert(report); });
  }

  void OnTestEnd(const ::testing::TestInfo&) override { stage::setAssertHandler({}); }

 private:
  void onAssert(const stage::AssertReport& report) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Newest first, and one report counts for one expectation: with "a" and then "ab" alive, a
      // message holding "ab" raises the count of "ab" alone.
      for (auto it = expected_.rbegin(); it != expected_.rend(); ++it) {
        if (report.message.find((*it)->text_) != std::string::npos) {
          ++(*it)->count_;
          return;
        }
      }
    }
    ADD_FAILURE_AT(report.file, report.line)
        << "unexpected engine assertion: " << report.message << " (function " << report.function << ")";
  }

  std::mutex mutex_;
  std::vector<ExpectedAssert*> expected_;
};

ExpectedAssert::ExpectedAssert(std::string text) : text_(std::move(text)) {
  AssertGuard::instance().add(this);
}

ExpectedAssert::~ExpectedAssert() {
  // Leave the list before reading the count: once remove returns, onAssert can no longer reach
  // this object, so the count is final.
  AssertGuard::instance().remove(this);
  if (count_.load() == 0)
    ADD_FAILURE() << "expected an engine assertion containing \"" << text_ << "\"; none came";
}

void installAssertGuard() {
  // Append hands the guard to GoogleTest, which deletes its listeners, so appending it twice would
  // delete it twice.
  static bool installed = false;
  if (installed) return;
  installed = true;
  ::testing::UnitTest::GetInstance()->listeners().Append(&AssertGuard::instance());
}

}  // namespace test_support
