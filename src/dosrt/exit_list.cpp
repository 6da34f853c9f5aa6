#include "dosrt/exit_list.h"

#include <algorithm>

namespace dosrt {

int ExitList::Register(std::function<void()> function) {
  if (entries_.size() >= kCapacity) return -1;
  const int id = nextId_++;
  entries_.emplace_back(id, std::move(function));
  return id;
}

void ExitList::Remove(int id) {
  std::erase_if(entries_, [id](const auto& entry) { return entry.first == id; });
}

void ExitList::Run() {
  // A function may register or remove others; take each off before calling it.
  while (!entries_.empty()) {
    std::function<void()> function = std::move(entries_.back().second);
    entries_.pop_back();
    function();
  }
}

}  // namespace dosrt
