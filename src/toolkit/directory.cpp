#include "toolkit/directory.h"

#include <cstring>
#include <string>

#include "toolkit/sort_names.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

// Sorts after every character DOS uses in a name, so the subdirectories follow the files.
constexpr char kSortMark = '\xFE';

class NameAppender {
 public:
  explicit NameAppender(DirList& dir) : dir_(dir) {}

  // False when the name does not fit in either table: the read stops there.
  bool Append(const char* name, bool marked) {
    const size_t length = std::strlen(name) + (marked ? 1 : 0);
    if (dir_.dirCount >= DirList::kMaxNames || used_ + length + 1 > dir_.dirArea.size()) {
      dir_.dirTruncated = 1;
      return false;
    }
    char* at = dir_.dirArea.data() + used_;
    if (marked) at[0] = kSortMark;
    std::memcpy(at + (marked ? 1 : 0), name, length - (marked ? 1 : 0) + 1);
    dir_.dirNames[static_cast<size_t>(dir_.dirCount++)] = at;
    used_ += length + 1;
    return true;
  }
  size_t used() const { return used_; }

 private:
  DirList& dir_;
  size_t used_ = 0;
};

const char* FoundName(const FindRecord& record) {
  return reinterpret_cast<const char*>(record.data() + kFindRecordName);
}

// The pattern's drive and directory part (through its last '\' or ':'), then "*.*".
std::string DirectoryPattern(const char* pattern) {
  const std::string text(pattern);
  const size_t cut = text.find_last_of("\\:");
  return (cut == std::string::npos ? std::string() : text.substr(0, cut + 1)) + "*.*";
}

}  // namespace

int16_t ReadDirectory(Toolkit& tk, const char* pattern, uint16_t attributes) {
  DirList& dir = tk.dir;
  dir.dirArea.fill('\0');
  dir.dirNames.fill(nullptr);
  dir.dirCount = 0;
  dir.dirTruncated = 0;
  NameAppender names(dir);
  FindRecord& record = tk.findRecord;

  int16_t result = FindFirst(tk, pattern, record.data(), attributes & kAttrFileBits);
  while (result == 0 && names.Append(FoundName(record), false))
    result = FindNext(tk);

  const bool withDirectories = (attributes & kAttrDirectory) != 0;
  if (withDirectories && !dir.dirTruncated) {
    const std::string directories = DirectoryPattern(pattern);
    result = FindFirst(tk, directories.c_str(), record.data(), kAttrDirectory);
    while (result == 0) {
      const char* name = FoundName(record);
      const bool subdirectory =
          (record[kFindRecordAttribute] & kAttrDirectory) && std::strcmp(name, ".") != 0;
      if (subdirectory && !names.Append(name, true)) break;
      result = FindNext(tk);
    }
  }

  if (dir.dirCount == 0) return result;
  SortNames(dir.dirNames.data());
  if (withDirectories) {
    for (size_t i = 0; i < names.used(); ++i) {
      if (dir.dirArea[i] == kSortMark) dir.dirArea[i] = kDirectoryMark;
    }
  }
  return 0;
}

}  // namespace toolkit
