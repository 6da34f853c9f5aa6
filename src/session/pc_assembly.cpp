/*
 * Builds a PC in a fixed order: the machine on its clock, the BIOS services, then, only when a
 * start directory is given, the drives and DOS file services. COM ports and the terminal are added
 * later by separate calls. The destructor takes terminal, UARTs and links down before the
 * remaining members go.
 */
#include "session/pc_assembly.h"

#include <cstdlib>
#include <stdexcept>

#include "host/real_clock.h"
#include "pc/bios/bios_serial.h"
#include "pc/machine/com_port.h"
#include "pc/machine/serial_shutdown.h"

namespace session {

namespace {

std::unique_ptr<pc::Clock> MakeClock(PcClock clock) {
  if (clock == PcClock::kReal) return std::make_unique<host::RealClock>();
  return std::make_unique<pc::VirtualClock>();
}

}  // namespace

Pc::Pc(const PcOptions& options)
    : machine_(std::make_unique<pc::Machine>(MakeClock(options.clock))) {
  if (!options.mouse) machine_->mouse().SetInstalled(false);
  if (options.biosPrinter) pc::InstallBiosPrinter(*machine_, options.printers);
  if (options.biosSerial) pc::InstallBiosSerial(*machine_);
  if (!options.startIn.empty()) WireDos(options);
}

void Pc::WireDos(const PcOptions& options) {
  // Mapping comes first because the start directory falls on C: only when no mapped drive holds
  // it.
  for (const DriveMapping& drive : options.drives)
    drives_.Map(drive.drive, drive.directory);
  drives_.StartIn(options.startIn);
  if (!options.dataLayers.empty()) drives_.SetOverlayLayers(options.dataLayers);
  pc::CommandInterpreter* shell = options.shell;
  if (options.hostShell) {
    // The terminal is looked up when a child runs, since it is opened after this constructor;
    // without one the child is called directly.
    shell_ = std::make_unique<host::ShellInterpreter>(
        [this](const std::function<int()>& child) {
          return terminal_ ? terminal_->RunOnRealTerminal(child) : child();
        },
        [](const char* name) { return std::getenv(name); });
    shell = shell_.get();
  }
  files_ = std::make_unique<pc::DosFileSystem>(machine_->dos(), drives_,
                                               options.fileIo ? *options.fileIo : fileIo_, shell);
  files_->Install();
}

Pc::~Pc() {
  terminal_.reset();
  // The UARTs go before the links they hold.
  uarts_.clear();
  links_.clear();
}

pc::Uart16550& Pc::Connect(int com, std::unique_ptr<pc::SerialLink> link) {
  // Moving the unique_ptr into links_ afterwards leaves the link at the same address, so the
  // pointer the UART holds stays valid.
  pc::Uart16550& uart = Connect(com, *link);
  links_.push_back(std::move(link));
  return uart;
}

pc::Uart16550& Pc::Connect(int com, pc::SerialLink& link) {
  auto uart = std::make_unique<pc::Uart16550>(pc::ComPortWiring(*machine_, com));
  uart->AttachLink(&link);
  uarts_.emplace_back(com, std::move(uart));
  // The UART lives on the heap, so this reference survives later growth of uarts_.
  return *uarts_.back().second;
}

pc::Uart16550& Pc::uart(int com) {
  for (auto& [number, uart] : uarts_)
    if (number == com) return *uart;
  throw std::out_of_range("COM" + std::to_string(com) + " is not fitted");
}

// A byte the program wrote last (vekmon's ESC at F10, xfer's QUIT) still reaches the far end.
void Pc::FinishSerialOutput() {
  std::vector<pc::Uart16550*> uarts;
  for (const auto& entry : uarts_)
    uarts.push_back(entry.second.get());
  pc::FinishSerialOutput(*machine_, uarts);
}

bool Pc::OpenTerminal(const host::TerminalOptions& options, std::string& error) {
  terminal_ = host::Terminal::Open(*machine_, options, error);
  return terminal_ != nullptr;
}

void Pc::Notice(const std::string& text) {
  if (terminal_) terminal_->SetNotice(text);
}

}  // namespace session
