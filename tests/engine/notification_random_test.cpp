/*
 * Checks two engine services: the notification center, whose observers may change while a post is
 * under way, and the random source, which can be seeded, replaced by a function or reset. The
 * random test ends with a reset so that its fixed source does not carry over.
 */
#include "stage/notification_center.h"
#include "stage/random.h"

#include "engine_test.h"

namespace stage::testing {
namespace {

using NotificationTest = EngineTest;

TEST_F(NotificationTest, ObserversChangedDuringAPostTakeEffectAfterIt) {
  NotificationCenter& center = NotificationCenter::getInstance();
  std::vector<std::string> got;
  // Their addresses identify the observers; the values are not read.
  int a = 0, b = 0, c = 0;
  center.addObserver(&a, "event_come_to_foreground", [&](Ref*) {
    got.push_back("a");
    center.removeObserver(&b, "event_come_to_foreground");
    center.addObserver(&c, "event_come_to_foreground", [&](Ref*) { got.push_back("c"); });
  });
  center.addObserver(&b, "event_come_to_foreground", [&](Ref*) { got.push_back("b"); });
  center.postNotification("event_come_to_foreground");
  // b is removed before its turn and so is skipped in this same post, while c, added during it,
  // waits for the next.
  EXPECT_EQ(got, (std::vector<std::string>{"a"}));
  center.postNotification("event_come_to_foreground");
  EXPECT_EQ(got, (std::vector<std::string>{"a", "a", "c"}));
  EXPECT_EQ(center.removeAllObservers(&a), 1);
  // The second post made a add c again, yet one observer is left: the same owner and name keep a
  // single entry.
  EXPECT_EQ(center.observerCount("event_come_to_foreground"), 1);
}

TEST(RandomTest, SeededSourceReplaysAndDefaultSourceVaries) {
  setRandomSeed(42);
  std::vector<uint32_t> first, second;
  for (int i = 0; i < 8; ++i) first.push_back(random32());
  setRandomSeed(42);
  for (int i = 0; i < 8; ++i) second.push_back(random32());
  EXPECT_EQ(first, second);
  setRandomSeed(43);
  EXPECT_NE(random32(), first[0]);
  resetRandomSource();
  std::vector<uint32_t> system;
  for (int i = 0; i < 8; ++i) system.push_back(random32());
  EXPECT_NE(system, first);
  setRandomSource([] { return 5u; });
  EXPECT_EQ(random32() % 4, 1u);
  resetRandomSource();
}

}  // namespace
}  // namespace stage::testing
