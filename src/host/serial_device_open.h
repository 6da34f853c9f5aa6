// Opening a host serial device (an adapter's /dev/ttyUSB0, /dev/ttyS1, a pseudo terminal's
// /dev/pts/N) for one program alone, with messages that tell the user what to do when it
// fails. The device link opens through it at start and again after a hangup.
#pragma once

#include <string>

namespace host {

enum class DeviceOpenError { None, Busy, Permission, Missing, Other };

struct DeviceOpenResult {
  int fd = -1;  // non-blocking, exclusive, raw; -1 on failure
  DeviceOpenError error = DeviceOpenError::None;
  std::string message;  // names the device, the reason and the fix
};

DeviceOpenResult OpenSerialDevice(const std::string& path);
// Whether `fd` is the slave side of a pseudo terminal (/dev/pts/N).
bool IsPseudoTerminal(int fd);
// Gives a device opened above back: its exclusive mode cleared first, since a pseudo terminal
// whose other end stays open keeps the mode and would refuse every later open.
void CloseSerialDevice(int fd);

// What to do about a device the user may not open: join the device's own group (named, with
// the command) and log in again.
std::string PermissionHint(const std::string& path);

// Who holds the device's lock, from /proc/locks and /proc/PID/comm ("process 1234 (minicom)"),
// or an empty string when no lock is found.
std::string DescribeLockHolder(const std::string& path);
// The lock's holder, else the first other process that has the device open; empty when none.
std::string DescribeDeviceHolder(const std::string& path);

}  // namespace host
