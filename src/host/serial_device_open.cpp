/*
 * Opens a serial device for one program and turns each way of failing into an error kind with a
 * message. The checks run in a fixed order: is it a terminal, is it in another program's exclusive
 * mode, can the lock be had, does raw mode take. A check that fails closes the descriptor. For a
 * busy device the message names the holder, searched for in /proc first among the locks and then
 * among open descriptors. Nothing is remembered between calls: the exclusive mode and the lock
 * belong to the open device until it is closed.
 */
#include "host/serial_device_open.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/serial_device_termios.h"

namespace host {
namespace {

// Empty when the process has ended or its comm cannot be read, and callers then print the pid
// alone. fgets keeps the line end, so "minicom\n" is cut to "minicom".
std::string ProcessName(const std::string& pid) {
  std::FILE* comm = std::fopen(("/proc/" + pid + "/comm").c_str(), "r");
  if (!comm) return {};
  char name[64] = "";
  const bool read = std::fgets(name, sizeof name, comm) != nullptr;
  std::fclose(comm);
  if (!read) return {};
  return std::string(name, strcspn(name, "\n"));
}

DeviceOpenResult Failure(DeviceOpenError error, std::string message) {
  return {-1, error, std::move(message)};
}

// The first other process with the character device `device` open, from /proc/PID/fd.
std::string DescribeOpener(dev_t device) {
  const std::string self = std::to_string(getpid());
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename();
    // Only names made of digits are processes; entries such as "meminfo" or "self" are passed
    // over.
    if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // Another user's fd directory usually cannot be read. With an error code given, the iterator
    // then starts at its end, so that process is skipped instead of an exception ending the
    // search.
    std::error_code closed;
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", closed)) {
      // stat follows the fd link to the open file. Comparing st_rdev, the device a node stands
      // for, also matches a program that opened the device by another name.
      struct stat info {};
      if (stat(fd.path().c_str(), &info) != 0 || !S_ISCHR(info.st_mode) || info.st_rdev != device)
        continue;
      const std::string name = ProcessName(pid);
      return "process " + pid + (name.empty() ? "" : " (" + name + ")");
    }
  }
  return {};
}

// The search comes after the refusal, so the holder may be gone by then or hidden from this user;
// the message then says "another program".
DeviceOpenResult BusyFailure(const std::string& path) {
  const std::string holder = DescribeDeviceHolder(path);
  return Failure(DeviceOpenError::Busy,
                 path + ": in use by " + (holder.empty() ? "another program" : holder));
}

// `error` is an errno passed by value, since the calls that build the message may change errno.
// EBUSY is what open gives for a terminal in exclusive mode.
DeviceOpenResult OpenFailure(const std::string& path, int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return Failure(DeviceOpenError::Permission, path + ": " + PermissionHint(path));
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return Failure(DeviceOpenError::Missing, path + ": no such device");
    case EBUSY:
      return BusyFailure(path);
    default:
      return Failure(DeviceOpenError::Other, path + ": " + std::strerror(error));
  }
}

}  // namespace

// Serial devices are usually open to one group (dialout on Debian, uucp elsewhere); the fix
// is membership of the group the device really has, which takes effect at the next login.
std::string PermissionHint(const std::string& path) {
  struct stat device {};
  const group* owner = stat(path.c_str(), &device) == 0 ? getgrgid(device.st_gid) : nullptr;
  // No group is named when its number has no entry, or when it is group 0: joining root's group
  // would give the user far more than this device.
  if (owner == nullptr || device.st_gid == 0)
    return "permission denied: ask the administrator for access to the device";
  // Copied because getgrgid returns static storage that a later call may overwrite.
  const std::string name = owner->gr_name;
  return "permission denied: the device belongs to the group " + name +
         "; add your user to it with 'sudo usermod -aG " + name + " $USER', then log in again";
}

std::string DescribeLockHolder(const std::string& path) {
  struct stat device {};
  if (stat(path.c_str(), &device) != 0) return {};
  char wanted[64];
  // The kernel prints the device numbers in hex and the inode in decimal, so device 0:24 with
  // inode 3 gives "00:18:3". These are the numbers of the file system holding the node (st_dev),
  // not of the serial device itself (st_rdev).
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(device.st_dev), minor(device.st_dev),
                static_cast<unsigned long long>(device.st_ino));
  // Lines read "1: FLOCK  ADVISORY  WRITE 1234 00:18:3 0 EOF".
  std::FILE* locks = std::fopen("/proc/locks", "r");
  if (!locks) return {};
  std::string holder;
  char line[256];
  while (holder.empty() && std::fgets(line, sizeof line, locks)) {
    char id[16], pid[16], inode[64];
    // The widths leave room for the final zero in each buffer. Skipped fields (%*s) do not count,
    // so a whole line gives 3.
    if (std::sscanf(line, "%15s %*s %*s %*s %15s %63s", id, pid, inode) != 3) continue;
    if (std::strcmp(id, "->") == 0 || std::strcmp(inode, wanted) != 0) continue;
    const std::string name = ProcessName(pid);
    holder = std::string("process ") + pid + (name.empty() ? "" : " (" + name + ")");
  }
  std::fclose(locks);
  return holder;
}

std::string DescribeDeviceHolder(const std::string& path) {
  std::string holder = DescribeLockHolder(path);
  struct stat device {};
  // Finds programs that opened the device without locking it. An empty result does not prove the
  // device free, as other users' descriptors may be unreadable.
  if (holder.empty() && stat(path.c_str(), &device) == 0) holder = DescribeOpener(device.st_rdev);
  return holder;
}

DeviceOpenResult OpenSerialDevice(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for carrier and makes later reads and writes return at
  // once; O_NOCTTY keeps the device from becoming our controlling terminal.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return OpenFailure(path, errno);
  if (!isatty(fd)) {
    close(fd);
    return Failure(DeviceOpenError::Other, path + ": not a serial device");
  }
  // TIOCEXCL keeps out other opens (but not root's); the lock tells cooperating programs,
  // root's among them, and names who holds it. Root gets in past another program's TIOCEXCL:
  // that program holds the device as surely as a lock would say.
  int exclusive = 0;
  // Must come before TIOCEXCL below, after which the answer would be our own mode. A kernel that
  // does not know the request counts as not exclusive, and the lock decides.
  if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
    close(fd);
    return BusyFailure(path);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return BusyFailure(path);
  }
  ioctl(fd, TIOCEXCL);
  if (!ConfigureRaw(fd)) {
    // Saved because close may change errno before the message is made.
    const int error = errno;
    close(fd);
    return OpenFailure(path, error);
  }
  return {fd, DeviceOpenError::None, {}};
}

bool IsPseudoTerminal(int fd) {
  // Unix 98 pty slaves have the eight majors from 136.
  constexpr unsigned kFirstSlaveMajor = 136;
  constexpr unsigned kSlaveMajors = 8;
  struct stat info {};
  // Majors 136 to 143 pass; a USB adapter, with major 188, does not. A failed fstat gives false.
  return fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) &&
         major(info.st_rdev) >= kFirstSlaveMajor &&
         major(info.st_rdev) < kFirstSlaveMajor + kSlaveMajors;
}

void CloseSerialDevice(int fd) {
  // Needs the descriptor still open, so it comes before close, which then gives up the lock as
  // well.
  ioctl(fd, TIOCNXCL);
  close(fd);
}

}  // namespace host
