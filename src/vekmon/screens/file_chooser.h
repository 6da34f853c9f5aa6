// The file chooser (F4): shows and changes the current drive and directory, sets a pattern
// and lists the matching files. The directory chosen stays current for the transfers.
#pragma once

#include "vekmon/core/monitor.h"

namespace vekmon {

void FileChooser(Monitor& m);
// Lists the plain files matching `pattern` in the current directory, four names a row.
void ListDirectory(Monitor& m, const char* pattern);

}  // namespace vekmon
