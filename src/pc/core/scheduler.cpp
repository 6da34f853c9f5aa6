#include "pc/core/scheduler.h"

#include <algorithm>

namespace pc {

namespace {

// The heaps keep their earliest entry on top; equal times in scheduling order.
bool Later(const auto& a, const auto& b) {
  return a.key > b.key || (a.key == b.key && a.id > b.id);
}

template <typename Heap, typename Entry>
void Push(Heap& heap, Entry entry) {
  heap.push_back(entry);
  std::push_heap(heap.begin(), heap.end(), Later<Entry, Entry>);
}

}  // namespace

EventId Scheduler::Schedule(Nanos when, Action action, Nanos slack) {
  return Add(when, slack, std::move(action), false);
}

EventId Scheduler::ScheduleLazy(Nanos when, Action action) {
  return Add(when, 0, std::move(action), true);
}

EventId Scheduler::Add(Nanos when, Nanos slack, Action action, bool lazy) {
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  const EventId id = (count_++ << kSlotBits) | slot;
  slots_[slot].id = id;
  slots_[slot].action = std::move(action);
  ++live_;
  Push(all_, Entry{when, id});
  if (!lazy) {
    Push(eager_, Entry{when, id});
    Push(slackEnd_, Entry{when + slack, id});
  }
  CompactIfStale();
  return id;
}

bool Scheduler::IsPending(EventId id) const {
  const EventId slot = id & kSlotMask;
  return id != kNoEvent && slot < slots_.size() && slots_[slot].id == id;
}

void Scheduler::Free(uint32_t slot) {
  slots_[slot].id = kNoEvent;
  slots_[slot].action = nullptr;
  freeSlots_.push_back(slot);
  --live_;
}

void Scheduler::Cancel(EventId id) {
  if (!IsPending(id)) return;
  Free(static_cast<uint32_t>(id & kSlotMask));
}

const Scheduler::Entry* Scheduler::Top(Heap& heap) const {
  while (!heap.empty() && !Live(heap.front())) {
    std::pop_heap(heap.begin(), heap.end(), Later<Entry, Entry>);
    heap.pop_back();
  }
  return heap.empty() ? nullptr : &heap.front();
}

// Cancelled events leave their entries behind until their time comes, and an event that ran
// leaves its deadline entries until a wait looks at them; when stale entries outnumber the live
// ones the heaps are rebuilt without them, so a queue that keeps moving an event, or runs
// events for long without a wait, stays small.
void Scheduler::CompactIfStale() {
  const size_t largest = std::max({all_.size(), eager_.size(), slackEnd_.size()});
  if (largest <= 2 * live_ + 64) return;
  for (Heap* heap : {&all_, &eager_, &slackEnd_}) {
    std::erase_if(*heap, [this](const Entry& entry) { return !Live(entry); });
    std::make_heap(heap->begin(), heap->end(), Later<Entry, Entry>);
  }
}

std::optional<Nanos> Scheduler::NextDeadline() const {
  const Entry* top = Top(eager_);
  return top ? std::optional<Nanos>(top->key) : std::nullopt;
}

std::optional<Nanos> Scheduler::NextDeadlineWithSlack() const {
  const Entry* top = Top(slackEnd_);
  return top ? std::optional<Nanos>(top->key) : std::nullopt;
}

std::optional<Nanos> Scheduler::NextEvent() const {
  const Entry* top = Top(all_);
  return top ? std::optional<Nanos>(top->key) : std::nullopt;
}

int Scheduler::RunDue(Nanos now) {
  int ran = 0;
  for (const Entry* top; (top = Top(all_)) != nullptr && top->key <= now;) {
    const uint32_t slot = static_cast<uint32_t>(top->id & kSlotMask);
    std::pop_heap(all_.begin(), all_.end(), Later<Entry, Entry>);
    all_.pop_back();
    // The action leaves its slot before it runs: it may schedule into the slot's place.
    Action action = std::move(slots_[slot].action);
    Free(slot);
    action();
    ++ran;
  }
  if (ran > 0) CompactIfStale();
  return ran;
}

}  // namespace pc
