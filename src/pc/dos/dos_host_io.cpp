/*
 * Carries out the host calls on POSIX and turns each failure into a negative errno. Calls that
 * open or change a name first have WalkBeneath turn root and path into a directory descriptor and
 * a last name, then act on that pair through the *at functions. Stat, Lstat, Access, ListDir and
 * RealPath take a plain path and check no root. A descriptor from Open belongs to the caller until
 * Close.
 */
#include "pc/dos/dos_host_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "pc/dos/dos_host_beneath.h"

namespace pc {

namespace {

bool PlainFile(const struct stat& info) {
  return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
}

// Reads errno, so nothing may run between the failed call and this. Success is narrowed to int,
// which suits calls that return 0.
int Result(long value) {
  return value < 0 ? -errno : static_cast<int>(value);
}

}  // namespace

// Only files and directories: opening a FIFO, a socket or a device could wait for ever for
// its other end, or do something to the device. The open itself does not wait, in case one
// took the name's place after the look.
int PosixFileIo::Open(const std::string& root, const std::string& path, int flags, mode_t mode) {
  BeneathPlace place;
  if (const int error = WalkBeneath(root, path, true, place); error < 0) return error;
  struct stat info {};
  // A failed look is no error yet: the name may be about to be created, and openat reports
  // anything else.
  if (::fstatat(place.dir(), place.name().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      !PlainFile(info))
    return -EACCES;
  const int fd = ::openat(place.dir(), place.name().c_str(),
                          flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
  // A FIFO without a reader, opened for writing without waiting, gives ENXIO; it gets the same
  // refusal as other special files.
  if (fd < 0) return errno == ENXIO ? -EACCES : -errno;
  // Checks the object really opened, then clears O_NONBLOCK so that later reads and writes wait as
  // usual.
  if (::fstat(fd, &info) < 0 || !PlainFile(info) || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return -EACCES;
  }
  return fd;
}

ssize_t PosixFileIo::Read(int fd, void* buffer, size_t count) {
  ssize_t n;
  do
    n = ::read(fd, buffer, count);
  while (n < 0 && errno == EINTR);
  return n < 0 ? -errno : n;
}

// May return less than count, for instance when the disk fills up.
ssize_t PosixFileIo::Write(int fd, const void* buffer, size_t count) {
  ssize_t n;
  do
    n = ::write(fd, buffer, count);
  while (n < 0 && errno == EINTR);
  return n < 0 ? -errno : n;
}

// Not repeated on EINTR: Linux has already released the number, and a second close could hit a
// newer descriptor.
int PosixFileIo::Close(int fd) {
  return Result(::close(fd));
}

// Avoids Result, whose int would cut offsets of 2 GB and more.
off_t PosixFileIo::Seek(int fd, off_t offset, int whence) {
  const off_t at = ::lseek(fd, offset, whence);
  return at < 0 ? -errno : at;
}

int PosixFileIo::Truncate(int fd, off_t length) {
  return Result(::ftruncate(fd, length));
}
int PosixFileIo::Unlink(const std::string& root, const std::string& path) {
  BeneathPlace place;
  if (const int error = WalkBeneath(root, path, false, place); error < 0) return error;
  return Result(::unlinkat(place.dir(), place.name().c_str(), 0));
}
int PosixFileIo::Rename(const std::string& root, const std::string& from, const std::string& to) {
  BeneathPlace source, target;
  if (const int error = WalkBeneath(root, from, false, source); error < 0) return error;
  // Both places are found before anything changes. An existing target file is replaced.
  if (const int error = WalkBeneath(root, to, false, target); error < 0) return error;
  return Result(
      ::renameat(source.dir(), source.name().c_str(), target.dir(), target.name().c_str()));
}
int PosixFileIo::MakeDir(const std::string& root, const std::string& path) {
  BeneathPlace place;
  if (const int error = WalkBeneath(root, path, false, place); error < 0) return error;
  return Result(::mkdirat(place.dir(), place.name().c_str(), 0777));
}
int PosixFileIo::RemoveDir(const std::string& root, const std::string& path) {
  BeneathPlace place;
  if (const int error = WalkBeneath(root, path, false, place); error < 0) return error;
  return Result(::unlinkat(place.dir(), place.name().c_str(), AT_REMOVEDIR));
}
int PosixFileIo::Stat(const std::string& path, struct stat& info) {
  return Result(::stat(path.c_str(), &info));
}
int PosixFileIo::Lstat(const std::string& path, struct stat& info) {
  return Result(::lstat(path.c_str(), &info));
}
int PosixFileIo::Chmod(const std::string& root, const std::string& path, mode_t mode) {
  BeneathPlace place;
  if (const int error = WalkBeneath(root, path, true, place); error < 0) return error;
  // Through a descriptor of the object itself: a link put in its place is not followed.
  const int fd = ::openat(place.dir(), place.name().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -errno;
  // fchmod refuses an O_PATH descriptor, so the mode is set through its /proc entry.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // Taken before close can overwrite errno.
  const int result = Result(::chmod(self.c_str(), mode));
  ::close(fd);
  return result;
}

int PosixFileIo::Beneath(const std::string& root, const std::string& path) {
  BeneathPlace place;
  return WalkBeneath(root, path, true, place);
}

int PosixFileIo::Access(const std::string& path, int mode) {
  return Result(::access(path.c_str(), mode));
}

int PosixFileIo::ListDir(const std::string& path, std::vector<std::string>& names) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return -errno;
  // Cleared only once the directory is open, so a failed opendir leaves the caller's list alone.
  names.clear();
  while (const dirent* entry = ::readdir(dir)) {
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
