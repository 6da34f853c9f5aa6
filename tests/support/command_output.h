// Runs a shell command for the tests and gives back what it printed and how it ended.
#pragma once

#include <string>

namespace vek::testing {

struct CommandOutput {
  int status = -1;     // the exit status, -1 when it did not exit normally
  std::string output;  // standard output, and standard error where the command sends it there
};

// `command` through sh; standard error joins standard output when `withErrors`.
CommandOutput RunCommand(const std::string& command, bool withErrors = true);

}  // namespace vek::testing
