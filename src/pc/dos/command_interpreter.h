// The seam to the host's command interpreter: DOS function 4Bh (COMMAND /C) and the C
// runtime's system() run a command line through it. The host side hands the terminal over.
#pragma once

#include <string>

namespace pc {

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  // Runs one command line in the host directory and waits for it; returns its exit status
  // (-1 when nothing could be run).
  virtual int Run(const std::string& commandLine, const std::string& hostDirectory) = 0;
};

}  // namespace pc
