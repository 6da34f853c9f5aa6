/*
 * Runs actions in order of time, and in order of scheduling where times are equal. queue_ and
 * index_ hold every pending event; eager_ and slackEnd_ hold only those that may wake a waiter, so
 * lazy events run without setting a deadline.
 */
#include "pc/scheduler.h"

namespace pc {

EventId Scheduler::Schedule(Nanos when, Action action, Nanos slack) {
  return Add({when, slack}, std::move(action), false);
}

EventId Scheduler::ScheduleLazy(Nanos when, Action action) {
  return Add({when, 0}, std::move(action), true);
}

EventId Scheduler::Add(Timing timing, Action action, bool lazy) {
  const EventId id = nextId_++;
  queue_.emplace(Key{timing.when, id}, std::move(action));
  if (!lazy) {
    eager_.insert(Key{timing.when, id});
    slackEnd_.insert(Key{timing.when + timing.slack, id});
  }
  index_.emplace(id, timing);
  return id;
}

void Scheduler::Forget(EventId id, const Timing& timing) {
  // For a lazy event both erases find nothing.
  eager_.erase(Key{timing.when, id});
  slackEnd_.erase(Key{timing.when + timing.slack, id});
}

void Scheduler::Cancel(EventId id) {
  auto it = index_.find(id);
  // An event that has run or been cancelled is no longer indexed.
  if (it == index_.end()) return;
  queue_.erase(Key{it->second.when, id});
  Forget(id, it->second);
  index_.erase(it);
}

std::optional<Nanos> Scheduler::NextDeadline() const {
  if (eager_.empty()) return std::nullopt;
  return eager_.begin()->first;
}

// Events at 100 with slack 50 and at 120 with none give 120, when both are due.
std::optional<Nanos> Scheduler::NextDeadlineWithSlack() const {
  if (slackEnd_.empty()) return std::nullopt;
  return slackEnd_.begin()->first;
}

std::optional<Nanos> Scheduler::NextEvent() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.begin()->first.first;
}

int Scheduler::RunDue(Nanos now) {
  int ran = 0;
  while (!queue_.empty() && queue_.begin()->first.first <= now) {
    // The event leaves every container before its action runs, so the action may schedule or
    // cancel freely.
    auto node = queue_.extract(queue_.begin());
    const EventId id = node.key().second;
    auto it = index_.find(id);
    Forget(id, it->second);
    index_.erase(it);
    node.mapped()();
    ++ran;
  }
  return ran;
}

}  // namespace pc
