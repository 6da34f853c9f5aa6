/*
 * Lists serial ports in three passes: the by-id links, the wanted names in the device folder, then
 * the paths the caller named. The passes share a set of canonical device paths, by which the
 * second and third leave out a device already listed under another name. FormatPortList turns the
 * entries into text.
 */
#include "host/port_list.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "host/serial_device_open.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Access is tested first, so a device the user may not open shows the permission hint, even when
// someone holds it.
std::string PortState(const std::string& path) {
  if (access(path.c_str(), R_OK | W_OK) != 0) return PermissionHint(path);
  const std::string holder = DescribeDeviceHolder(path);
  return holder.empty() ? "free" : "in use by " + holder;
}

std::vector<std::string> SortedEntries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives no names instead of an exception, as
  // where no by-id folder exists.
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename());
  // Plain text order: ttyUSB10 comes before ttyUSB2.
  std::sort(names.begin(), names.end());
  return names;
}

// A built-in port is there when the kernel found a UART behind it: its type is not 0.
bool UartPresent(const PortRoots& roots, const std::string& name) {
  std::FILE* type = std::fopen((roots.sys + "/class/tty/" + name + "/type").c_str(), "r");
  if (!type) return false;
  int value = 0;
  const bool read = std::fscanf(type, "%d", &value) == 1;
  std::fclose(type);
  return read && value != 0;
}

bool Wanted(const PortRoots& roots, const std::string& name) {
  if (name.starts_with("ttyUSB") || name.starts_with("ttyACM")) return true;
  return name.starts_with("ttyS") && UartPresent(roots, name);
}

}  // namespace

std::vector<PortEntry> ListSerialPorts(const PortRoots& roots,
                                       const std::vector<std::string>& named) {
  std::vector<PortEntry> entries;
  std::set<std::string> shown;  // canonical devices already listed
  const fs::path byId = fs::path(roots.dev) / "serial" / "by-id";
  for (const std::string& name : SortedEntries(byId)) {
    std::error_code error;
    const fs::path target = fs::canonical(byId / name, error);
    // A link whose device is gone is left out.
    if (error) continue;
    // `shown` is not asked here, so two by-id names of one device are both listed.
    entries.push_back({(byId / name).string(), target.string(), PortState(target.string())});
    shown.insert(target.string());
  }
  for (const std::string& name : SortedEntries(roots.dev)) {
    if (!Wanted(roots, name)) continue;
    std::error_code error;
    const std::string device = fs::canonical(fs::path(roots.dev) / name, error).string();
    // If a by-id link led to /dev/ttyUSB0, the plain name ttyUSB0 is skipped here.
    if (error || shown.contains(device)) continue;
    entries.push_back({(fs::path(roots.dev) / name).string(), {}, PortState(device)});
    shown.insert(device);
  }
  for (const std::string& path : named) {
    std::error_code error;
    const std::string device = fs::canonical(path, error).string();
    // A path that cannot be resolved stands for itself in the set: named twice, it is listed once,
    // as "no such device".
    if (shown.contains(error ? path : device)) continue;
    entries.push_back({path, {}, error ? "no such device" : PortState(device)});
    shown.insert(error ? path : device);
  }
  return entries;
}

std::string FormatPortList(const std::vector<PortEntry>& entries) {
  if (entries.empty()) return "No serial devices found.\n";
  std::string text;
  for (const PortEntry& entry : entries)
    text += entry.path + (entry.target.empty() ? "" : " -> " + entry.target) + ": " + entry.state +
            "\n";
  return text;
}

}  // namespace host
