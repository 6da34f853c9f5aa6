// The run-time's list of functions called at program exit (atexit): at most 32, run last
// registered first, each once. A program's context owns one; its main runs it as the program
// ends, before the objects the functions refer to go away.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace dosrt {

class ExitList {
 public:
  static constexpr size_t kCapacity = 32;

  // An id for Remove, or -1 when the list is full (the registration is refused).
  int Register(std::function<void()> function);
  // Takes a function off the list; an unknown id is ignored.
  void Remove(int id);
  // Runs and removes every function, the last registered first.
  void Run();
  size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<int, std::function<void()>>> entries_;
  int nextId_ = 0;
};

}  // namespace dosrt
