// vekrun's command line: its own options, the host options of every program (--com1=...,
// --board-...), the script and the submissions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host_options.h"

namespace vekrun {

struct VekrunOptions {
  std::string scriptFile;          // -f, or the first argument without -e
  std::vector<std::string> steps;  // -e, in order, after the script's
  std::vector<std::string> submissions;
  int jobs = 1;
  std::string boardsFile;
  bool json = false;
  std::string junitFile;
  std::string transcriptDir;
  double timeout = 5;
  uint32_t baud = 9600;
  bool help = false;
  bool version = false;
  host::HostOptions host;
};

// `args` without the program name. An error text, empty when the line is understood.
std::string ParseOptions(const std::vector<std::string>& args, const host::Environment& env,
                         VekrunOptions& options);

std::string HelpText();

}  // namespace vekrun
