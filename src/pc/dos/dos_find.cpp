// Find first and find next into the transfer area, with DOS's attribute rules: plain files
// always, hidden, system and directory entries only when the mask asks for them, the volume
// label never. "." and ".." are there in every directory but the root, as on DOS.
#include <cstring>
#include <ctime>

#include "pc/core/machine_services.h"
#include "pc/dos/dos_error_codes.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_names.h"

namespace pc {

namespace {

// Byte 0 of the reserved part holds the drive as DOS has it; 1-4 the search.
constexpr size_t kFindSearchId = 1;
constexpr size_t kSearchesKept = 32;

bool Wanted(uint8_t attributes, uint8_t mask) {
  const uint8_t special = attributes & (kAttrHidden | kAttrSystem | kAttrDirectory);
  return (special & ~mask) == 0;
}

void PutWord(uint8_t* at, uint16_t value) {
  at[0] = value & 0xFF;
  at[1] = value >> 8;
}

// The file time and date as DOS packs them: seconds / 2, and years from 1980.
void PutTimeDate(uint8_t* record, time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  const int year = std::max(0, local.tm_year + 1900 - 1980);
  PutWord(record + kFindTime,
          static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2));
  PutWord(record + kFindDate,
          static_cast<uint16_t>(year << 9 | (local.tm_mon + 1) << 5 | local.tm_mday));
}

DosDirEntry DotEntry(const char* name, const std::string& hostPath) {
  DosDirEntry e;
  e.hostName = name;
  e.dosName = name;
  e.hostPath = hostPath;
  e.info.type = HostFileInfo::Type::Directory;
  e.info.permissions = 0755;
  e.info.modified.seconds = std::time(nullptr);
  return e;
}

}  // namespace

void DosFileSystem::SetTransferArea(Regs& r) {
  transferArea_ = r.data ? static_cast<uint8_t*>(r.data) : defaultTransferArea_.data();
}

void DosFileSystem::GetTransferArea(Regs& r) {
  r.data = transferArea_;
}

void DosFileSystem::FindFirst(Regs& r) {
  const char* text = static_cast<const char*>(r.data);
  if (!text) return Fail(r, kDosPathNotFound);
  DosPath path;
  uint16_t error = ParseDosPath(text, drives_, path);
  if (error) return Fail(r, error);
  if (path.endsInSeparator || path.parts.empty()) return Fail(r, kDosNoMoreFiles);
  // The pattern is the last name; the directory is resolved like any other path.
  ResolvedPath resolved;
  CriticalPlace place{0, false, kAreaDirectory, nullptr};
  error = ResolveName(text, resolved, place);
  if (error) return Fail(r, error);
  const std::string pattern = path.parts.back();
  const uint8_t mask = static_cast<uint8_t>(r.cx);

  Search search;
  const bool root = resolved.dosParts.size() == 1;
  if (!root && (mask & kAttrDirectory)) {
    for (const char* dot : {".", ".."}) {
      if (DosPatternMatches(pattern, dot))
        search.matches.push_back(DotEntry(dot, resolved.parent.real));
    }
  }
  uint16_t refused = 0;
  for (const DosDirEntry& e : names_.List(resolved.parent, &refused)) {
    if (e.Shown() && DosPatternMatches(pattern, e.dosName) && Wanted(e.Attributes(), mask))
      search.matches.push_back(e);
  }
  // A directory the host will not list is not an empty one.
  if (refused) return Fail(r, refused);
  if (search.matches.empty()) return Fail(r, kDosFileNotFound);

  if (searches_.size() >= kSearchesKept) searches_.erase(searches_.begin());
  const uint32_t id = nextSearch_++;
  std::memset(transferArea_, 0, kFindRecordSize);
  transferArea_[0] = static_cast<uint8_t>(path.drive + 1);
  std::memcpy(transferArea_ + kFindSearchId, &id, sizeof id);
  Search& kept = searches_[id] = std::move(search);
  FillFindRecord(kept, transferArea_);
  r.ax = 0;
  Succeed(r);
}

void DosFileSystem::FindNext(Regs& r) {
  uint32_t id = 0;
  std::memcpy(&id, transferArea_ + kFindSearchId, sizeof id);
  auto found = searches_.find(id);
  if (found == searches_.end() || found->second.next >= found->second.matches.size()) {
    if (found != searches_.end()) searches_.erase(found);
    return Fail(r, kDosNoMoreFiles);
  }
  FillFindRecord(found->second, transferArea_);
  r.ax = 0;
  Succeed(r);
}

void DosFileSystem::FillFindRecord(Search& search, uint8_t* record) {
  const DosDirEntry& e = search.matches[search.next++];
  record[kFindAttribute] = e.Attributes();
  PutTimeDate(record, static_cast<time_t>(e.info.modified.seconds));
  const uint64_t size = e.info.IsDirectory() ? 0 : static_cast<uint64_t>(e.info.size);
  const uint32_t size32 = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
  PutWord(record + kFindSize, size32 & 0xFFFF);
  PutWord(record + kFindSize + 2, size32 >> 16);
  std::memset(record + kFindName, 0, 13);
  std::memcpy(record + kFindName, e.dosName.data(), std::min<size_t>(e.dosName.size(), 12));
}

}  // namespace pc
