#include "toolkit/directory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/sort_names.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

// Sorts after every character DOS uses in a name, so the subdirectories follow the files.
constexpr char kSortMark = '\xFE';

class NameAppender {
 public:
  explicit NameAppender(DirList& dir) : dir_(dir) {}

  // False when the name does not fit in either table.
  bool Append(const char* name) {
    const size_t length = std::strlen(name);
    if (dir_.dirCount >= DirList::kMaxNames || used_ + length + 1 > dir_.dirArea.size()) {
      dir_.dirTruncated = 1;
      return false;
    }
    char* at = dir_.dirArea.data() + used_;
    std::memcpy(at, name, length + 1);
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

// Every name of one search, as "\xFE" + name for a subdirectory; the result of the search call
// that ended it.
int16_t Search(Toolkit& tk, const char* pattern, uint16_t attributes, bool directories,
               std::vector<std::string>& found) {
  FindRecord& record = tk.findRecord;
  int16_t result = FindFirst(tk, pattern, record.data(), attributes);
  for (; result == 0; result = FindNext(tk)) {
    const char* name = FoundName(record);
    if (!directories) {
      found.emplace_back(name);
    } else if ((record[kFindRecordAttribute] & kAttrDirectory) && std::strcmp(name, ".") != 0) {
      found.push_back(kSortMark + std::string(name));
    }
  }
  return result;
}

}  // namespace

// A directory with more names than the tables hold keeps its parent and subdirectories, which
// are the only way on, and then the files that sort first; the rest are counted.
int16_t ReadDirectory(Toolkit& tk, const char* pattern, uint16_t attributes) {
  DirList& dir = tk.dir;
  dir.dirArea.fill('\0');
  dir.dirNames.fill(nullptr);
  dir.dirCount = 0;
  dir.dirTruncated = 0;
  dir.dirLeftOut = 0;
  std::vector<std::string> files;
  std::vector<std::string> directories;
  int16_t result = Search(tk, pattern, attributes & kAttrFileBits, false, files);
  const bool withDirectories = (attributes & kAttrDirectory) != 0;
  if (withDirectories)
    result = Search(tk, DirectoryPattern(pattern).c_str(), kAttrDirectory, true, directories);

  NameAppender names(dir);
  for (const std::vector<std::string>* group : {&directories, &files}) {
    std::vector<std::string> sorted = *group;
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
      return CompareNames(a.c_str(), b.c_str()) < 0;
    });
    for (const std::string& name : sorted) {
      if (!names.Append(name.c_str())) ++dir.dirLeftOut;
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
