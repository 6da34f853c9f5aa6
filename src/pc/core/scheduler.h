// Timed events of one machine, run in time order and, at equal times, in the order they were
// scheduled. Devices (PIT, UART, board, scripted input) schedule; the machine runs what is due.
// A lazy event runs in its place among the others but never sets a wake-up on its own: the
// timer's periods are lazy, so a tick that changes nothing visible does not wake the host.
// An event with slack runs at its own time too, but a machine waiting on the real clock may
// wake for it up to the slack later, so it shares the wake-up of what comes meanwhile.
// Scheduling, cancelling and running allocate nothing once the queue has grown to the most
// events it has held: the events live in reused slots, ordered by binary heaps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pc/core/time.h"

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
  bool IsPending(EventId id) const;

  // The earliest event that is not lazy: the time a waiting machine must wake.
  std::optional<Nanos> NextDeadline() const;
  // The same with each event's slack added: the latest a wait on the real clock may end.
  std::optional<Nanos> NextDeadlineWithSlack() const;
  // The earliest event of any kind.
  std::optional<Nanos> NextEvent() const;
  // Runs every event due at or before `now`, including those that due events schedule for a
  // time not after `now`. Returns the number of events run.
  int RunDue(Nanos now);
  bool Empty() const { return live_ == 0; }

 private:
  // An id holds its event's slot in its low bits and a count above them, so ids grow in
  // scheduling order and the id of an event that ran or was cancelled names no slot.
  static constexpr int kSlotBits = 24;
  static constexpr EventId kSlotMask = (EventId{1} << kSlotBits) - 1;
  struct Slot {
    EventId id = kNoEvent;
    Action action;
  };
  // A heap entry: the time it is ordered by and its event. An entry whose event is gone is
  // stale: it is dropped when it comes to the top, or when the heaps are compacted.
  struct Entry {
    Nanos key;
    EventId id;
  };
  using Heap = std::vector<Entry>;

  EventId Add(Nanos when, Nanos slack, Action action, bool lazy);
  bool Live(const Entry& entry) const { return slots_[entry.id & kSlotMask].id == entry.id; }
  void Free(uint32_t slot);
  // The top of `heap`, stale entries above it dropped; nullptr when it is empty.
  const Entry* Top(Heap& heap) const;
  void CompactIfStale();

  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  mutable Heap all_;       // every event by its time
  mutable Heap eager_;     // the events that are not lazy, by their time
  mutable Heap slackEnd_;  // the same by their time plus their slack
  size_t live_ = 0;
  EventId count_ = 1;
};

}  // namespace pc
