/*
 * Checks the threading helpers and the clock that can be replaced. A named worker and the test
 * take turns through two events, so the list of running threads is read while the worker is known
 * to be alive. The clock tests move a manual clock by hand and compare its millisecond ticks with
 * its date, which are kept as separate counts.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/clock.h"
#include "engine/core/threads.h"

namespace eng {
namespace {

TEST(Threads, NamedThreadsAreListedWhileAliveAndQueuesKeepOrder) {
  EXPECT_GE(processor_count(), 1);
  LockedQueue<int> q;
  // Declared outside the worker's scope, like the queue, because the worker uses them until it is
  // joined.
  AutoResetEvent go, done;
  std::vector<std::string> seen;
  {
    NamedThread worker("Cutting thread 0", [&] {
      go.wait();
      for (int i = 0; i < 100; ++i) q.push(i);
      done.set();
    });
    // The worker is blocked on the event here and can't have ended, so its name must be listed.
    seen = running_thread_names();
    go.set();
    ASSERT_TRUE(done.wait_for_ms(5000));
  }
  EXPECT_EQ(seen, std::vector<std::string>{"Cutting thread 0"});
  EXPECT_TRUE(running_thread_names().empty()) << "joined when it goes";
  std::vector<int> all = q.drain();
  // One producer pushed 0 to 99, so draining must give them back in that order and leave the queue
  // empty.
  ASSERT_EQ(all.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(all[static_cast<size_t>(i)], i);
  EXPECT_FALSE(q.try_pop());
}

TEST(Threads, AnAutoResetEventLetsOneWaitThroughPerSet) {
  AutoResetEvent e;
  e.set();
  EXPECT_TRUE(e.wait_for_ms(0)) << "a set with nobody waiting is kept";
  EXPECT_FALSE(e.wait_for_ms(10)) << "and then it resets";
}

TEST(Clock, AManualClockMovesOnlyWithTheFramesAndKeepsItsDate) {
  ManualClock c;
  set_clock(&c);
  EXPECT_EQ(clock().tick_count_ms(), 0);
  for (int i = 0; i < 60; ++i) c.advance(1.0 / 60.0);
  EXPECT_EQ(clock().tick_count_ms(), 1000);
  // The date counts units of 100 ns, 10000 to the millisecond, so one second adds 1000 * 10000.
  EXPECT_EQ(clock().utc_ticks(), ManualClock::kDefaultStart + 1000 * 10000);
  // Goes back to the system clock. The manual one lives on this test's stack and mustn't stay
  // installed after it returns.
  set_clock(nullptr);
  // The system clock's date is after 2026 and counts from year 1.
  EXPECT_GT(clock().utc_ticks(), ManualClock::kDefaultStart);
}

TEST(Clock, AManualClocksTickCountStartsWhereToldAndWrapsLikeATickCounter) {
  ManualClock c(ManualClock::kDefaultStart, 0xFFFFFC00u);
  // The start value read as a signed 32-bit number is 0xFFFFFC00 - 2^32 = -1024. Two seconds later
  // the count has passed zero and stands at 976.
  EXPECT_EQ(c.tick_count_ms(), -1024);
  c.advance(2.0);
  EXPECT_EQ(c.tick_count_ms(), 2000 - 1024);
  EXPECT_EQ(c.utc_ticks(), ManualClock::kDefaultStart + 2000 * 10000)
      << "the date does not follow the ticks";
}

}  // namespace
}  // namespace eng
