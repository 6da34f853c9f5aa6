#include "host/dir_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                             IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// More than the DOS services keep listings of; a program walking many directories lets the
// oldest go together.
constexpr size_t kWatchesKept = 128;

}  // namespace

DirWatch::~DirWatch() {
  if (fd_ >= 0) close(fd_);
}

DirWatch& DirWatch::operator=(DirWatch&& other) noexcept {
  if (this == &other) return *this;
  if (fd_ >= 0) close(fd_);
  fd_ = std::exchange(other.fd_, -1);
  unavailable_ = other.unavailable_;
  sequence_ = other.sequence_;
  watches_ = std::move(other.watches_);
  counts_ = std::move(other.counts_);
  return *this;
}

uint64_t DirWatch::Changes(const std::string& dir, bool (*watchable)(const std::string& dir)) {
  if (unavailable_) return 0;
  if (fd_ < 0) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
      unavailable_ = true;
      return 0;
    }
  }
  Drain();
  auto found = watches_.find(dir);
  if (found == watches_.end()) {
    if (!watchable(dir)) return 0;
    if (watches_.size() >= kWatchesKept) Forget();
    const int watch = inotify_add_watch(fd_, dir.c_str(), kEvents);
    if (watch < 0) return 0;
    found = watches_.emplace(dir, watch).first;
    // Another name for a directory already watched shares its descriptor and its number.
    counts_.try_emplace(watch, ++sequence_);
  }
  return counts_[found->second];
}

void DirWatch::Drain() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) return Forget();
      const auto count = counts_.find(event->wd);
      if (count == counts_.end()) continue;
      count->second = ++sequence_;
      // A directory moved or removed is watched no more under its old name: one made there
      // next is another directory, with a watch of its own.
      if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) Unwatch(event->wd);
    }
  }
}

void DirWatch::Unwatch(int watch) {
  std::erase_if(watches_, [watch](const auto& entry) { return entry.second == watch; });
  counts_.erase(watch);
  inotify_rm_watch(fd_, watch);  // already gone where the kernel dropped it
}

void DirWatch::Forget() {
  close(fd_);
  watches_.clear();
  counts_.clear();
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) unavailable_ = true;
}

}  // namespace host
