// vekboard's command line: where the board runs, its memory files and the board options.
#pragma once

#include <string>
#include <vector>

#include "board/board_options.h"

namespace vekboard {

enum class LineKind { kPty, kDevice, kRfc2217 };

struct VekboardOptions {
  LineKind where = LineKind::kPty;
  std::string device;
  int port = 0;
  std::string dumpFile;
  bool help = false;
  bool version = false;
  board::BoardOptions board;
};

// Returns an error text, empty when the arguments are good.
std::string ParseOptions(const std::vector<std::string>& args, VekboardOptions& options);
std::string HelpText();

}  // namespace vekboard
