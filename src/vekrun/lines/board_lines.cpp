/*
 * Turns line settings into labelled entries and entries into open links. ReadBoardsFile parses and
 * labels the settings; OpenBoardLine later pairs one entry's link with the host whose clock it
 * runs on. Failures come back as text, in OpenedLine::error with host and link left null, or
 * through the error parameter with a false result.
 */
#include "vekrun/lines/board_lines.h"

#include <fstream>

#include "board/in_process_link.h"
#include "host/serial_link_factory.h"

namespace vekrun {

std::string LineLabel(const host::ComSetting& setting) {
  const std::string lines = setting.noModemLines ? ",no-modem-lines" : "";
  switch (setting.kind) {
    case host::ComSetting::Kind::Board:
      return "simulated board";
    case host::ComSetting::Kind::Device:
      return setting.path + lines;
    case host::ComSetting::Kind::Rfc2217:
      return "rfc2217://" + setting.host + ":" + std::to_string(setting.port) + lines;
    case host::ComSetting::Kind::None:
      return "none";
  }
  return "?";
}

OpenedLine OpenBoardLine(const BoardEntry& entry, const board::BoardOptions& boardOptions) {
  OpenedLine opened;
  if (entry.setting.kind == host::ComSetting::Kind::Board) {
    auto host = std::make_unique<VirtualHost>();
    // The link is built on this host's clock and scheduler, so the host comes first; on the early
    // return below, the locals are destroyed in reverse order, link before host.
    auto link =
        std::make_unique<board::InProcessLink>(host->clock(), host->scheduler(), boardOptions);
    if (!link->board().startError().empty()) {
      opened.error = link->board().startError();
      return opened;
    }
    opened.host = std::move(host);
    opened.link = std::move(link);
    return opened;
  }
  if (entry.setting.kind == host::ComSetting::Kind::None) {
    opened.error = entry.origin + ": no line (none)";
    return opened;
  }
  auto host = std::make_unique<MachineHost>();
  // Board settings have already returned above, so makeBoard stays empty. Notices are discarded,
  // and com = 1 accounts for the prefix stripped below.
  host::ComLinkResult result = host::OpenComLink(
      entry.setting,
      {.machine = host->machine(), .com = 1, .notice = [](std::string) {}, .makeBoard = {}});
  if (!result.link) {
    std::string error = result.error.empty() ? "no line" : result.error;
    if (error.starts_with("COM1: ")) error.erase(0, 6);  // vekrun has no COM ports to name
    opened.error = entry.origin + ": " + error;
    return opened;
  }
  opened.host = std::move(host);
  opened.link = std::move(result.link);
  return opened;
}

bool ReadBoardsFile(const std::string& path, std::vector<BoardEntry>& boards, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before any skip, so origins match the file's own line numbers.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // Trims both ends: two spaces, "/dev/ttyS0" and one space give first = 2, last = 11 and length
    // 10. A "#" after the setting is not cut off.
    const std::string text = line.substr(first, line.find_last_not_of(" \t") - first + 1);
    BoardEntry entry;
    entry.origin = path + ":" + std::to_string(number);
    std::string why;
    if (!host::ParseComSetting(text, entry.setting, why)) {
      // The column is where the setting starts, counted from 1. Entries from earlier lines stay in
      // boards on failure.
      error = entry.origin + ":" + std::to_string(first + 1) + ": " + why;
      return false;
    }
    entry.label = LineLabel(entry.setting);
    boards.push_back(std::move(entry));
  }
  // Entries are appended, so this speaks for the file alone only if the caller passed an empty
  // vector.
  if (boards.empty()) {
    error = path + ": names no board";
    return false;
  }
  return true;
}

}  // namespace vekrun
