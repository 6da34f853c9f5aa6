// The real file system with the host failures a test chooses: writes that fail with an errno
// a number of times, a disk that fills up after so many bytes, a close that fails, and
// directories the user may not read or search (tests may run as root, who passes every
// permission check).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "host/posix_file_io.h"

namespace pc {

class FailingFileIo : public host::PosixFileIo {
 public:
  long Write(int fd, const void* buffer, size_t count) override {
    if (failures > 0) {
      --failures;
      return -error;
    }
    if (spaceLeft == 0) return -ENOSPC;
    // A disk that fills up takes what still fits, as write(2) does, and refuses the rest.
    if (spaceLeft > 0) count = std::min(count, static_cast<size_t>(spaceLeft));
    const long written = PosixFileIo::Write(fd, buffer, count);
    if (written > 0 && spaceLeft > 0) spaceLeft -= written;
    return written;
  }
  int Close(int fd) override {
    const int closed = PosixFileIo::Close(fd);
    return closeError ? -closeError : closed;
  }
  // Listing an unreadable directory fails; looking at, opening or entering what lies in an
  // unsearchable one fails, and so does entering it.
  int ListDir(const std::string& path, std::vector<std::string>& names) override {
    if (Named(path, unreadable)) return -EACCES;
    return PosixFileIo::ListDir(path, names);
  }
  int Lstat(const std::string& path, HostFileInfo& info) override {
    if (Named(Parent(path), unsearchable)) return -EACCES;
    return PosixFileIo::Lstat(path, info);
  }
  int Stat(const std::string& path, HostFileInfo& info) override {
    if (Named(Parent(path), unsearchable)) return -EACCES;
    return PosixFileIo::Stat(path, info);
  }
  int Open(const std::string& root, const std::string& path, int flags,
           uint32_t permissions) override {
    if (Named(Parent(path), unsearchable)) return -EACCES;
    return PosixFileIo::Open(root, path, flags, permissions);
  }
  // The permissions above change without the file system's telling: a listing is kept only
  // as long as the time stamps say, as on a host whose changes the kernel does not report.
  uint64_t DirChanges(const std::string&) override { return 0; }
  int Access(const std::string& path, int mode) override {
    if ((mode & kMaySearch) && Named(path, unsearchable)) return -EACCES;
    if ((mode & kMayRead) && Named(path, unreadable)) return -EACCES;
    return PosixFileIo::Access(path, mode);
  }

  // The next `failures` writes fail with `error`.
  int error = EROFS;
  int failures = 0;
  // The bytes the disk still takes; -1 for no limit.
  long spaceLeft = -1;
  // A close that releases the descriptor but reports this errno (data lost on the way out).
  int closeError = 0;
  // Host directory names (the last part of the path) without read, or search, permission.
  std::vector<std::string> unreadable;
  std::vector<std::string> unsearchable;

 private:
  static std::string Parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
  static bool Named(const std::string& path, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (path.size() > name.size() && path.ends_with("/" + name)) return true;
    }
    return false;
  }
};

}  // namespace pc
