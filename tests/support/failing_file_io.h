// The real file system with the host failures a test chooses: writes that fail with an errno
// a number of times, a disk that fills up after so many bytes, a close that fails.
#pragma once

#include <algorithm>
#include <cerrno>

#include "pc/dos_host_io.h"

namespace pc {

class FailingFileIo : public PosixFileIo {
 public:
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    if (failures > 0) {
      --failures;
      return -error;
    }
    if (spaceLeft == 0) return -ENOSPC;
    // A disk that fills up takes what still fits, as write(2) does, and refuses the rest.
    if (spaceLeft > 0) count = std::min(count, static_cast<size_t>(spaceLeft));
    const ssize_t written = PosixFileIo::Write(fd, buffer, count);
    if (written > 0 && spaceLeft > 0) spaceLeft -= written;
    return written;
  }
  int Close(int fd) override {
    const int closed = PosixFileIo::Close(fd);
    return closeError ? -closeError : closed;
  }

  // The next `failures` writes fail with `error`.
  int error = EROFS;
  int failures = 0;
  // The bytes the disk still takes; -1 for no limit.
  long spaceLeft = -1;
  // A close that releases the descriptor but reports this errno (data lost on the way out).
  int closeError = 0;
};

}  // namespace pc
