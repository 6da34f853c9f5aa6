/*
 * Carries out the host file operations with the POSIX calls of the same purpose. A failure comes
 * back as the negative errno value, so callers can compare a result with -EACCES and the like.
 */
#include "pc/dos_host_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace pc {

namespace {

// The value is cut to int, which suits calls that return a descriptor or 0; Read, Write and Seek
// keep their wider types and do the same by hand.
int Result(long value) {
  return value < 0 ? -errno : static_cast<int>(value);
}

}  // namespace

int PosixFileIo::Open(const std::string& path, int flags, mode_t mode) {
  // O_CLOEXEC keeps the descriptor from passing to a program started with exec.
  return Result(::open(path.c_str(), flags | O_CLOEXEC, mode));
}

ssize_t PosixFileIo::Read(int fd, void* buffer, size_t count) {
  ssize_t n;
  // A signal that arrives before any data was read gives EINTR, and the call is repeated. A short
  // count is returned as it is.
  do
    n = ::read(fd, buffer, count);
  while (n < 0 && errno == EINTR);
  return n < 0 ? -errno : n;
}

ssize_t PosixFileIo::Write(int fd, const void* buffer, size_t count) {
  ssize_t n;
  do
    n = ::write(fd, buffer, count);
  while (n < 0 && errno == EINTR);
  return n < 0 ? -errno : n;
}

int PosixFileIo::Close(int fd) {
  // Not repeated on EINTR: Linux has released the descriptor by then, and its number may already
  // belong to another file.
  return Result(::close(fd));
}

off_t PosixFileIo::Seek(int fd, off_t offset, int whence) {
  const off_t at = ::lseek(fd, offset, whence);
  return at < 0 ? -errno : at;
}

int PosixFileIo::Truncate(int fd, off_t length) {
  return Result(::ftruncate(fd, length));
}
int PosixFileIo::Unlink(const std::string& path) {
  return Result(::unlink(path.c_str()));
}
int PosixFileIo::Rename(const std::string& from, const std::string& to) {
  return Result(::rename(from.c_str(), to.c_str()));
}
int PosixFileIo::MakeDir(const std::string& path) {
  return Result(::mkdir(path.c_str(), 0777));
}
int PosixFileIo::RemoveDir(const std::string& path) {
  return Result(::rmdir(path.c_str()));
}
int PosixFileIo::Stat(const std::string& path, struct stat& info) {
  return Result(::stat(path.c_str(), &info));
}
int PosixFileIo::Lstat(const std::string& path, struct stat& info) {
  return Result(::lstat(path.c_str(), &info));
}
int PosixFileIo::Chmod(const std::string& path, mode_t mode) {
  return Result(::chmod(path.c_str(), mode));
}

int PosixFileIo::Access(const std::string& path, int mode) {
  return Result(::access(path.c_str(), mode));
}

int PosixFileIo::ListDir(const std::string& path, std::vector<std::string>& names) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return -errno;
  // Cleared once the directory is open, so a failed open leaves the caller's list as it was.
  names.clear();
  while (const dirent* entry = ::readdir(dir)) {
    // Copied, because the next readdir may overwrite the entry.
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return 0;
}

int PosixFileIo::RealPath(const std::string& path, std::string& resolved) {
  char buffer[PATH_MAX];
  if (!::realpath(path.c_str(), buffer)) return -errno;
  resolved = buffer;
  return 0;
}

}  // namespace pc
