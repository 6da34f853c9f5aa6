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

bool SortsBefore(const std::string& a, const std::string& b) {
  return CompareNames(a.c_str(), b.c_str()) < 0;
}

// The names of one search that sort first, as many as the table holds at most, and how many
// were found: however large the directory, no more than that are kept while it is read.
class FirstNames {
 public:
  void Offer(std::string name) {
    ++found_;
    if (heap_.size() < static_cast<size_t>(DirList::kMaxNames)) {
      heap_.push_back(std::move(name));
      std::push_heap(heap_.begin(), heap_.end(), SortsBefore);
    } else if (SortsBefore(name, heap_.front())) {
      std::pop_heap(heap_.begin(), heap_.end(), SortsBefore);
      heap_.back() = std::move(name);
      std::push_heap(heap_.begin(), heap_.end(), SortsBefore);
    }
  }
  // In sorted order.
  std::vector<std::string> Sorted() {
    std::sort_heap(heap_.begin(), heap_.end(), SortsBefore);
    return std::move(heap_);
  }
  long found() const { return found_; }

 private:
  std::vector<std::string> heap_;  // a max-heap: the name that sorts last on top
  long found_ = 0;
};

// The names of one search, as "\xFE" + name for a subdirectory; the result of the search call
// that ended it.
int16_t Search(Toolkit& tk, const char* pattern, uint16_t attributes, bool directories,
               FirstNames& found) {
  FindRecord& record = tk.findRecord;
  int16_t result = FindFirst(tk, pattern, record.data(), attributes);
  for (; result == 0; result = FindNext(tk)) {
    const char* name = FoundName(record);
    if (!directories) {
      found.Offer(name);
    } else if ((record[kFindRecordAttribute] & kAttrDirectory) && std::strcmp(name, ".") != 0) {
      found.Offer(kSortMark + std::string(name));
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
  FirstNames files;
  FirstNames directories;
  int16_t result = Search(tk, pattern, attributes & kAttrFileBits, false, files);
  const bool withDirectories = (attributes & kAttrDirectory) != 0;
  if (withDirectories)
    result = Search(tk, DirectoryPattern(pattern).c_str(), kAttrDirectory, true, directories);

  NameAppender names(dir);
  for (FirstNames* group : {&directories, &files}) {
    long kept = 0;
    for (const std::string& name : group->Sorted())
      kept += names.Append(name.c_str()) ? 1 : 0;
    dir.dirLeftOut += static_cast<int32_t>(group->found() - kept);
  }
  if (dir.dirLeftOut > 0) dir.dirTruncated = 1;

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
