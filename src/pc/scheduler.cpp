#include "pc/scheduler.h"

namespace pc {

EventId Scheduler::Schedule(Nanos when, Action action, Nanos slack) {
  return Add({when, slack, false}, std::move(action));
}

EventId Scheduler::ScheduleLazy(Nanos when, Action action) {
  return Add({when, 0, true}, std::move(action));
}

EventId Scheduler::Add(Timing timing, Action action) {
  const EventId id = nextId_++;
  queue_.emplace(Key{timing.when, id}, std::move(action));
  if (!timing.lazy) {
    eager_.insert(Key{timing.when, id});
    slackEnd_.insert(Key{timing.when + timing.slack, id});
  }
  index_.emplace(id, timing);
  return id;
}

void Scheduler::Forget(EventId id, const Timing& timing) {
  eager_.erase(Key{timing.when, id});
  slackEnd_.erase(Key{timing.when + timing.slack, id});
}

void Scheduler::Cancel(EventId id) {
  auto it = index_.find(id);
  if (it == index_.end()) return;
  queue_.erase(Key{it->second.when, id});
  Forget(id, it->second);
  index_.erase(it);
}

// Moves the map and set nodes to their new keys: no node is freed or allocated.
EventId Scheduler::Reschedule(EventId id, Nanos when) {
  auto indexNode = index_.extract(id);
  if (indexNode.empty()) return kNoEvent;
  Timing& timing = indexNode.mapped();
  const EventId next = nextId_++;
  auto queued = queue_.extract(Key{timing.when, id});
  queued.key() = Key{when, next};
  queue_.insert(std::move(queued));
  if (!timing.lazy) {
    Rekey(eager_, Key{timing.when, id}, Key{when, next});
    Rekey(slackEnd_, Key{timing.when + timing.slack, id}, Key{when + timing.slack, next});
  }
  timing.when = when;
  indexNode.key() = next;
  index_.insert(std::move(indexNode));
  return next;
}

void Scheduler::Rekey(std::set<Key>& keys, const Key& from, const Key& to) {
  auto node = keys.extract(from);
  node.value() = to;
  keys.insert(std::move(node));
}

std::optional<Nanos> Scheduler::NextDeadline() const {
  if (eager_.empty()) return std::nullopt;
  return eager_.begin()->first;
}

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
