// The host's own options, which come first on a program's command line (`--com1=…`,
// `--lpt1=…`, `--drive X=DIR`, `--board-…`, `--no-mouse`, `--help`/-h, `--version`/-V) or
// from VEK_COM1 … in the environment, and are taken off before the program sees its
// arguments. Each main parses them once and wires the machine from the result.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/run_log.h"

namespace host {

struct ComSetting {
  enum class Kind { None, Board, Device, Rfc2217 };
  Kind kind = Kind::None;
  std::string path{};  // Device
  std::string host{};  // Rfc2217
  uint16_t port = 0;
  // ",no-modem-lines" after a device or an RFC 2217 address: the line has no handshake lines
  // (a 3-wire cable, a server in front of such a port); CTS, DSR and DCD read as active.
  bool noModemLines = false;
  bool operator==(const ComSetting&) const = default;
};

struct LptSetting {
  enum class Kind { None, File, Command };
  Kind kind = Kind::None;
  std::string target{};  // the file, or the command line without its '|'
  bool operator==(const LptSetting&) const = default;
};

struct DriveSetting {
  char letter = 'C';  // upper case
  std::string directory{};
  bool operator==(const DriveSetting&) const = default;
};

// --color: auto shows colours unless NO_COLOR is set (and not empty); always shows them
// whatever NO_COLOR says; never draws with the terminal's own colours and bold, underline and
// reverse. A terminal without colours gets the latter in any case.
enum class ColorMode { Auto, Always, Never };

struct HostOptions {
  // COM1 and COM2 reach a simulated board each; COM3 and COM4 do not exist.
  std::array<ComSetting, 4> com{ComSetting{.kind = ComSetting::Kind::Board},
                                ComSetting{.kind = ComSetting::Kind::Board}, ComSetting{},
                                ComSetting{}};
  // LPT1 prints to lpt1.txt in the start directory.
  std::array<LptSetting, 3> lpt{LptSetting{.kind = LptSetting::Kind::File, .target = "lpt1.txt"},
                                LptSetting{}, LptSetting{}};
  std::vector<DriveSetting> drives;       // for the DOS layer, in the order given
  std::vector<std::string> boardOptions;  // every `--board-…` argument, whole
  bool mouse = true;  // --no-mouse: no mouse driver, for a terminal that reports none
  ColorMode color = ColorMode::Auto;
  std::string log;                  // --log FILE, VEK_LOG: the run log, none when empty
  LogTime logTime = LogTime::Wall;  // --log-time
  bool help = false;
  bool version = false;
  bool listPorts = false;  // --list-ports
  std::vector<std::string> programArgs;  // what follows the host options
};

using Environment = std::map<std::string, std::string>;

struct HostOptionsResult {
  HostOptions options;
  std::string error;  // empty when every option was understood
};

// `args` without the program name. Host options end at the first argument that does not
// start with "-", or after a lone "--"; an argument before that which is no host option is an
// error. Options given on the command line win over the environment.
HostOptionsResult ParseHostOptions(const std::vector<std::string>& args,
                                   const Environment& environment);
// The same from main's arguments and environ (the VEK_ variables and NO_COLOR).
HostOptionsResult ParseHostOptions(int argc, char** argv, char** envp);

// One setting's text: `board`, `none`, `rfc2217://host:port` or a device path; the last two
// may end in ",no-modem-lines".
bool ParseComSetting(const std::string& text, ComSetting& setting, std::string& error);
// `none`, `|command` or a file.
bool ParseLptSetting(const std::string& text, LptSetting& setting, std::string& error);

// Whether the screen shows colours, from --color and NO_COLOR.
bool ShowsColors(const HostOptions& options);

// The lines `--help` prints.
std::string HostOptionsHelp();

}  // namespace host
