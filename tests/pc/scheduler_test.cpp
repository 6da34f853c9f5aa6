#include "pc/core/scheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

TEST(Scheduler, RunsInTimeOrderThenInSchedulingOrder) {
  Scheduler s;
  std::vector<int> order;
  s.Schedule(20, [&] { order.push_back(3); });
  s.Schedule(10, [&] { order.push_back(1); });
  s.Schedule(10, [&] { order.push_back(2); });
  EXPECT_EQ(s.NextDeadline(), 10);
  EXPECT_EQ(s.RunDue(15), 2);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  s.RunDue(20);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(s.Empty());
}

TEST(Scheduler, CancelledEventsDoNotRunAndEventsScheduledWhileRunningDo) {
  Scheduler s;
  std::vector<int> order;
  const EventId dropped = s.Schedule(5, [&] { order.push_back(99); });
  s.Schedule(5, [&] {
    order.push_back(1);
    s.Schedule(5, [&] { order.push_back(2); });  // due now: runs in the same pass
    s.Schedule(6, [&] { order.push_back(3); });  // not yet
  });
  s.Cancel(dropped);
  s.Cancel(dropped);
  s.RunDue(5);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(s.NextDeadline(), 6);
}

TEST(Scheduler, LazyEventsRunInOrderButSetNoDeadline) {
  Scheduler s;
  std::vector<int> order;
  s.ScheduleLazy(5, [&] { order.push_back(1); });
  EXPECT_EQ(s.NextDeadline(), std::nullopt);
  EXPECT_EQ(s.NextEvent(), 5);
  s.Schedule(9, [&] { order.push_back(3); });
  const EventId cancelled = s.ScheduleLazy(7, [&] { order.push_back(99); });
  s.ScheduleLazy(8, [&] { order.push_back(2); });
  s.Cancel(cancelled);
  EXPECT_EQ(s.NextDeadline(), 9);
  s.RunDue(9);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s.NextEvent(), std::nullopt);
}

TEST(Scheduler, SlackMovesOnlyTheLatestWakeAndCancellingForgetsIt) {
  Scheduler s;
  std::vector<int> order;
  s.Schedule(
      10, [&] { order.push_back(1); }, 100);
  const EventId cancelled = s.Schedule(
      12, [&] { order.push_back(99); }, 1);
  EXPECT_EQ(s.NextDeadline(), 10);
  EXPECT_EQ(s.NextDeadlineWithSlack(), 13);
  s.Cancel(cancelled);
  EXPECT_EQ(s.NextDeadlineWithSlack(), 110);
  s.Schedule(50, [&] { order.push_back(2); });
  EXPECT_EQ(s.NextDeadlineWithSlack(), 50);
  // Woken late, both run in their own order.
  s.RunDue(120);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(s.NextDeadline(), std::nullopt);
  EXPECT_EQ(s.NextDeadlineWithSlack(), std::nullopt);
}

// An event that ran or was cancelled gives its place to the next one: its id must name that
// one neither for IsPending nor for Cancel, and an event moved again and again (a time-out
// pushed back by every byte) must leave the others in their order.
TEST(Scheduler, AnOldIdNamesNoNewEventAndMovedEventsKeepTheOrder) {
  Scheduler s;
  std::vector<int> order;
  const EventId first = s.Schedule(10, [&] { order.push_back(1); });
  s.Cancel(first);
  const EventId second = s.Schedule(10, [&] { order.push_back(2); });
  EXPECT_FALSE(s.IsPending(first));
  s.Cancel(first);
  EXPECT_TRUE(s.IsPending(second));
  s.Schedule(30, [&] { order.push_back(4); });
  EventId moved = s.Schedule(20, [&] { order.push_back(3); });
  for (int i = 0; i < 1000; ++i) {
    s.Cancel(moved);
    moved = s.Schedule(20 + i % 5, [&] { order.push_back(3); });
  }
  EXPECT_EQ(s.NextDeadline(), 10);
  EXPECT_EQ(s.RunDue(100), 3);
  EXPECT_EQ(order, (std::vector<int>{2, 3, 4}));
  EXPECT_FALSE(s.IsPending(second));
  EXPECT_TRUE(s.Empty());
}

}  // namespace
}  // namespace pc
