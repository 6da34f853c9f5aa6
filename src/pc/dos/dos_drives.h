// The DOS drives: each letter a host directory, the current drive, and per drive the current
// directory as DOS keeps it. The program's installed data lies read-only in its start directory.
// Built by a program's main from its host options and handed to the DOS file services.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

constexpr int kDriveC = 2;

struct Drive {
  std::string hostRoot;
  // The current directory: DOS names from the root down.
  std::vector<std::string> currentDir;
};

class DriveTable {
 public:
  // Adds or replaces a drive (0 = A).
  void Map(int drive, std::string hostRoot);
  // "X=DIR" as the --drive option and VEK_DRIVE_X give it; false when it is not of that form.
  bool MapFromOption(std::string_view option);
  // Every VEK_DRIVE_X=DIR the lookup knows (a getenv).
  void MapFromEnvironment(const std::function<const char*(const char*)>& lookup);
  // Current drive and directory from the process's working directory: the mapped drive that
  // holds it, else C: mapped to it. C: defaults to it when no option mapped C:.
  void StartIn(const std::string& workingDir);
  // The read-only data folder, seen merged into one directory of the drives: the program's
  // start directory (C:\ until the file services anchor it), where a real file of the same
  // name wins.
  void SetOverlay(std::string hostDir);
  // Several data folders, merged in order: a name in an earlier one hides the same name in a
  // later one (a locale's default setup file before the common data).
  void SetOverlayLayers(std::vector<std::string> hostDirs) { overlays_ = std::move(hostDirs); }
  const std::vector<std::string>& overlays() const { return overlays_; }
  void AnchorOverlay(int drive, std::vector<std::string> dir) {
    overlayDrive_ = drive;
    overlayDir_ = std::move(dir);
  }
  int overlayDrive() const { return overlayDrive_; }
  // DOS names from the root down.
  const std::vector<std::string>& overlayDir() const { return overlayDir_; }

  bool IsMapped(int drive) const { return drive >= 0 && drive < 26 && drives_[drive]; }
  Drive* Get(int drive) { return IsMapped(drive) ? &*drives_[drive] : nullptr; }
  const Drive* Get(int drive) const { return IsMapped(drive) ? &*drives_[drive] : nullptr; }
  int current() const { return current_; }
  // Selects a mapped drive; false (nothing changes) otherwise.
  bool Select(int drive);
  // What DOS reports on a drive selection: 5, or the highest mapped letter's number.
  int LogicalDriveCount() const;

 private:
  std::array<std::optional<Drive>, 26> drives_;
  int current_ = kDriveC;
  std::vector<std::string> overlays_;
  int overlayDrive_ = kDriveC;
  std::vector<std::string> overlayDir_;
};

// The installed data folder for an executable at `executablePath`: <dir>/<dataFromBin> (an
// installation's share/vek seen from its bin/) when it exists, else "".
std::string FindDataOverlay(const std::string& executablePath,
                            const std::string& dataFromBin = "../share/vek");

}  // namespace pc
