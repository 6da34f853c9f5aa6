// Everything a program runs on, wired from its host options: the machine on the real clock,
// the drives and DOS file services, the printers, the COM ports with their links (the
// simulated board by default), the terminal and the command interpreter. Each program's main
// opens one and runs the program on its machine.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board_options.h"
#include "host/host_options.h"
#include "host/notice_texts.h"
#include "host/run_log.h"
#include "pc/bios/printer.h"
#include "pc/machine/machine.h"
#include "session/pc_assembly.h"

namespace session {

struct ProgramInfo {
  const char* name;        // "vekmon"
  const char* usage;       // the program's own arguments, for --help
  const char* version;     // for --version
  const char* notes = "";  // what --help says about the program itself, before the options
  // The language of a program built for one ("de", "en"); else the locale's.
  const char* language = nullptr;
  // Whether the shipped data (language folders, default setup file) shows beneath the start
  // directory. Only vekmon reads it; xfer's file manager must list the real directory alone.
  bool installedData = true;
  // How many arguments of its own the program takes, more are refused before it starts; -1:
  // the program judges them itself.
  int maxArgs = -1;
  // The program reads function keys: the terminal hints at start how to reach F1 … F10 where
  // the terminal emulator keeps them.
  bool functionKeys = false;
  // What brings back an RFC 2217 port that another client has taken over, for that notice.
  host::TakeBack takeBack = host::TakeBack::kNextTransfer;
};

class ProgramSession {
 public:
  // Parses the host options and wires everything but the terminal. A non-negative exit
  // status means the program must end now (help, version, or an error already printed).
  static std::unique_ptr<ProgramSession> Create(const ProgramInfo& info, int argc, char** argv,
                                                char** envp, int& exitStatus);
  ~ProgramSession();

  // Opens the terminal, runs `program` with the program's own arguments (argv[0] first),
  // lets the serial ports send what the program wrote, gives the terminal back, and returns the
  // program's exit status.
  int Run(const std::function<int(pc::Machine&, int, const char* const*)>& program);

  pc::Machine& machine() { return pc_->machine(); }

 private:
  ProgramSession() = default;
  bool Wire(const host::HostOptions& options, const board::BoardOptions& boardOptions,
            const ProgramInfo& info, const char* argv0, std::string& error);
  bool OpenRunLog(const host::HostOptions& options, const char* program, std::string& error);
  std::vector<std::string> DataLayers(const std::string& data) const;
  bool OpenComPorts(const host::HostOptions& options, const board::BoardOptions& boardOptions,
                    const ProgramInfo& info, std::string& error);
  void Notice(const std::string& text) {
    if (pc_) pc_->Notice(text);
  }

  // The printers and the run log outlive the PC, whose printer service and links write to them.
  std::array<std::unique_ptr<pc::Printer>, 3> printers_;
  std::unique_ptr<host::RunLog> runLog_;
  std::unique_ptr<Pc> pc_;
  std::vector<std::string> programArgs_;
  std::string language_;  // "de" or "en", for the host's own texts
  bool functionKeys_ = false;
  bool colors_ = true;
};

}  // namespace session
