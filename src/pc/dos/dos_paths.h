// DOS path syntax: a drive letter or not, absolute or relative to the drive's current
// directory, "." and "..", repeated backslashes as one, forward slashes as backslashes. Pure;
// the file services resolve the result on the drive's host directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_drives.h"

namespace pc {

struct DosPath {
  int drive = 0;
  // From the root down; ".." at the root stays at the root.
  std::vector<std::string> parts;
  // The path ended in a separator (or named only a drive or a root).
  bool endsInSeparator = false;
};

// 0 and the path, or kDosInvalidDrive for a letter that is not mapped.
uint16_t ParseDosPath(std::string_view text, const DriveTable& drives, DosPath& path);
// "WORK\SUB" for 47h: no leading backslash, nothing for the root.
std::string JoinDosDir(const std::vector<std::string>& parts);

}  // namespace pc
