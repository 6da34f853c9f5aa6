// Drives and directories of the DOS file services: select and report the drive, the current
// directory per drive, change, make and remove directories.
#include <cerrno>
#include <cstring>

#include "pc/core/machine_services.h"
#include "pc/dos/dos_error_codes.h"
#include "pc/dos/dos_files.h"

namespace pc {

// The working directory came in as host names; DOS shows them as its own names.
void DosFileSystem::NormaliseCurrentDirectories() {
  for (int d = 0; d < 26; ++d) {
    Drive* drive = drives_.Get(d);
    if (!drive) continue;
    DosDirPlace place;
    std::vector<std::string> dosParts;
    if (names_.FindDir(d, drive->currentDir, place, &dosParts) == 0) {
      drive->currentDir = dosParts;
    } else {
      drive->currentDir.clear();
    }
  }
}

void DosFileSystem::AnchorInstalledData() {
  if (const Drive* drive = drives_.Get(drives_.current()))
    drives_.AnchorOverlay(drives_.current(), drive->currentDir);
}

// The deepest directory of the path that exists, then the rest of the path as typed, in the
// real directory and in each layer of the installed data that has that directory.
std::vector<std::string> DosFileSystem::HostPlacesOf(const std::string& dosPath) {
  DosPath path;
  if (ParseDosPath(dosPath, drives_, path) != 0 || path.parts.empty()) return {};
  for (size_t known = path.parts.size(); known-- > 0;) {
    const auto split = path.parts.begin() + static_cast<std::ptrdiff_t>(known);
    DosDirPlace place;
    if (names_.FindDir(path.drive, {path.parts.begin(), split}, place) != 0) continue;
    std::string rest;
    for (auto part = split; part != path.parts.end(); ++part)
      rest += "/" + *part;
    std::vector<std::string> places{place.real + rest};
    for (const OverlayPlace& layer : place.overlays)
      places.push_back(layer.dir + rest);
    return places;
  }
  return {};
}

std::string DosFileSystem::CurrentHostDirectory() {
  const Drive* drive = drives_.Get(drives_.current());
  if (!drive) return ".";
  DosDirPlace place;
  if (names_.FindDir(drives_.current(), drive->currentDir, place) != 0 || !place.realExists)
    return drive->hostRoot;
  return place.real;
}

// An unknown drive leaves the current one; AL is the number of drives either way.
void DosFileSystem::SelectDrive(Regs& r) {
  drives_.Select(r.dl());
  r.set_al(static_cast<uint8_t>(drives_.LogicalDriveCount()));
}

void DosFileSystem::CurrentDrive(Regs& r) {
  r.set_al(static_cast<uint8_t>(drives_.current()));
}

void DosFileSystem::CurrentDirectory(Regs& r) {
  const int drive = r.dl() == 0 ? drives_.current() : r.dl() - 1;
  const Drive* d = drives_.Get(drive);
  if (!d) return Fail(r, kDosInvalidDrive);
  const std::string text = JoinDosDir(d->currentDir);
  char* buffer = static_cast<char*>(r.data);
  if (buffer) {
    // DOS's buffer holds 64 bytes.
    const size_t n = std::min<size_t>(text.size(), 63);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  r.ax = 0x0100;
  Succeed(r);
}

void DosFileSystem::ChangeDirectory(Regs& r) {
  const char* name = static_cast<const char*>(r.data);
  DosPath path;
  if (!name || !*name) return Fail(r, kDosPathNotFound);
  uint16_t error = ParseDosPath(name, drives_, path);
  if (error) return Fail(r, error == kDosInvalidDrive ? kDosPathNotFound : error);
  DosDirPlace place;
  std::vector<std::string> dosParts;
  error = names_.FindDir(path.drive, path.parts, place, &dosParts);
  // A link out of the drive is refused as such; every other failure is a path not found.
  if (error) return Fail(r, error == kDosAccessDenied ? error : kDosPathNotFound);
  // A directory without search permission could be listed but none of its files opened.
  if (place.realExists && io_.Access(place.real, kMaySearch) == -EACCES)
    return Fail(r, kDosAccessDenied);
  drives_.Get(path.drive)->currentDir = dosParts;
  Succeed(r);
}

void DosFileSystem::MakeDirectory(Regs& r) {
  ResolvedPath resolved;
  CriticalPlace place{0, true, kAreaDirectory, nullptr};
  uint16_t error = ResolveName(static_cast<const char*>(r.data), resolved, place);
  if (error) return Fail(r, error);
  if (resolved.exists) return Fail(r, kDosAccessDenied);
  const std::string path = resolved.RealPath();
  if (critical_.Attempt([&] { return io_.MakeDir(resolved.parent.root, path); }, place, error) < 0)
    return Fail(r, error == kDosFileNotFound ? kDosPathNotFound : error);
  Succeed(r);
}

void DosFileSystem::RemoveDirectory(Regs& r) {
  ResolvedPath resolved;
  CriticalPlace place{0, true, kAreaDirectory, nullptr};
  uint16_t error = ResolveName(static_cast<const char*>(r.data), resolved, place);
  if (error) return Fail(r, error);
  if (!resolved.exists || !resolved.entry.info.IsDirectory()) return Fail(r, kDosPathNotFound);
  if (resolved.entry.fromOverlay || resolved.dosParts.empty()) return Fail(r, kDosAccessDenied);
  if (drives_.Get(place.drive)->currentDir == resolved.dosParts)
    return Fail(r, kDosCurrentDirectory);
  const std::string path = resolved.entry.hostPath;
  if (critical_.Attempt([&] { return io_.RemoveDir(resolved.Root(), path); }, place, error) < 0)
    return Fail(r, error);
  Succeed(r);
}

}  // namespace pc
