#include "pc/dos/dos_drives.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace pc {

namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// The path of `dir` below `root`, as components, when root holds it.
std::optional<std::vector<std::string>> Below(const std::string& root, const std::string& dir) {
  if (dir.compare(0, root.size(), root) != 0) return std::nullopt;
  if (dir.size() > root.size() && dir[root.size()] != '/' && root != "/") return std::nullopt;
  std::vector<std::string> parts;
  size_t at = root.size();
  while (at < dir.size()) {
    if (dir[at] == '/') {
      ++at;
      continue;
    }
    const size_t end = dir.find('/', at);
    parts.push_back(dir.substr(at, end - at));
    at = end == std::string::npos ? dir.size() : end;
  }
  return parts;
}

}  // namespace

// Roots are kept canonical so that the working directory (always canonical) can be found
// below them.
void DriveTable::Map(int drive, std::string hostRoot) {
  if (drive < 0 || drive >= 26) return;
  char canonical[PATH_MAX];
  if (::realpath(hostRoot.c_str(), canonical)) hostRoot = canonical;
  drives_[drive] = Drive{WithoutTrailingSlash(std::move(hostRoot)), {}};
}

bool DriveTable::MapFromOption(std::string_view option) {
  if (option.size() < 3 || option[1] != '=' || !std::isalpha(static_cast<unsigned char>(option[0])))
    return false;
  Map(std::toupper(static_cast<unsigned char>(option[0])) - 'A', std::string(option.substr(2)));
  return true;
}

void DriveTable::MapFromEnvironment(const std::function<const char*(const char*)>& lookup) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = std::string("VEK_DRIVE_") + letter;
    const char* value = lookup(name.c_str());
    if (value && *value) Map(letter - 'A', value);
  }
}

// The drives the options mapped are searched first (the deepest root wins); C: is the working
// directory unless an option mapped it. The current directory keeps the host names here
// until the file services put DOS names there.
void DriveTable::StartIn(const std::string& workingDir) {
  const std::string cwd = WithoutTrailingSlash(workingDir);
  int best = -1;
  std::vector<std::string> below;
  for (int d = 0; d < 26; ++d) {
    if (!drives_[d]) continue;
    auto parts = Below(drives_[d]->hostRoot, cwd);
    if (parts && (best < 0 || drives_[d]->hostRoot.size() > drives_[best]->hostRoot.size())) {
      best = d;
      below = std::move(*parts);
    }
  }
  if (best < 0 || !drives_[kDriveC]) Map(kDriveC, cwd);
  if (best < 0) best = kDriveC;
  current_ = best;
  drives_[best]->currentDir = std::move(below);
}

void DriveTable::SetOverlay(std::string hostDir) {
  overlays_.clear();
  if (!hostDir.empty()) overlays_.push_back(std::move(hostDir));
}

bool DriveTable::Select(int drive) {
  if (!IsMapped(drive)) return false;
  current_ = drive;
  return true;
}

int DriveTable::LogicalDriveCount() const {
  int count = 5;
  for (int d = 0; d < 26; ++d) {
    if (drives_[d] && d + 1 > count) count = d + 1;
  }
  return count;
}

std::string FindDataOverlay(const std::string& executablePath, const std::string& dataFromBin) {
  const size_t slash = executablePath.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : executablePath.substr(0, slash);
  const std::string candidate = dir + "/" + dataFromBin;
  std::error_code error;
  if (std::filesystem::is_directory(candidate, error)) return candidate;
  return "";
}

}  // namespace pc
