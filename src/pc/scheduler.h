// Timed events of one machine, run in time order and, at equal times, in the order they were
// scheduled. Devices (PIT, UART, board, scripted input) schedule; the machine runs what is due.
// A lazy event runs in its place among the others but never sets a wake-up on its own: the
// timer's periods are lazy, so a tick that changes nothing visible does not wake the host.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "pc/time.h"

namespace pc {

using EventId = uint64_t;
constexpr EventId kNoEvent = 0;

class Scheduler {
 public:
  using Action = std::function<void()>;

  EventId Schedule(Nanos when, Action action);
  EventId ScheduleLazy(Nanos when, Action action);
  // Cancelling an event that already ran or was cancelled does nothing.
  void Cancel(EventId id);
  bool IsPending(EventId id) const { return index_.count(id) != 0; }

  // The earliest event that is not lazy: the time a waiting machine must wake.
  std::optional<Nanos> NextDeadline() const;
  // The earliest event of any kind.
  std::optional<Nanos> NextEvent() const;
  // Runs every event due at or before `now`, including those that due events schedule for a
  // time not after `now`. Returns the number of events run.
  int RunDue(Nanos now);
  bool Empty() const { return queue_.empty(); }

 private:
  using Key = std::pair<Nanos, EventId>;  // ids grow, so they break ties in scheduling order
  EventId Add(Nanos when, Action action, bool lazy);

  std::map<Key, Action> queue_;
  std::set<Key> eager_;  // the keys of the events that are not lazy
  std::map<EventId, Nanos> index_;
  EventId nextId_ = 1;
};

}  // namespace pc
