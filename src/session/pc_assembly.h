// One virtual PC put together: the machine on its clock, the drives and DOS file services, the
// BIOS printer and serial services, the COM ports with their links, the host's command
// interpreter and the terminal. Programs (through ProgramSession), tests, benchmarks and fuzz
// targets all build their PC here; the options say what differs between them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/posix_file_io.h"
#include "host/shell_interpreter.h"
#include "host/terminal.h"
#include "pc/bios/bios_printer.h"
#include "pc/chips/serial_link.h"
#include "pc/chips/uart16550.h"
#include "pc/dos/command_interpreter.h"
#include "pc/dos/dos_drives.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host_io.h"
#include "pc/machine/machine.h"

namespace session {

enum class PcClock { kReal, kVirtual };

// A drive letter (0 = A) on a host directory.
struct DriveMapping {
  int drive;
  std::string directory;
};

struct PcOptions {
  PcClock clock = PcClock::kVirtual;
  bool mouse = true;

  // The DOS file services, when `startIn` names the working directory: the drives mapped, the
  // current drive and directory taken from `startIn` (C: on it unless a drive holds it), and
  // the installed data seen beneath the start directory.
  std::vector<DriveMapping> drives{};
  std::string startIn{};
  std::vector<std::string> dataLayers{};
  pc::HostFileIo* fileIo = nullptr;         // null: the real file system
  pc::CommandInterpreter* shell = nullptr;  // null: none, unless hostShell
  bool hostShell = false;                   // the host's shell, run on the real terminal

  // int 17h on these printers (not owned; null: LPTn not fitted), and int 14h.
  bool biosPrinter = false;
  pc::PrinterTargets printers{};
  bool biosSerial = false;
};

class Pc {
 public:
  explicit Pc(const PcOptions& options);
  // The terminal first, then the UARTs, then the links they hold, then the file services and
  // the machine beneath them.
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  pc::Machine& machine() { return *machine_; }
  pc::DriveTable& drives() { return drives_; }
  // Null without DOS file services.
  pc::DosFileSystem* files() { return files_.get(); }

  // --- COM ports ----------------------------------------------------------------------------
  // Fits COM `com` (1-4) with a UART on `link`, which the Pc keeps and drops after the UART.
  pc::Uart16550& Connect(int com, std::unique_ptr<pc::SerialLink> link);
  // The same on a link the caller keeps: it must outlive the UART, or be detached from it
  // (uart(com).AttachLink(nullptr)) before it goes.
  pc::Uart16550& Connect(int com, pc::SerialLink& link);
  // A link of type `Link` made from `args`, kept by the Pc, on COM `com`.
  template <class Link, class... Args>
  Link& Attach(int com, Args&&... args) {
    auto link = std::make_unique<Link>(std::forward<Args>(args)...);
    Link& kept = *link;
    Connect(com, std::move(link));
    return kept;
  }
  // The UART of a fitted port.
  pc::Uart16550& uart(int com);
  // Lets the UARTs send what the program wrote last and the links drain it.
  void FinishSerialOutput();

  // --- Terminal -----------------------------------------------------------------------------
  // Opens the terminal as the machine's screen and input; false, with `error`, when it cannot.
  bool OpenTerminal(const host::TerminalOptions& options, std::string& error);
  host::Terminal* terminal() { return terminal_.get(); }
  // A text for the terminal's notice row; nothing without a terminal.
  void Notice(const std::string& text);

 private:
  void WireDos(const PcOptions& options);

  std::unique_ptr<pc::Machine> machine_;
  pc::DriveTable drives_;
  std::vector<std::unique_ptr<pc::SerialLink>> links_;
  std::vector<std::pair<int, std::unique_ptr<pc::Uart16550>>> uarts_;
  std::unique_ptr<host::Terminal> terminal_;
  std::unique_ptr<host::ShellInterpreter> shell_;
  host::PosixFileIo fileIo_;
  std::unique_ptr<pc::DosFileSystem> files_;
};

}  // namespace session
