// Which host directories had a name added, removed or renamed since a caller last asked, told
// by the kernel (inotify) the moment the change is made: a directory listing kept from an
// earlier call stays good while its count has not moved, however recent the last change.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace host {

class DirWatch {
 public:
  DirWatch() = default;
  ~DirWatch();
  DirWatch(DirWatch&& other) noexcept { *this = std::move(other); }
  DirWatch& operator=(DirWatch&& other) noexcept;

  // A number that moves at every change of `dir`'s names or of its own status after the
  // first call for it; 0 where the directory cannot be watched or `watchable` (asked once, at
  // the first call) says not to.
  uint64_t Changes(const std::string& dir, bool (*watchable)(const std::string& dir));

 private:
  void Drain();
  void Unwatch(int watch);
  // Every watch let go: an event queue that overflowed has lost which directories changed.
  void Forget();

  int fd_ = -1;
  bool unavailable_ = false;
  uint64_t sequence_ = 0;
  std::unordered_map<std::string, int> watches_;  // directory -> watch descriptor
  std::unordered_map<int, uint64_t> counts_;      // watch descriptor -> its number now
};

}  // namespace host
