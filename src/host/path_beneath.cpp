/*
 * Turns a path into an open directory descriptor and a last name without leaving the root.
 * WalkBeneath takes components from a queue and keeps a stack of open directories from the root
 * down: a name pushes one, ".." pops one, and a followed link puts its target's components at the
 * front of the queue. The outcome goes into a BeneathPlace, which owns the descriptor and closes
 * it.
 */
#include "host/path_beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <vector>

namespace host {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// Empty parts are dropped, so "/a//b/" gives a, b. Inserting at the front keeps their order:
// target "x/y" ahead of a waiting "z" gives x, y, z.
void Split(const std::string& text, std::deque<std::string>& parts, bool atFront) {
  std::vector<std::string> found;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find('/', at), text.size());
    if (end > at) found.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (atFront) {
    parts.insert(parts.begin(), found.begin(), found.end());
  } else {
    parts.insert(parts.end(), found.begin(), found.end());
  }
}

// Compares text only and leaves ".." to the walk. The '/' test keeps "/srv/cd" from passing as
// beneath "/srv/c".
bool Within(const std::string& path, const std::string& root) {
  return path == root || (path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// The descriptors from the root down to the directory the walk stands in.
class DirStack {
 public:
  ~DirStack() { Reset(0); }
  bool Open(const std::string& root) {
    const int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    fds_.push_back(fd);
    return true;
  }
  int top() const { return fds_.back(); }
  bool AtRoot() const { return fds_.size() == 1; }
  void Push(int fd) { fds_.push_back(fd); }
  void Pop() {
    ::close(fds_.back());
    fds_.pop_back();
  }
  void Reset(size_t keep) {
    while (fds_.size() > keep)
      Pop();
  }
  int Release() {
    const int fd = ::dup(top());
    return fd;
  }

 private:
  std::vector<int> fds_;
};

int ReadLink(int dir, const std::string& name, std::string& target) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlinkat(dir, name.c_str(), buffer, sizeof buffer);
  if (n < 0) return -errno;
  target.assign(buffer, static_cast<size_t>(n));
  return 0;
}

}  // namespace

BeneathPlace::~BeneathPlace() {
  if (dir_ >= 0) ::close(dir_);
}

BeneathPlace::BeneathPlace(BeneathPlace&& other) noexcept
    : dir_(other.dir_), name_(std::move(other.name_)) {
  other.dir_ = -1;
}

BeneathPlace& BeneathPlace::operator=(BeneathPlace&& other) noexcept {
  // Without this test a self-assignment would close the descriptor it is about to keep.
  if (this != &other) {
    if (dir_ >= 0) ::close(dir_);
    dir_ = other.dir_;
    name_ = std::move(other.name_);
    other.dir_ = -1;
  }
  return *this;
}

int WalkBeneath(const std::string& root, const std::string& path, bool followLast,
                BeneathPlace& place) {
  if (!Within(path, root)) return -EACCES;
  DirStack dirs;
  if (!dirs.Open(root)) return -errno;
  // The root's canonical path, which only an absolute link needs: found when one is met.
  std::string rootReal;
  std::deque<std::string> todo;
  Split(path.substr(root.size()), todo, false);
  // Remains "." when the walk ends on the root, a "." or a "..": "/a/.." below the root yields the
  // root itself.
  std::string last = ".";
  int links = 0;
  while (!todo.empty()) {
    const std::string name = todo.front();
    todo.pop_front();
    const bool isLast = todo.empty();
    last = ".";
    if (name == ".") continue;
    if (name == "..") {
      if (dirs.AtRoot()) return -EACCES;
      dirs.Pop();
      continue;
    }
    struct stat info {};
    const bool found = ::fstatat(dirs.top(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    // A missing last component is no error, so that the caller can create it; a missing directory
    // on the way is one.
    if (!found && (errno != ENOENT || !isLast)) return -errno;
    if (found && S_ISLNK(info.st_mode) && (!isLast || followLast)) {
      // Ends link cycles: 40 links are followed, the 41st gives -ELOOP.
      if (++links > kMaxLinks) return -ELOOP;
      std::string target;
      if (const int error = ReadLink(dirs.top(), name, target); error < 0) return error;
      if (!target.empty() && target[0] == '/') {
        // An absolute link counts only when it names a place beneath the root's real path.
        if (rootReal.empty()) {
          char canonical[PATH_MAX];
          if (!::realpath(root.c_str(), canonical)) return -errno;
          rootReal = canonical;
        }
        if (!Within(target, rootReal)) return -EACCES;
        // An absolute target starts again from the root's descriptor: with the real root
        // "/data/c", "/data/c/x" leaves "/x" to walk. A relative one goes on from the current
        // directory.
        dirs.Reset(1);
        target = target.substr(rootReal.size());
      }
      Split(target, todo, true);
      continue;
    }
    if (isLast) {
      last = name;
      break;
    }
    // Should a link replace the directory after fstatat, O_NOFOLLOW makes this open fail.
    const int fd =
        ::openat(dirs.top(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -errno;
    dirs.Push(fd);
  }
  const int fd = dirs.Release();
  if (fd < 0) return -errno;
  // Closes what `place` held before; a failed walk leaves it untouched.
  place = BeneathPlace{};
  place.dir_ = fd;
  place.name_ = last;
  return 0;
}

}  // namespace host
