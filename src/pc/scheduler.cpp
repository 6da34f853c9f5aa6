#include "pc/scheduler.h"

namespace pc {

EventId Scheduler::Schedule(Nanos when, Action action) {
  return Add(when, std::move(action), false);
}

EventId Scheduler::ScheduleLazy(Nanos when, Action action) {
  return Add(when, std::move(action), true);
}

EventId Scheduler::Add(Nanos when, Action action, bool lazy) {
  const EventId id = nextId_++;
  queue_.emplace(Key{when, id}, std::move(action));
  if (!lazy) eager_.insert(Key{when, id});
  index_.emplace(id, when);
  return id;
}

void Scheduler::Cancel(EventId id) {
  auto it = index_.find(id);
  if (it == index_.end()) return;
  queue_.erase(Key{it->second, id});
  eager_.erase(Key{it->second, id});
  index_.erase(it);
}

std::optional<Nanos> Scheduler::NextDeadline() const {
  if (eager_.empty()) return std::nullopt;
  return eager_.begin()->first;
}

std::optional<Nanos> Scheduler::NextEvent() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.begin()->first.first;
}

int Scheduler::RunDue(Nanos now) {
  int ran = 0;
  while (!queue_.empty() && queue_.begin()->first.first <= now) {
    auto node = queue_.extract(queue_.begin());
    index_.erase(node.key().second);
    eager_.erase(node.key());
    node.mapped()();
    ++ran;
  }
  return ran;
}

}  // namespace pc
