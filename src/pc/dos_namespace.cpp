/*
 * Builds the DOS view of a directory anew at each use and resolves DOS paths through it. List
 * collects the entries of the real directory and then of the overlay's layers with AddEntries, and
 * gives them their DOS names together. FindDir lists one directory for each part of a path and
 * picks the part with Lookup; Resolve does the same for the last name. No listing is kept between
 * calls, so resolving A\B\C lists three directories of the view.
 */
#include "pc/dos_namespace.h"

#include <cerrno>

#include "pc/dos_error_codes.h"
#include "pc/dos_names.h"

namespace pc {

namespace {

// Two passes, so that a DOS name further down the list wins over an equal host name before it. The
// result points into `entries`, which must outlive it.
const DosDirEntry* Lookup(const std::vector<DosDirEntry>& entries, const std::string& name) {
  for (const DosDirEntry& e : entries) {
    if (DosEqual(e.dosName, name)) return &e;
  }
  // A program may also name a host file by its own name (a long name typed by the user).
  for (const DosDirEntry& e : entries) {
    if (DosEqual(e.hostName, name)) return &e;
  }
  return nullptr;
}

}  // namespace

uint8_t DosDirEntry::Attributes() const {
  uint8_t attr = 0;
  if (S_ISDIR(info.st_mode)) {
    attr |= kAttrDirectory;
  } else {
    attr |= kAttrArchive;
  }
  // Overlay entries are read-only whatever their mode says.
  if (fromOverlay || !(info.st_mode & S_IWUSR)) attr |= kAttrReadOnly;
  if (!hostName.empty() && hostName[0] == '.') attr |= kAttrHidden;
  return attr;
}

bool DosNamespace::DriveMissing(int drive) {
  const Drive* d = drives_.Get(drive);
  struct stat info {};
  // The null test comes first, since an unmapped drive has no host directory to look at; it counts
  // as missing.
  return !d || io_.Stat(d->hostRoot, info) < 0 || !S_ISDIR(info.st_mode);
}

// Appends to `entries`, so the order of the calls decides which source hides which. `error` is set
// on a refusal and not cleared, so one source's refusal outlasts the sources after it.
void DosNamespace::AddEntries(const std::string& dir, const std::string& root,
                              const std::string& overlayRoot, std::vector<DosDirEntry>& entries,
                              uint16_t& error) {
  const bool fromOverlay = !overlayRoot.empty();
  std::vector<std::string> names;
  const int listed = io_.ListDir(dir, names);
  if (listed == -EACCES) error = kDosAccessDenied;
  if (listed < 0) return;
  // What the real directory and the earlier layers hold hides the same name here.
  const size_t shownCount = entries.size();
  for (const std::string& name : names) {
    bool shadowed = false;
    // The search stops at shownCount, the entries of earlier sources, so two names of this
    // directory that differ only in case do not hide each other.
    for (size_t i = 0; i < shownCount && !shadowed; ++i)
      shadowed = DosEqual(entries[i].hostName, name);
    if (shadowed) continue;
    DosDirEntry entry;
    entry.hostName = name;
    entry.hostPath = dir + "/" + name;
    entry.fromOverlay = fromOverlay;
    entry.overlayRoot = overlayRoot;
    struct stat link {};
    // Entries of a directory that may be read but not searched cannot be looked at.
    const int looked = io_.Lstat(entry.hostPath, link);
    if (looked == -EACCES) error = kDosAccessDenied;
    if (looked < 0) continue;
    // A link is tested against the root before Stat follows it. One that leads out keeps the facts
    // of the link itself.
    if (S_ISLNK(link.st_mode) && io_.Beneath(root, entry.hostPath) == -EACCES) {
      entry.outside = true;
      entry.info = link;
    } else if (io_.Stat(entry.hostPath, entry.info) < 0) {
      // Lstat saw this entry but Stat failed: a link is kept as dangling, and anything else is
      // left out.
      if (!S_ISLNK(link.st_mode)) continue;
      entry.dangling = true;
      entry.info = link;
    }
    entries.push_back(std::move(entry));
  }
}

std::vector<DosDirEntry> DosNamespace::List(const DosDirPlace& place, uint16_t* error) {
  std::vector<DosDirEntry> entries;
  uint16_t refused = 0;
  // The real directory goes first, so its names hide those of the layers.
  if (place.realExists) AddEntries(place.real, place.root, "", entries, refused);
  for (const OverlayPlace& layer : place.overlays)
    AddEntries(layer.dir, layer.root, layer.root, entries, refused);
  if (error) *error = refused;
  std::vector<std::string> hostNames;
  for (const DosDirEntry& e : entries)
    hostNames.push_back(e.hostName);
  // DosNamesFor keeps the order of its input, so index i means the same entry in both lists. It
  // needs the names of all sources at once to keep the aliases apart.
  const std::vector<std::string> dosNames = DosNamesFor(hostNames);
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i].dosName = dosNames[i];
  return entries;
}

uint16_t DosNamespace::FindDir(int drive, const std::vector<std::string>& parts, DosDirPlace& place,
                               std::vector<std::string>* dosParts) {
  const Drive* d = drives_.Get(drive);
  if (!d) return kDosInvalidDrive;
  place = DosDirPlace{};
  place.root = d->hostRoot;
  place.real = d->hostRoot;
  place.realExists = true;
  // The installed data merges into its anchor directory; below that its folders merge into
  // the real folders of the same name.
  const std::vector<std::string>& anchor = drives_.overlayDir();
  bool towardsAnchor = false;
  std::vector<OverlayPlace> layers;
  for (const std::string& layer : drives_.overlays()) {
    std::string root;
    // A layer whose path cannot be resolved is passed over, and the others still merge.
    if (io_.RealPath(layer, root) == 0) layers.push_back({root, root});
  }
  if (!layers.empty()) {
    towardsAnchor = drive == drives_.overlayDrive();
    if (towardsAnchor && anchor.empty()) place.overlays = layers;
  }
  if (dosParts) dosParts->clear();
  size_t depth = 0;
  for (const std::string& part : parts) {
    uint16_t refused = 0;
    const std::vector<DosDirEntry> entries = List(place, &refused);
    const DosDirEntry* e = Lookup(entries, part);
    if (e && e->outside) return kDosAccessDenied;
    // The missing name may be one the host refused to show, so the refusal is reported instead of
    // a missing path.
    if (!e && refused) return refused;
    if (!e || e->dangling || !S_ISDIR(e->info.st_mode)) return kDosPathNotFound;
    std::vector<OverlayPlace> overlays;
    for (const OverlayPlace& layer : place.overlays) {
      struct stat info {};
      // The host name is used here, because the layer's folder is looked up on the host, where the
      // DOS alias means nothing.
      const std::string twin = layer.dir + "/" + e->hostName;
      if (io_.Stat(twin, info) == 0 && S_ISDIR(info.st_mode))
        overlays.push_back({layer.root, twin});
    }
    towardsAnchor = towardsAnchor && depth < anchor.size() &&
                    (DosEqual(e->dosName, anchor[depth]) || DosEqual(e->hostName, anchor[depth]));
    // With an anchor of two names, the second match makes depth 2 and all layers join here. For
    // later parts depth < 2 fails, so they do not join again.
    if (towardsAnchor && ++depth == anchor.size()) overlays = layers;
    place.real = place.real + "/" + e->hostName;
    // Once a folder comes from the overlay alone, no real directory exists below it, and List then
    // reads just the layers.
    place.realExists = place.realExists && !e->fromOverlay;
    place.overlays = std::move(overlays);
    if (dosParts) dosParts->push_back(e->dosName);
  }
  return 0;
}

uint16_t DosNamespace::Resolve(const DosPath& path, ResolvedPath& resolved) {
  resolved = ResolvedPath{};
  if (path.parts.empty()) {
    const uint16_t error = FindDir(path.drive, {}, resolved.parent);
    if (error) return error;
    // The root is an entry of no directory, so its facts are filled in by hand as a directory its
    // owner may write.
    resolved.exists = true;
    resolved.entry.hostPath = resolved.parent.real;
    resolved.entry.info.st_mode = S_IFDIR | 0755;
    return 0;
  }
  const std::vector<std::string> dirParts(path.parts.begin(), path.parts.end() - 1);
  const uint16_t error = FindDir(path.drive, dirParts, resolved.parent, &resolved.dosParts);
  if (error) return error;
  const std::vector<DosDirEntry> entries = List(resolved.parent);
  const DosDirEntry* e = Lookup(entries, path.parts.back());
  if (e && e->outside) return kDosAccessDenied;
  if (e && e->dangling) {
    // Nothing to open; a file created by this name is made where the link points.
    resolved.name = e->hostName;
    // `name` has the host's spelling because RealPath() uses it while `exists` is false; dosParts
    // still shows the DOS name.
    resolved.dosParts.push_back(e->dosName);
    return 0;
  }
  resolved.name = e ? e->dosName : path.parts.back();
  resolved.dosParts.push_back(resolved.name);
  if (e) {
    resolved.exists = true;
    // Copied, since `e` points into the local list, which ends with this call.
    resolved.entry = *e;
  }
  return 0;
}

}  // namespace pc
