// The host side of the DOS command interpreter: runs one command line with /bin/sh in a host
// directory, with the real terminal handed to it and taken back afterwards. "edit" runs the
// user's editor. A program's main wires it to the DOS file services and to the terminal.
#pragma once

#include <functional>
#include <string>

#include "pc/dos/command_interpreter.h"

namespace host {

class ShellInterpreter : public pc::CommandInterpreter {
 public:
  // Runs `child` with the terminal handed over (Terminal::RunOnRealTerminal); returns what
  // `child` returned. Without one the command runs on whatever the process has.
  using TerminalHandover = std::function<int(const std::function<int()>& child)>;
  // Reads an environment variable (null when unset).
  using EnvironmentLookup = std::function<const char*(const char*)>;

  explicit ShellInterpreter(TerminalHandover handover = nullptr,
                            EnvironmentLookup environment = nullptr);

  int Run(const std::string& commandLine, const std::string& hostDirectory) override;

  // The shell command for a DOS command line: "edit ARGS" becomes the editor with ARGS.
  std::string ShellCommandFor(const std::string& commandLine) const;
  // $VISUAL, else $EDITOR, else the first of editor, nano, vi on the PATH (vi in any case).
  std::string Editor() const;

 private:
  bool OnPath(const std::string& program) const;

  TerminalHandover handover_;
  EnvironmentLookup environment_;
};

}  // namespace host
