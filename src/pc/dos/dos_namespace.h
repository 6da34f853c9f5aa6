// The DOS view of the drives' host directories: listing a directory with DOS names (aliases
// for names that are not 8.3, the data overlay beneath C: merged in) and resolving a DOS path
// to a host path. Nothing it returns lies outside a drive's directory or the overlay.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pc/dos/dos_dir_names.h"
#include "pc/dos/dos_drives.h"
#include "pc/dos/dos_host_io.h"
#include "pc/dos/dos_paths.h"

namespace pc {

struct DosDirEntry {
  std::string hostName;
  std::string dosName;
  // Where the entry is on the host: in the real directory, or in the overlay.
  std::string hostPath;
  bool fromOverlay = false;
  std::string overlayRoot;  // the overlay layer it comes from, which it may not leave
  // A symbolic link that leads out of its drive: never shown, and refused when named.
  bool outside = false;
  // A link inside the drive to nothing (yet): never shown; creating it makes its target.
  bool dangling = false;
  bool Shown() const { return !outside && !dangling; }
  HostFileInfo info;
  uint8_t Attributes() const;
};

// One layer of the overlay as a directory of the DOS view sees it: the layer's root, which no
// entry may leave, and the layer's folder for this directory.
struct OverlayPlace {
  std::string root;
  std::string dir;
};

// A directory of the DOS view: its real host directory (which may not exist when only the
// overlay has it) and its places in the overlay's layers, in order, if any.
struct DosDirPlace {
  // The drive's host directory, which no real entry may leave.
  std::string root;
  std::string real;
  std::vector<OverlayPlace> overlays;
  bool realExists = false;
};

struct ResolvedPath {
  DosDirPlace parent;
  // The last name as DOS shows it (the entry's DOS name when it exists, else as typed).
  std::string name;
  std::vector<std::string> dosParts;
  bool exists = false;
  DosDirEntry entry;
  // Where a new file of this name is created: always in the real directory.
  std::string RealPath() const { return parent.real + "/" + (exists ? entry.hostName : name); }
  // The directory the host path must stay beneath: the drive's, or the overlay's.
  const std::string& Root() const {
    return exists && entry.fromOverlay ? entry.overlayRoot : parent.root;
  }
};

class DosNamespace {
 public:
  DosNamespace(DriveTable& drives, HostFileIo& io) : drives_(drives), io_(io) {}

  DriveTable& drives() { return drives_; }
  HostFileIo& io() { return io_; }

  // 0, kDosInvalidDrive, kDosPathNotFound, or kDosAccessDenied for a directory on the way the
  // host does not let us list or a link that leads out of the drive. The root of a drive with
  // an overlay (C:) merges.
  uint16_t FindDir(int drive, const std::vector<std::string>& parts, DosDirPlace& place,
                   std::vector<std::string>* dosParts = nullptr);
  // `error`, when given, becomes kDosAccessDenied if the host refused to list the directory or
  // to look at its entries (no read or no search permission); what could be listed is returned.
  std::vector<DosDirEntry> List(const DosDirPlace& place, uint16_t* error = nullptr);
  // The parent must exist (else kDosPathNotFound); the last name need not. A name that is a
  // link out of the drive is kDosAccessDenied.
  uint16_t Resolve(const DosPath& path, ResolvedPath& resolved);
  // The drive's host directory is gone (a removed medium).
  bool DriveMissing(int drive);

 private:
  // The names of the directory: kept from an earlier call while no source has changed.
  const DirNames& NamesOf(const DosDirPlace& place);
  // The listing of one source: kept from an earlier call while the directory is settled and
  // unchanged, else listed again.
  const DirListing& ListingOf(const DirSource& source);
  // The table of the sources' names: the real directory's first, then each layer's, a name
  // hiding the same name in the sources after it.
  static DirNames Merge(const std::vector<DirSource>& sources,
                        const std::vector<const DirListing*>& listings);
  // The overlay's layers by their canonical paths, or none where a layer is not there.
  std::vector<OverlayPlace> OverlayLayers();
  // Fills the entry's host facts, looked at now; false when there is nothing to look at.
  bool Describe(const std::string& root, DosDirEntry& entry, uint16_t* error);
  bool Describe(const DirNames& table, size_t index, DosDirEntry& entry);
  // The entry whose DOS name or host name is `name`, case aside.
  bool Find(const DosDirPlace& place, const std::string& name, DosDirEntry& entry,
            uint16_t* error = nullptr);

  // A layer's canonical path and the directory it named then: while the layer's path still
  // leads to that directory, the path is not walked through its links again.
  struct LayerPath {
    std::string real;
    uint64_t device = 0;
    uint64_t inode = 0;
  };

  DriveTable& drives_;
  HostFileIo& io_;
  std::map<std::string, DirNames> dirNames_;
  std::map<std::string, DirListing> listings_;
  uint64_t generations_ = 0;
  std::map<std::string, LayerPath> layerPaths_;
};

}  // namespace pc
