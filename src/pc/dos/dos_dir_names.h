// The names of one directory of the DOS view, kept between calls: the host names that the
// directory and its overlay layers hold, the DOS name each was given, and an index by either.
// Aliases depend on every name of the directory, so they are made once per state of the
// directory, and a name is then found without listing it again. Each host directory's listing
// is kept on its own, so a start directory that changed just now is listed again without the
// installed data beneath it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pc/dos/dos_host_io.h"

namespace pc {

// A host directory that went into the table.
struct DirSource {
  std::string dir;
  std::string root;         // which its entries may not leave
  std::string overlayRoot;  // the overlay layer, empty for the real directory
};

// What one host directory held when it was last listed, and what looking at each name found.
struct DirListing {
  struct Name {
    std::string hostName;
    bool shown = false;    // there to look at (a link to nothing included)
    bool refused = false;  // the host refused to look at it
  };
  int listed = 0;  // 0, or the listing's negative errno
  std::vector<Name> names;
  HostFileInfo state;
  // False while the directory changed too recently for its time stamps to show a further
  // change: it is then listed again at its next use.
  bool settled = false;
  // The host's count of the directory's changes when it was listed (HostFileIo::DirChanges),
  // 0 where it keeps none: while it stands still, the listing holds, settled or not.
  uint64_t changes = 0;
  // Which listing this is: a table made from listings that are all still the ones it was made
  // from is still current.
  uint64_t generation = 0;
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
  // The generation of each source's listing the table was made from.
  std::vector<uint64_t> generations;
};

}  // namespace pc
