// The host calls of the DOS file services, behind one seam so that a test can make a write
// fail with EROFS, ENOSPC or EIO. Calls return a result >= 0 or a negative errno. The calls
// that open or change a name take the drive's directory (`root`) that the path must stay
// beneath: a symbolic link that leads out of it gives -EACCES.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace pc {

class HostFileIo {
 public:
  virtual ~HostFileIo() = default;
  // Opens a file or a directory; anything else (a FIFO, a socket, a device) is -EACCES.
  virtual int Open(const std::string& root, const std::string& path, int flags, mode_t mode) = 0;
  virtual ssize_t Read(int fd, void* buffer, size_t count) = 0;
  virtual ssize_t Write(int fd, const void* buffer, size_t count) = 0;
  virtual int Close(int fd) = 0;
  virtual off_t Seek(int fd, off_t offset, int whence) = 0;
  virtual int Truncate(int fd, off_t length) = 0;
  virtual int Unlink(const std::string& root, const std::string& path) = 0;
  virtual int Rename(const std::string& root, const std::string& from, const std::string& to) = 0;
  virtual int MakeDir(const std::string& root, const std::string& path) = 0;
  virtual int RemoveDir(const std::string& root, const std::string& path) = 0;
  virtual int Stat(const std::string& path, struct stat& info) = 0;
  virtual int Lstat(const std::string& path, struct stat& info) = 0;
  virtual int Chmod(const std::string& root, const std::string& path, mode_t mode) = 0;
  // access(2): 0 when the calling user may use `path` as `mode` (R_OK, W_OK, X_OK) asks.
  virtual int Access(const std::string& path, int mode) = 0;
  // 0 when `path`, its links followed, stays beneath `root` (whether or not it exists).
  virtual int Beneath(const std::string& root, const std::string& path) = 0;
  // The names in a directory, without "." and "..".
  virtual int ListDir(const std::string& path, std::vector<std::string>& names) = 0;
  // The canonical path (symbolic links followed).
  virtual int RealPath(const std::string& path, std::string& resolved) = 0;
};

// The real file system.
class PosixFileIo : public HostFileIo {
 public:
  int Open(const std::string& root, const std::string& path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, size_t count) override;
  ssize_t Write(int fd, const void* buffer, size_t count) override;
  int Close(int fd) override;
  off_t Seek(int fd, off_t offset, int whence) override;
  int Truncate(int fd, off_t length) override;
  int Unlink(const std::string& root, const std::string& path) override;
  int Rename(const std::string& root, const std::string& from, const std::string& to) override;
  int MakeDir(const std::string& root, const std::string& path) override;
  int RemoveDir(const std::string& root, const std::string& path) override;
  int Stat(const std::string& path, struct stat& info) override;
  int Lstat(const std::string& path, struct stat& info) override;
  int Chmod(const std::string& root, const std::string& path, mode_t mode) override;
  int Access(const std::string& path, int mode) override;
  int Beneath(const std::string& root, const std::string& path) override;
  int ListDir(const std::string& path, std::vector<std::string>& names) override;
  int RealPath(const std::string& path, std::string& resolved) override;
};

}  // namespace pc
