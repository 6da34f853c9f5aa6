// The DOS file services' host calls on the real file system: every name walked beneath its
// drive's directory (host/path_beneath.h), the status translated into the PC's terms.
#pragma once

#include <string>
#include <vector>

#include "host/dir_watch.h"
#include "pc/dos/dos_host_io.h"

namespace host {

// Carries out the file calls with POSIX functions; failures come back as negative errno values.
// Methods that take a root act on the descriptor and name from WalkBeneath, while those with only
// a path hand it to the system as it stands.
class PosixFileIo : public pc::HostFileIo {
 public:
  int Open(const std::string& root, const std::string& path, int flags,
           uint32_t permissions) override;
  // Repeated after EINTR; may return fewer bytes than `count`.
  long Read(int fd, void* buffer, size_t count) override;
  long Write(int fd, const void* buffer, size_t count) override;
  int Close(int fd) override;
  int64_t Seek(int fd, int64_t offset, int whence) override;
  int Truncate(int fd, int64_t length) override;
  int Unlink(const std::string& root, const std::string& path) override;
  // Both walks succeed before anything is renamed; a link as last component is itself renamed, not
  // its target.
  int Rename(const std::string& root, const std::string& from, const std::string& to) override;
  int MakeDir(const std::string& root, const std::string& path) override;
  int RemoveDir(const std::string& root, const std::string& path) override;
  int Stat(const std::string& path, pc::HostFileInfo& info) override;
  int Lstat(const std::string& path, pc::HostFileInfo& info) override;
  int Chmod(const std::string& root, const std::string& path, uint32_t permissions) override;
  int Access(const std::string& path, int mode) override;
  // Also 0 when only the last component is missing.
  int Beneath(const std::string& root, const std::string& path) override;
  // `names` is cleared only once the directory is open; their order is the system's.
  int ListDir(const std::string& path, std::vector<std::string>& names) override;
  int RealPath(const std::string& path, std::string& resolved) override;
  int64_t StampResolution(const std::string& dir) override;
  uint64_t DirChanges(const std::string& dir) override;

 private:
  DirWatch watch_;
};

}  // namespace host
