// Where a run's board is: a fresh simulated board in process on the virtual clock, or a host
// line (a serial device, a pseudo terminal, an RFC 2217 server) on the real clock, opened
// through the same host links as vekmon's COM ports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/board_options.h"
#include "host/host_options.h"
#include "pc/chips/serial_link.h"
#include "vekrun/lines/line_host.h"

namespace vekrun {

struct BoardEntry {
  host::ComSetting setting;
  std::string label;   // as the table names it: "simulated board", the device or the address
  std::string origin;  // where it was given: "--com1", "boards.txt:3"
};

// The label of a setting: "simulated board", "/dev/ttyUSB0", "rfc2217://127.0.0.1:7001".
std::string LineLabel(const host::ComSetting& setting);

// A board's host (its clock, scheduler and wait) and its open link, which uses the host and so
// goes first, when the pair is destroyed and when another takes its place.
struct OpenedLine {
  OpenedLine() = default;
  OpenedLine(OpenedLine&&) = default;
  OpenedLine& operator=(OpenedLine&& other) noexcept {
    link.reset();
    host = std::move(other.host);
    link = std::move(other.link);
    error = std::move(other.error);
    return *this;
  }
  ~OpenedLine() { link.reset(); }

  std::unique_ptr<LineHost> host;
  std::unique_ptr<pc::SerialLink> link;
  std::string error;  // the link could not be opened
};

OpenedLine OpenBoardLine(const BoardEntry& entry, const board::BoardOptions& boardOptions);

// The boards file: one line setting a line (as --com1 takes it), "#" comments and blank lines
// skipped. An error names the file, line and column.
bool ReadBoardsFile(const std::string& path, std::vector<BoardEntry>& boards, std::string& error);

}  // namespace vekrun
