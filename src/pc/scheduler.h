// Timed events of one machine, run in time order and, at equal times, in the order they were
// scheduled. Devices (PIT, UART, board, scripted input) schedule; the machine runs what is due.
// A lazy event runs in its place among the others but never sets a wake-up on its own: the
// timer's periods are lazy, so a tick that changes nothing visible does not wake the host.
// An event with slack runs at its own time too, but a machine waiting on the real clock may
// wake for it up to the slack later, so it shares the wake-up of what comes meanwhile.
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

  EventId Schedule(Nanos when, Action action, Nanos slack = 0);
  EventId ScheduleLazy(Nanos when, Action action);
  // Cancelling an event that already ran or was cancelled does nothing.
  void Cancel(EventId id);
  bool IsPending(EventId id) const { return index_.count(id) != 0; }

  // The earliest event that is not lazy: the time a waiting machine must wake.
  std::optional<Nanos> NextDeadline() const;
  // The same with each event's slack added: the latest a wait on the real clock may end.
  std::optional<Nanos> NextDeadlineWithSlack() const;
  // The earliest event of any kind.
  std::optional<Nanos> NextEvent() const;
  // Runs every event due at or before `now`, including those that due events schedule for a
  // time not after `now`. Returns the number of events run.
  int RunDue(Nanos now);
  bool Empty() const { return queue_.empty(); }

 private:
  using Key = std::pair<Nanos, EventId>;  // ids grow, so they break ties in scheduling order
  struct Timing {
    Nanos when;
    Nanos slack;
  };
  EventId Add(Timing timing, Action action, bool lazy);
  void Forget(EventId id, const Timing& timing);

  std::map<Key, Action> queue_;
  std::set<Key> eager_;     // the keys of the events that are not lazy
  std::set<Key> slackEnd_;  // the same events keyed by their time plus their slack
  std::map<EventId, Timing> index_;
  EventId nextId_ = 1;
};

}  // namespace pc
