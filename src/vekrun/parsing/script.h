// A grading script: one step a line, as a teacher writes it. Blank lines and lines whose
// first non-blank character is "#" are skipped. Words are separated by blanks; a word in
// double quotes keeps its blanks and reads \r \n \t \e \\ \" and \xNN. "$FILE" in a word is
// the submission the run is for, "$NAME" its file name without folder and extension.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vekrun {

enum class StepKind {
  kReset,   // reset: ESC until the board answers BEL, then its prompt
  kPatch,   // patch: the CASIN/CASOUT patch, each byte waiting for its echo
  kLoad,    // load FILE [OFFSET]: the monitor's LOAD fed from an Intel HEX file
  kSend,    // send FILE: the raw bytes to the file receiver under the modem-line handshake
  kGo,      // go ADDR: G ADDR, waiting for the board to start the program
  kType,    // type TEXT: the text and CR, key by key
  kKeys,    // keys TEXT: the text alone, key by key
  kExpect,  // expect PATTERN [within SECONDS]: a regular expression on what came since
  kSave,    // save FROM TO FILE: the monitor's SAVE captured into an Intel HEX file
  kMemory,  // memory ADDR BYTES...: the bytes read back through SAVE must be these
  kEnd,     // end [REG=VALUE...] [within SECONDS]: the program ends, registers as given
  kWait,    // wait SECONDS
  kTimeout  // timeout SECONDS: the limit of every later wait that names none
};

struct Step {
  StepKind kind = StepKind::kReset;
  std::string origin;  // its script's file, or "-e"
  int line = 0;        // where the step stands in its script, from 1
  int column = 0;
  std::string source;  // the step's line as written, without its blanks around
  std::string file;    // load, send, save; may hold $FILE
  int fileColumn = 0;
  uint16_t address = 0;  // load's offset, go's address, save's FROM, memory's ADDR
  uint16_t last = 0;     // save's TO
  bool hasOffset = false;
  std::string text;  // type and keys: the bytes; expect: the pattern
  // expect: the pattern compiled once, for every run (searching it does not change it)
  std::shared_ptr<const std::regex> pattern;
  std::vector<uint8_t> bytes;                               // memory
  std::vector<std::pair<std::string, uint16_t>> registers;  // end
  std::optional<double> seconds;                            // within, wait, timeout
};

struct Script {
  std::string origin;  // the file name, or "-e" for steps from the command line
  std::vector<Step> steps;
};

struct ScriptError {
  std::string origin;
  int line = 0;
  int column = 0;
  std::string message;
  // "grade.vr:3:7: bad address "12G4" (1 to 4 hex digits)"
  std::string Text() const;
};

struct ParseResult {
  Script script;
  std::optional<ScriptError> error;
};

// The whole text of a script; `firstLine` numbers its first line (steps from the command
// line are numbered one by one).
ParseResult ParseScript(std::string_view text, const std::string& origin, int firstLine = 1);

// Replaces $FILE and $NAME in `text` for one submission.
std::string Substitute(const std::string& text, const std::string& submission);
// True when the text names the submission, so it cannot be checked before the run.
bool NamesSubmission(const std::string& text);

// The register names `end` accepts.
bool IsRegisterName(std::string_view name);

}  // namespace vekrun
