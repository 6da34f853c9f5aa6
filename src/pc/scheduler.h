// Timed events of one machine, run in time order and, at equal times, in the order they were
// scheduled. Devices (PIT, UART, board, scripted input) schedule; the machine runs what is due.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "pc/time.h"

namespace pc {

using EventId = uint64_t;
constexpr EventId kNoEvent = 0;

class Scheduler {
 public:
  using Action = std::function<void()>;

  EventId Schedule(Nanos when, Action action);
  // Cancelling an event that already ran or was cancelled does nothing.
  void Cancel(EventId id);
  bool IsPending(EventId id) const { return index_.count(id) != 0; }

  std::optional<Nanos> NextDeadline() const;
  // Runs every event due at or before `now`, including those that due events schedule for a
  // time not after `now`. Returns the number of events run.
  int RunDue(Nanos now);
  bool Empty() const { return queue_.empty(); }

 private:
  using Key = std::pair<Nanos, EventId>;  // ids grow, so they break ties in scheduling order
  std::map<Key, Action> queue_;
  std::map<EventId, Nanos> index_;
  EventId nextId_ = 1;
};

}  // namespace pc
