// The names of one directory of the DOS view, kept between calls: the host names that the
// directory and its overlay layers hold, the DOS name each was given, and an index by either.
// Aliases depend on every name of the directory, so they are made once per state of the
// directory, and a name is then found without listing it again.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pc {

// A host directory that went into the table, and its state when it was listed.
struct DirSource {
  std::string dir;
  std::string root;         // which its entries may not leave
  std::string overlayRoot;  // the overlay layer, empty for the real directory
  struct stat state {};
};

struct DirName {
  std::string hostName;
  std::string dosName;
  size_t source = 0;
};

struct DirNames {
  std::vector<DirSource> sources;
  std::vector<DirName> names;
  // Upper-case DOS names and host names; a host name that two entries share in any case
  // stands for the first.
  std::map<std::string, size_t> byDosName;
  std::map<std::string, size_t> byHostName;
  // kDosAccessDenied when the host refused to list a source or to look at its entries.
  uint16_t refused = 0;
  // False while a source changed too recently for its time stamps to show a further change:
  // the table is then listed again at its next use.
  bool settled = false;
  timespec listedAt{};
};

}  // namespace pc
