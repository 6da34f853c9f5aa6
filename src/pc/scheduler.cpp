#include "pc/scheduler.h"

namespace pc {

EventId Scheduler::Schedule(Nanos when, Action action) {
  const EventId id = nextId_++;
  queue_.emplace(Key{when, id}, std::move(action));
  index_.emplace(id, when);
  return id;
}

void Scheduler::Cancel(EventId id) {
  auto it = index_.find(id);
  if (it == index_.end()) return;
  queue_.erase(Key{it->second, id});
  index_.erase(it);
}

std::optional<Nanos> Scheduler::NextDeadline() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.begin()->first.first;
}

int Scheduler::RunDue(Nanos now) {
  int ran = 0;
  while (!queue_.empty() && queue_.begin()->first.first <= now) {
    auto node = queue_.extract(queue_.begin());
    index_.erase(node.key().second);
    node.mapped()();
    ++ran;
  }
  return ran;
}

}  // namespace pc
