// `--list-ports`: the serial devices this computer has, as a user choosing a --com1 looks for
// them: the stable /dev/serial/by-id names first, then the USB adapters (ttyUSB*, ttyACM*) and
// the built-in ports (ttyS*) whose UART the kernel found, each with whether it is free, who
// holds it, and whether the user may open it. Nothing is opened, so no device sees DTR move.
#pragma once

#include <string>
#include <vector>

namespace host {

struct PortRoots {
  std::string dev = "/dev";
  std::string sys = "/sys";
};

struct PortEntry {
  std::string path;    // /dev/serial/by-id/usb-FTDI_… or /dev/ttyUSB0
  std::string target;  // the device a by-id name leads to; empty for the others
  std::string state;   // "free", "in use by process 1234 (minicom)", "permission denied: …"
};

// The devices found below `roots`, and then `named` (the devices of the COM options) where
// they are not among them.
std::vector<PortEntry> ListSerialPorts(const PortRoots& roots,
                                       const std::vector<std::string>& named);

// One line per entry ("PATH -> TARGET: STATE"), or a line that says none was found.
std::string FormatPortList(const std::vector<PortEntry>& entries);

}  // namespace host
