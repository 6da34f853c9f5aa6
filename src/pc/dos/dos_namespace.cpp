/*
 * Turns host directories into tables of DOS names and walks DOS paths through those tables to host
 * paths. Resolve gets the parent directory from FindDir; both look up single names with Find, and
 * Find and List take their table from NamesOf, which merges one listing per source directory.
 * Listings and tables are kept in two maps tied together by generation numbers: each relisting
 * takes a new number, and a table is reused while its numbers still match. Names are kept, but an
 * entry's host facts are looked at again at each use. A reference from NamesOf holds until the
 * next call, which may empty the maps.
 */
#include "pc/dos/dos_namespace.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>

#include "pc/dos/dos_error_codes.h"
#include "pc/dos/dos_names.h"

namespace pc {

namespace {

// Directories whose names are kept at once; more are forgotten together. A directory of the
// DOS view is made of up to three host directories' listings.
constexpr size_t kDirectoriesKept = 32;
constexpr size_t kListingsKept = 3 * kDirectoriesKept;
// File systems stamp a change with a coarse clock (a scheduler tick, two seconds on FAT): a
// directory whose names changed more recently than its file system's stamps can tell apart
// may change again without its stamps moving. Older, any change to its names moves its
// modification time.
constexpr int64_t kNanosPerSecond = 1'000'000'000;

// Device and inode tell apart a directory that was replaced by another under the same path; the
// remaining fields tell a change made in place.
bool SameState(const HostFileInfo& a, const HostFileInfo& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}

// Stamped at 10 s + 900,000,000 ns and listed at 12 s + 100,000,000 ns, the difference is
// 2,000,000,000 - 800,000,000 = 1,200,000,000 ns: settled for a resolution of one second, not for
// one of two. A stamp later than the listing gives a negative difference, which does not settle
// it.
bool SettledBy(const HostFileInfo& state, const HostTime& listedAt, int64_t resolution) {
  const int64_t since = (listedAt.seconds - state.modified.seconds) * kNanosPerSecond +
                        (listedAt.nanoseconds - state.modified.nanoseconds);
  return since > resolution;
}

// The time of day as the file system stamps it.
HostTime WallClockNow() {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  return {now.tv_sec, now.tv_nsec};
}

// A host path cannot contain a NUL, so the joined paths cannot run into each other. A place that
// exists in the overlay alone has a key that begins with the NUL.
std::string KeyOf(const DosDirPlace& place) {
  std::string key = place.realExists ? place.real : std::string();
  for (const OverlayPlace& layer : place.overlays)
    key += std::string(1, '\0') + layer.root + std::string(1, '\0') + layer.dir;
  return key;
}

}  // namespace

uint8_t DosDirEntry::Attributes() const {
  uint8_t attr = 0;
  if (info.IsDirectory()) {
    attr |= kAttrDirectory;
  } else {
    attr |= kAttrArchive;
  }
  // What comes from the overlay is read-only whatever its permission bits say; a real entry is so
  // when its owner may not write it.
  if (fromOverlay || !(info.permissions & kOwnerWrite)) attr |= kAttrReadOnly;
  if (!hostName.empty() && hostName[0] == '.') attr |= kAttrHidden;
  return attr;
}

bool DosNamespace::DriveMissing(int drive) {
  const Drive* d = drives_.Get(drive);
  HostFileInfo info;
  return !d || io_.Stat(d->hostRoot, info) < 0 || !info.IsDirectory();
}

// The caller sets entry.hostPath first, and clears `error` itself, as it is written here on a
// refusal and otherwise left alone. False means that Lstat failed, for example because the entry
// was deleted after its name was listed.
bool DosNamespace::Describe(const std::string& root, DosDirEntry& entry, uint16_t* error) {
  HostFileInfo link;
  // Entries of a directory that may be read but not searched cannot be looked at.
  const int looked = io_.Lstat(entry.hostPath, link);
  if (looked == -EACCES && error) *error = kDosAccessDenied;
  if (looked < 0) return false;
  if (!link.IsLink()) {
    entry.info = link;  // what it is itself: nothing to follow, nothing to look at again
    return true;
  }
  // Just -EACCES counts as leading out of the root. Other results go on to Stat, and if that fails
  // the link is dangling. In both cases `info` describes the link itself, since there is no target
  // to describe.
  if (io_.Beneath(root, entry.hostPath) == -EACCES) {
    entry.outside = true;
    entry.info = link;
  } else if (io_.Stat(entry.hostPath, entry.info) < 0) {
    entry.dangling = true;
    entry.info = link;
  }
  return true;
}

// Makes an entry from one row of the table: the names come from the table, the host facts from a
// fresh look. The entry is reset first, so a caller may pass one that was used before.
bool DosNamespace::Describe(const DirNames& table, size_t index, DosDirEntry& entry) {
  const DirName& name = table.names[index];
  const DirSource& source = table.sources[name.source];
  entry = DosDirEntry{};
  entry.hostName = name.hostName;
  entry.dosName = name.dosName;
  entry.hostPath = source.dir + "/" + name.hostName;
  entry.fromOverlay = !source.overlayRoot.empty();
  entry.overlayRoot = source.overlayRoot;
  return Describe(source.root, entry, nullptr);
}

const DirListing& DosNamespace::ListingOf(const DirSource& source) {
  // A first use creates an empty listing here with generation 0, which the test below takes as not
  // yet made.
  DirListing& listing = listings_[source.dir + std::string(1, '\0') + source.root];
  // Read before the directory is looked at, so the time since its last change comes out too short
  // rather than too long, and a doubtful listing is not taken as settled.
  const HostTime listedAt = WallClockNow();
  // Asked before the listing is made: a change while it is made moves the number again.
  const uint64_t changes = io_.DirChanges(source.dir);
  HostFileInfo now;
  const bool looked = io_.Stat(source.dir, now) == 0;
  // A settled listing can rely on its state alone. One that is not settled also needs a change
  // number that is the same as before and not 0.
  const bool unchanged = listing.settled || (changes != 0 && changes == listing.changes);
  if (listing.generation != 0 && unchanged && looked && SameState(now, listing.state))
    return listing;
  listing = DirListing{};
  listing.state = now;
  listing.changes = changes;
  listing.settled = looked && SettledBy(now, listedAt, io_.StampResolution(source.dir));
  // The counter is shared by all directories and is not reset when the maps are emptied, so a
  // number stands for one listing of one directory. It is raised before use, which keeps 0 free.
  listing.generation = ++generations_;
  std::vector<std::string> names;
  listing.listed = io_.ListDir(source.dir, names);
  // A failed listing is kept too, without names and with its error in `listed`, where Merge finds
  // it.
  if (listing.listed < 0) return listing;
  listing.names.reserve(names.size());
  for (std::string& name : names) {
    DosDirEntry entry;
    entry.hostPath = source.dir + "/" + name;
    uint16_t refused = 0;
    const bool shown = Describe(source.root, entry, &refused);
    // The name is moved last, after hostPath was built from it. A name that could not be looked at
    // stays in the listing as not shown, so that Merge still learns of a refusal.
    listing.names.push_back({std::move(name), shown, refused != 0});
  }
  return listing;
}

DirNames DosNamespace::Merge(const std::vector<DirSource>& sources,
                             const std::vector<const DirListing*>& listings) {
  DirNames table;
  for (size_t s = 0; s < sources.size(); ++s) {
    const DirListing& listing = *listings[s];
    // Recorded for a failed source as well, because NamesOf compares these numbers with one for
    // each source it listed.
    table.generations.push_back(listing.generation);
    if (listing.listed == -EACCES) table.refused = kDosAccessDenied;
    if (listing.listed < 0) continue;
    // Failed sources are left out of table.sources, so this index can differ from `s`: when the
    // first of two fails, the second has s = 1 but index 0.
    const size_t index = table.sources.size();
    table.sources.push_back(sources[s]);
    // What the real directory and the earlier layers hold hides the same name here.
    const size_t shownCount = table.names.size();
    for (const DirListing::Name& name : listing.names) {
      if (table.byHostName.count(DosUpper(name.hostName))) continue;
      if (name.refused) table.refused = kDosAccessDenied;
      if (name.shown) table.names.push_back({name.hostName, "", index});
    }
    // The source's names are indexed after all of them were checked, so readme.txt and README.TXT
    // in one directory do not hide each other. Both stay in the table, and try_emplace leaves the
    // index at the first.
    for (size_t i = shownCount; i < table.names.size(); ++i)
      table.byHostName.try_emplace(DosUpper(table.names[i].hostName), i);
  }
  std::vector<std::string> hostNames;
  hostNames.reserve(table.names.size());
  for (const DirName& name : table.names)
    hostNames.push_back(name.hostName);
  // Named in one go for all sources, since an alias must differ from the names of the other layers
  // too.
  const std::vector<std::string> dosNames = DosNamesFor(hostNames);
  for (size_t i = 0; i < table.names.size(); ++i) {
    table.names[i].dosName = dosNames[i];
    table.byDosName.emplace(dosNames[i], i);
  }
  return table;
}

const DirNames& DosNamespace::NamesOf(const DosDirPlace& place) {
  // Done before this call takes pointers to listings: adding to a std::map leaves them valid, but
  // emptying it would not. The tables go as well, since the new listings get new numbers that the
  // old tables could not match.
  if (listings_.size() >= kListingsKept) {
    listings_.clear();
    dirNames_.clear();
  }
  std::vector<DirSource> sources;
  if (place.realExists) sources.push_back({place.real, place.root, ""});
  for (const OverlayPlace& layer : place.overlays)
    sources.push_back({layer.dir, layer.root, layer.root});
  std::vector<const DirListing*> listings;
  std::vector<uint64_t> generations;
  for (const DirSource& source : sources) {
    listings.push_back(&ListingOf(source));
    generations.push_back(listings.back()->generation);
  }
  const std::string key = KeyOf(place);
  const auto kept = dirNames_.find(key);
  // Equal numbers in the same order mean that the table was made from exactly these listings.
  if (kept != dirNames_.end() && kept->second.generations == generations) return kept->second;
  // Replacing an outdated table does not make the map grow, so the others are dropped only for a
  // new key.
  if (kept == dirNames_.end() && dirNames_.size() >= kDirectoriesKept) dirNames_.clear();
  DirNames& table = dirNames_[key];
  table = Merge(sources, listings);
  return table;
}

// Entries that vanished since the listing are left out. Links that lead outside or to nothing are
// in the result with their flags set; Shown() tells them apart.
std::vector<DosDirEntry> DosNamespace::List(const DosDirPlace& place, uint16_t* error) {
  const DirNames& table = NamesOf(place);
  if (error) *error = table.refused;
  std::vector<DosDirEntry> entries;
  entries.reserve(table.names.size());
  for (size_t i = 0; i < table.names.size(); ++i) {
    DosDirEntry entry;
    if (Describe(table, i, entry)) entries.push_back(std::move(entry));
  }
  return entries;
}

bool DosNamespace::Find(const DosDirPlace& place, const std::string& name, DosDirEntry& entry,
                        uint16_t* error) {
  const DirNames& table = NamesOf(place);
  if (error) *error = table.refused;
  const std::string upper = DosUpper(name);
  auto in = [](const std::map<std::string, size_t>& index, const std::string& key) {
    const auto at = index.find(key);
    return at == index.end() ? std::optional<size_t>() : at->second;
  };
  // A program may also name a host file by its own name (a long name typed by the user), in
  // code page 437 where the host spells it in UTF-8.
  std::optional<size_t> found = in(table.byDosName, upper);
  // The DOS name goes first, so a name that is one file's alias and another file's host name finds
  // the file with the alias.
  if (!found) found = in(table.byHostName, upper);
  if (!found) found = in(table.byHostName, DosNameAsUtf8(upper));
  // A name still in the table whose entry can no longer be looked at counts as not found.
  return found && Describe(table, *found, entry);
}

std::vector<OverlayPlace> DosNamespace::OverlayLayers() {
  std::vector<OverlayPlace> layers;
  for (const std::string& layer : drives_.overlays()) {
    HostFileInfo info;
    LayerPath& known = layerPaths_[layer];
    if (io_.Stat(layer, info) < 0) {
      known = LayerPath{};
      continue;
    }
    // The path may be a link that now leads elsewhere, or the folder may have been replaced.
    // Device and inode are stored only once RealPath has succeeded.
    if (known.real.empty() || known.device != info.device || known.inode != info.inode) {
      known = LayerPath{};
      if (io_.RealPath(layer, known.real) < 0) continue;
      known.device = info.device;
      known.inode = info.inode;
    }
    layers.push_back({known.real, known.real});
  }
  return layers;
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
  const std::vector<OverlayPlace> layers = OverlayLayers();
  if (!layers.empty()) {
    towardsAnchor = drive == drives_.overlayDrive();
    // An empty anchor means the drive's root, so the layers merge before the first part is looked
    // up.
    if (towardsAnchor && anchor.empty()) place.overlays = layers;
  }
  if (dosParts) dosParts->clear();
  size_t depth = 0;
  for (const std::string& part : parts) {
    uint16_t refused = 0;
    DosDirEntry found;
    const DosDirEntry* e = Find(place, part, found, &refused) ? &found : nullptr;
    if (e && e->outside) return kDosAccessDenied;
    // The name may be among those the host held back, so the refusal is reported rather than a
    // path that does not exist. When the name was found, the refusal does not matter.
    if (!e && refused) return refused;
    if (!e || e->dangling || !e->info.IsDirectory()) return kDosPathNotFound;
    std::vector<OverlayPlace> overlays;
    // A layer goes on downwards only if it has a folder of the entry's host name; otherwise it
    // drops out for the rest of the path.
    for (const OverlayPlace& layer : place.overlays) {
      HostFileInfo info;
      const std::string twin = layer.dir + "/" + e->hostName;
      if (io_.Stat(twin, info) == 0 && info.IsDirectory()) overlays.push_back({layer.root, twin});
    }
    // With the anchor GAMES\DATA, the part GAMES raises depth to 1 and DATA to 2, the anchor's
    // size, where all layers join. The next part fails depth < 2, so they join just once. For
    // GAMES\OTHER the second part ends the match.
    towardsAnchor = towardsAnchor && depth < anchor.size() &&
                    (DosEqual(e->dosName, anchor[depth]) || DosEqual(e->hostName, anchor[depth]));
    if (towardsAnchor && ++depth == anchor.size()) overlays = layers;
    // The real path grows even where only the overlay has the folder, so it names the place where
    // the real one would be. realExists then stays false for everything below.
    place.real = place.real + "/" + e->hostName;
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
    resolved.exists = true;
    // The root has no entry in a parent directory, so one is made up here. Its permissions include
    // the owner's write bit, which keeps Attributes() from calling it read-only.
    resolved.entry.hostPath = resolved.parent.real;
    resolved.entry.info.type = HostFileInfo::Type::Directory;
    resolved.entry.info.permissions = 0755;
    return 0;
  }
  const std::vector<std::string> dirParts(path.parts.begin(), path.parts.end() - 1);
  const uint16_t error = FindDir(path.drive, dirParts, resolved.parent, &resolved.dosParts);
  if (error) return error;
  DosDirEntry found;
  const DosDirEntry* e = Find(resolved.parent, path.parts.back(), found) ? &found : nullptr;
  if (e && e->outside) return kDosAccessDenied;
  if (e && e->dangling) {
    // Nothing to open; a file created by this name is made where the link points.
    resolved.name = e->hostName;
    // `exists` stays false, so RealPath() is built from `name`; that is why it holds the host's
    // spelling here, while dosParts gets the DOS name.
    resolved.dosParts.push_back(e->dosName);
    return 0;
  }
  // A last name that is not there is no error: 0 is returned and `exists` stays false.
  resolved.name = e ? e->dosName : path.parts.back();
  resolved.dosParts.push_back(resolved.name);
  if (e) {
    resolved.exists = true;
    resolved.entry = *e;
  }
  return 0;
}

}  // namespace pc
