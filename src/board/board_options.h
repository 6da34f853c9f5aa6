// The simulated board's settings and faults on demand, parsed from command-line options.
// The programs' option parser passes every "--board-..." argument here; vekboard passes its
// own options with the plain "--" prefix.
#pragma once

#include <string>
#include <string_view>

namespace board {

struct BoardOptions {
  bool silent = false;     // sends nothing at all, so no BEL answers an ESC
  int answerFromEsc = 1;   // the first ESC that is answered; earlier ones go unheard
  int stopEchoAfter = -1;  // echoes only this many characters; -1: always
  int dropEvery = 0;       // every n-th byte sent is lost on the line; 0: none
  int flipRecord = 0;      // the n-th Intel HEX record sent carries a wrong digit; 0: none
  bool holdRts = false;    // RTS stays low: the PC never sees CTS
  int baud = 0;            // fixed line rate; 0: follow the rate the PC programs
  int garbage = 0;         // bytes of line noise sent at power-up
  int burst = 2048;        // bytes of text a program on the board prints on demand
  bool noAck = false;      // the file receiver never acknowledges on RTS
  bool notReady = false;   // all modem outputs stay low
  bool deaf = false;       // RTS stays low while the file receiver takes bytes
  std::string memoryFile;  // loaded at power-up: Intel HEX, or a .bin/.com file at 0100
  int runAddress = -1;     // a program started at power-up; -1: none
  bool fast = false;       // on the real clock a program runs as fast as the host can
};

constexpr std::string_view kProgramPrefix = "--board-";

// True when `arg` starts with `prefix` followed by the name of a board option.
bool IsBoardOption(std::string_view arg, std::string_view prefix = kProgramPrefix);
// Applies one "PREFIX NAME[=VALUE]" argument. Returns an error text, empty on success.
std::string ParseBoardOption(std::string_view arg, BoardOptions& options,
                             std::string_view prefix = kProgramPrefix);
// True when the option named in `arg` takes a value (so "--name VALUE" may be joined).
bool BoardOptionTakesValue(std::string_view arg, std::string_view prefix = kProgramPrefix);
// One line per option, for --help.
std::string BoardOptionsHelp(std::string_view prefix = kProgramPrefix);

}  // namespace board
