/*
 * Reads a command's whole output through popen before pclose waits for its exit status.
 */
#include "support/command_output.h"

#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>

namespace vek::testing {

CommandOutput RunCommand(const std::string& command, bool withErrors) {
  // The parentheses make the redirection cover the whole command: in `a; b 2>&1` it would cover
  // only b.
  const std::string line = withErrors ? "(" + command + ") 2>&1" : command;
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen: " + command);
  CommandOutput result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace vek::testing
