#include "host/posix_file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>

#include "host/path_beneath.h"

namespace host {

namespace {

bool PlainFile(const struct stat& info) {
  return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
}

int Result(long value) {
  return value < 0 ? -errno : static_cast<int>(value);
}

int OpenFlags(int flags) {
  const bool read = flags & pc::kOpenRead, write = flags & pc::kOpenWrite;
  int open = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  if (flags & pc::kOpenCreate) open |= O_CREAT;
  if (flags & pc::kOpenTruncate) open |= O_TRUNC;
  return open;
}

int AccessMode(int mode) {
  return (mode & pc::kMayRead ? R_OK : 0) | (mode & pc::kMayWrite ? W_OK : 0) |
         (mode & pc::kMaySearch ? X_OK : 0);
}

pc::HostFileInfo InfoOf(const struct stat& st) {
  pc::HostFileInfo info;
  info.type = S_ISREG(st.st_mode)   ? pc::HostFileInfo::Type::File
              : S_ISDIR(st.st_mode) ? pc::HostFileInfo::Type::Directory
              : S_ISLNK(st.st_mode) ? pc::HostFileInfo::Type::Link
                                    : pc::HostFileInfo::Type::Other;
  info.permissions = st.st_mode & 07777;
  info.size = st.st_size;
  info.modified = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  info.changed = {st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  info.device = st.st_dev;
  info.inode = st.st_ino;
  return info;
}

int StatResult(int result, const struct stat& st, pc::HostFileInfo& info) {
  if (result < 0) return -errno;
  info = InfoOf(st);
  return result;
}

// The local Linux file systems: each stamps a change with the kernel's clock at its full
// resolution, which moves at least every scheduler tick (10 ms at the slowest, HZ=100); two
// ticks cover the stamp lagging the clock a listing is timed by, another gives some margin.
constexpr int64_t kKernelClockStamp = 30'000'000;
constexpr long kLocalFileSystems[] = {EXT4_SUPER_MAGIC,  TMPFS_MAGIC,      XFS_SUPER_MAGIC,
                                      BTRFS_SUPER_MAGIC, F2FS_SUPER_MAGIC, OVERLAYFS_SUPER_MAGIC};

bool LocalFileSystem(const std::string& dir) {
  struct statfs info {};
  if (::statfs(dir.c_str(), &info) != 0) return false;
  return std::find(std::begin(kLocalFileSystems), std::end(kLocalFileSystems), info.f_type) !=
         std::end(kLocalFileSystems);
}

}  // namespace

// Only files and directories: opening a FIFO, a socket or a device could wait for ever for
// its other end, or do something to the device. The open itself does not wait, in case one
// took the name's place after the look.
int PosixFileIo::Open(const std::string& root, const std::string& path, int flags,
                      uint32_t permissions) {
  const int open = OpenFlags(flags);
  BeneathPlace place;
  if (const int error = WalkBeneath(root, path, true, place); error < 0) return error;
  struct stat info {};
  if (::fstatat(place.dir(), place.name().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      !PlainFile(info))
    return -EACCES;
  const int fd = ::openat(place.dir(), place.name().c_str(),
                          open | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, permissions);
  if (fd < 0) return errno == ENXIO ? -EACCES : -errno;
  if (::fstat(fd, &info) < 0 || !PlainFile(info) || ::fcntl(fd, F_SETFL, open & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return -EACCES;
  }
  return fd;
}

long PosixFileIo::Read(int fd, void* buffer, size_t count) {
  ssize_t n;
  do
    n = ::read(fd, buffer, count);
  while (n < 0 && errno == EINTR);
  return n < 0 ? -errno : n;
}

long PosixFileIo::Write(int fd, const void* buffer, size_t count) {
  ssize_t n;
  do
    n = ::write(fd, buffer, count);
  while (n < 0 && errno == EINTR);
  return n < 0 ? -errno : n;
}

int PosixFileIo::Close(int fd) {
  return Result(::close(fd));
}

int64_t PosixFileIo::Seek(int fd, int64_t offset, int whence) {
  const off_t at = ::lseek(fd, offset, whence);
  return at < 0 ? -errno : at;
}

int PosixFileIo::Truncate(int fd, int64_t length) {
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
int PosixFileIo::Stat(const std::string& path, pc::HostFileInfo& info) {
  struct stat st {};
  return StatResult(::stat(path.c_str(), &st), st, info);
}
int PosixFileIo::Lstat(const std::string& path, pc::HostFileInfo& info) {
  struct stat st {};
  return StatResult(::lstat(path.c_str(), &st), st, info);
}
int PosixFileIo::Chmod(const std::string& root, const std::string& path, uint32_t permissions) {
  BeneathPlace place;
  if (const int error = WalkBeneath(root, path, true, place); error < 0) return error;
  // Through a descriptor of the object itself: a link put in its place is not followed.
  const int fd = ::openat(place.dir(), place.name().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -errno;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int result = Result(::chmod(self.c_str(), permissions));
  ::close(fd);
  return result;
}

int PosixFileIo::Beneath(const std::string& root, const std::string& path) {
  BeneathPlace place;
  return WalkBeneath(root, path, true, place);
}

int PosixFileIo::Access(const std::string& path, int mode) {
  return Result(::access(path.c_str(), AccessMode(mode)));
}

int PosixFileIo::ListDir(const std::string& path, std::vector<std::string>& names) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return -errno;
  names.clear();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return 0;
}

int64_t PosixFileIo::StampResolution(const std::string& dir) {
  return LocalFileSystem(dir) ? kKernelClockStamp : kCoarsestStamp;
}

// The kernel tells of the changes made on this machine only: trusted where no other machine
// can make one (a local file system, not a network one).
uint64_t PosixFileIo::DirChanges(const std::string& dir) {
  return watch_.Changes(dir, LocalFileSystem);
}

int PosixFileIo::RealPath(const std::string& path, std::string& resolved) {
  char buffer[PATH_MAX];
  if (!::realpath(path.c_str(), buffer)) return -errno;
  resolved = buffer;
  return 0;
}

}  // namespace host
