#include "host/child_groups.h"

#include <signal.h>

#include <array>
#include <atomic>

namespace host {

namespace {

// Lock-free, so that a signal handler may read it at any moment.
std::array<std::atomic<pid_t>, 8> groups{};

}  // namespace

void AddChildGroup(pid_t group) {
  for (std::atomic<pid_t>& slot : groups) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, group)) return;
  }
}

void RemoveChildGroup(pid_t group) {
  for (std::atomic<pid_t>& slot : groups) {
    pid_t listed = group;
    if (slot.compare_exchange_strong(listed, 0)) return;
  }
}

void EndChildGroups() {
  for (std::atomic<pid_t>& slot : groups) {
    const pid_t group = slot.load();
    if (group > 0) kill(-group, SIGTERM);
  }
}

}  // namespace host
