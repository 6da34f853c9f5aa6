// The message file's lines as the first lookup read them: later lookups scan them instead of
// reading the file again, so the file is read once a start.
#pragma once

#include <string>
#include <vector>

namespace vekmon {

struct MessageLines {
  std::string path;                // the DOS path they were read from; empty: none read yet
  std::vector<std::string> lines;  // as the stream's line reads returned them
};

}  // namespace vekmon
