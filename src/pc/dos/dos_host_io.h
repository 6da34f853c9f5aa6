// The host calls of the DOS file services, behind one seam so that a test can make a write
// fail with EROFS, ENOSPC or EIO. Calls return a result >= 0 or a negative errno. The calls
// that open or change a name take the drive's directory (`root`) that the path must stay
// beneath: a symbolic link that leads out of it gives -EACCES. The host implements it on the
// real file system (host::PosixFileIo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct HostTime {
  int64_t seconds = 0;  // since the epoch
  int64_t nanoseconds = 0;
  bool operator==(const HostTime&) const = default;
};

// What the DOS services read of a host file's status.
struct HostFileInfo {
  enum class Type : uint8_t { Other, File, Directory, Link };
  Type type = Type::Other;
  uint32_t permissions = 0;  // the mode's low twelve bits
  int64_t size = 0;
  HostTime modified;  // the contents
  HostTime changed;   // the status
  // Which file it is: a directory's state is its identity and its times.
  uint64_t device = 0;
  uint64_t inode = 0;
  bool IsFile() const { return type == Type::File; }
  bool IsDirectory() const { return type == Type::Directory; }
  bool IsLink() const { return type == Type::Link; }
};

// The permission bit of the owner's write access, the one DOS's read-only attribute shows.
constexpr uint32_t kOwnerWrite = 0200;
constexpr uint32_t kAnyWrite = 0222;

// How Open opens: read, write or both, and whether it creates or truncates the file.
constexpr int kOpenRead = 1;
constexpr int kOpenWrite = 2;
constexpr int kOpenCreate = 4;
constexpr int kOpenTruncate = 8;

// What Access asks (as access(2)'s R_OK, W_OK and X_OK).
constexpr int kMayRead = 4;
constexpr int kMayWrite = 2;
constexpr int kMaySearch = 1;

class HostFileIo {
 public:
  virtual ~HostFileIo() = default;
  // Opens a file or a directory; anything else (a FIFO, a socket, a device) is -EACCES.
  // `permissions` are a created file's, before the host's mask.
  virtual int Open(const std::string& root, const std::string& path, int flags,
                   uint32_t permissions) = 0;
  virtual long Read(int fd, void* buffer, size_t count) = 0;
  virtual long Write(int fd, const void* buffer, size_t count) = 0;
  virtual int Close(int fd) = 0;
  // `whence` as SEEK_SET, SEEK_CUR or SEEK_END.
  virtual int64_t Seek(int fd, int64_t offset, int whence) = 0;
  virtual int Truncate(int fd, int64_t length) = 0;
  virtual int Unlink(const std::string& root, const std::string& path) = 0;
  virtual int Rename(const std::string& root, const std::string& from, const std::string& to) = 0;
  virtual int MakeDir(const std::string& root, const std::string& path) = 0;
  virtual int RemoveDir(const std::string& root, const std::string& path) = 0;
  // The status with links followed (Stat) or of a link itself (Lstat).
  virtual int Stat(const std::string& path, HostFileInfo& info) = 0;
  virtual int Lstat(const std::string& path, HostFileInfo& info) = 0;
  virtual int Chmod(const std::string& root, const std::string& path, uint32_t permissions) = 0;
  // 0 when the calling user may use `path` as `mode` (kMayRead, kMayWrite, kMaySearch) asks.
  virtual int Access(const std::string& path, int mode) = 0;
  // 0 when `path`, its links followed, stays beneath `root` (whether or not it exists).
  virtual int Beneath(const std::string& root, const std::string& path) = 0;
  // The names in a directory, without "." and "..".
  virtual int ListDir(const std::string& path, std::vector<std::string>& names) = 0;
  // The canonical path (symbolic links followed).
  virtual int RealPath(const std::string& path, std::string& resolved) = 0;
  // How close two changes of a directory may come and still get the same time stamps, in
  // nanoseconds: a listing made sooner after the last change may miss the next. The default
  // is the coarsest stamp there is (FAT's two seconds).
  virtual int64_t StampResolution(const std::string& /*dir*/) { return kCoarsestStamp; }

  // A number that moves whenever a name in `dir` is added, removed or renamed or the
  // directory's own status changes, from the first call for it on, as soon as the change is
  // made; 0 where the host cannot tell (the time stamps then decide).
  virtual uint64_t DirChanges(const std::string& /*dir*/) { return 0; }

  static constexpr int64_t kCoarsestStamp = 2'000'000'000;
};

}  // namespace pc
