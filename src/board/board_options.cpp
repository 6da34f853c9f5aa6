/*
 * Turns command-line arguments into BoardOptions fields by way of one table. An argument is split
 * into prefix, name and value, the name is looked up, and the entry's kind decides how the value
 * is checked and where it is stored. Parsing, the yes-or-no queries and the help text share that
 * table, so a new flag or number needs just its field and an entry here. Errors travel back as
 * text, with an empty string for success.
 */
#include "board/board_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace board {

namespace {

enum class Kind { kFlag, kNumber, kText, kAddress };

// flag is set for kFlag entries, number for kNumber and kAddress; kText has neither, as Apply
// writes memoryFile directly. The limits are checked for kNumber alone. A help text that starts
// with '=' holds the value's placeholder, then two spaces, then the description.
struct OptionEntry {
  std::string_view name;
  Kind kind;
  bool BoardOptions::*flag;
  int BoardOptions::*number;
  int minimum;
  int maximum;
  std::string_view help;
};

// A minimum of 1 where the field's default 0 means "none" (drop-every, flip-record) means that 0
// is refused on the command line: leaving the option out is the way to turn it off.
constexpr OptionEntry kOptions[] = {
    {"silent", Kind::kFlag, &BoardOptions::silent, nullptr, 0, 0,
     "send nothing at all (no BEL answers ESC)"},
    {"answer-from-esc", Kind::kNumber, nullptr, &BoardOptions::answerFromEsc, 1, 1000,
     "=N  answer only from the N-th ESC on"},
    {"stop-echo-after", Kind::kNumber, nullptr, &BoardOptions::stopEchoAfter, 0, 1 << 30,
     "=N  stop echoing after N characters"},
    {"drop-every", Kind::kNumber, nullptr, &BoardOptions::dropEvery, 1, 1 << 30,
     "=N  lose every N-th byte sent"},
    {"flip-record", Kind::kNumber, nullptr, &BoardOptions::flipRecord, 1, 1 << 30,
     "=N  flip a digit of the N-th Intel HEX record sent"},
    {"hold-rts", Kind::kFlag, &BoardOptions::holdRts, nullptr, 0, 0,
     "hold RTS low (the PC never sees CTS)"},
    {"baud", Kind::kNumber, nullptr, &BoardOptions::baud, 50, 115200,
     "=N  fix the line rate (a PC at another rate receives garbage)"},
    {"garbage", Kind::kNumber, nullptr, &BoardOptions::garbage, 0, 65536,
     "=N  send N bytes of line noise at power-up"},
    {"burst", Kind::kNumber, nullptr, &BoardOptions::burst, 1, 1 << 20,
     "=N  bytes of program output sent on demand (default 2048)"},
    {"no-ack", Kind::kFlag, &BoardOptions::noAck, nullptr, 0, 0,
     "the file receiver never acknowledges on RTS"},
    {"not-ready", Kind::kFlag, &BoardOptions::notReady, nullptr, 0, 0,
     "keep all modem outputs low"},
    {"deaf", Kind::kFlag, &BoardOptions::deaf, nullptr, 0, 0,
     "never raise RTS while the file receiver takes bytes"},
    {"memory", Kind::kText, nullptr, nullptr, 0, 0,
     "=FILE  load Intel HEX, or a .bin/.com file at 0100, at power-up"},
    {"run", Kind::kAddress, nullptr, &BoardOptions::runAddress, 0, 0xFFFF,
     "=AAAA  start the program at hex address AAAA at power-up"},
    {"fast", Kind::kFlag, &BoardOptions::fast, nullptr, 0, 0,
     "run programs as fast as the host can, not at 4.77 MHz"},
};

// For "--board-baud=9600" the name is "baud" and the value "9600", a view into arg that lives no
// longer than arg's text. Names must match whole. The two outputs are written only once the prefix
// has matched, so callers initialise them.
const OptionEntry* FindOption(std::string_view arg, std::string_view prefix,
                              std::string_view* value, bool* hasValue) {
  if (!arg.starts_with(prefix)) return nullptr;
  std::string_view rest = arg.substr(prefix.size());
  const size_t equals = rest.find('=');
  *hasValue = equals != std::string_view::npos;
  *value = *hasValue ? rest.substr(equals + 1) : std::string_view();
  const std::string_view name = rest.substr(0, equals);
  for (const OptionEntry& entry : kOptions)
    if (entry.name == name) return &entry;
  return nullptr;
}

// options is changed only after all checks have passed, so a refused argument leaves the earlier
// setting in place. A repeated option overwrites the one before.
std::string Apply(const OptionEntry& entry, std::string_view arg, std::string_view value,
                  bool hasValue, BoardOptions& options) {
  const std::string name(arg.substr(0, arg.find('=')));
  switch (entry.kind) {
    case Kind::kFlag:
      // Even an empty value is refused, as in "--board-silent=".
      if (hasValue) return name + " takes no value";
      options.*entry.flag = true;
      return {};
    case Kind::kText:
      if (value.empty()) return name + " needs a file name (" + name + "=FILE)";
      options.memoryFile = std::string(value);
      return {};
    case Kind::kAddress: {
      int address = 0;
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), address, 16);
      // from_chars would take a minus sign in base 16, so "-1" has to be caught here. Four digits
      // at most keep the address within FFFF: "0100" gives 256, while "00100" and "0x10" are
      // refused.
      const bool digits = std::all_of(value.begin(), value.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
      });
      if (!hasValue || value.empty() || value.size() > 4 || !digits || error != std::errc() ||
          end != value.data() + value.size())
        return name + " needs a hex address (" + name + "=AAAA)";
      options.*entry.number = address;
      return {};
    }
    case Kind::kNumber: {
      int number = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
      // The end check refuses trailing text such as "12x"; a number too large for int sets error
      // and gets this message rather than the one about the range.
      if (!hasValue || error != std::errc() || end != value.data() + value.size())
        return name + " needs a number (" + name + "=N)";
      if (number < entry.minimum || number > entry.maximum)
        return name + ": " + std::string(value) + " is out of range (" +
               std::to_string(entry.minimum) + ".." + std::to_string(entry.maximum) + ")";
      options.*entry.number = number;
      return {};
    }
  }
  return {};
}

}  // namespace

// Looks at the name alone: an option with a missing or bad value still counts, and
// ParseBoardOption then reports what is wrong with it.
bool IsBoardOption(std::string_view arg, std::string_view prefix) {
  std::string_view value;
  bool hasValue = false;
  return FindOption(arg, prefix, &value, &hasValue) != nullptr;
}

bool BoardOptionTakesValue(std::string_view arg, std::string_view prefix) {
  std::string_view value;
  bool hasValue = false;
  const OptionEntry* entry = FindOption(arg, prefix, &value, &hasValue);
  // An unknown option gives false, just as a flag does.
  return entry && entry->kind != Kind::kFlag;
}

std::string ParseBoardOption(std::string_view arg, BoardOptions& options, std::string_view prefix) {
  std::string_view value;
  bool hasValue = false;
  const OptionEntry* entry = FindOption(arg, prefix, &value, &hasValue);
  if (!entry) return "unknown board option " + std::string(arg.substr(0, arg.find('=')));
  return Apply(*entry, arg, value, hasValue, options);
}

std::string BoardOptionsHelp(std::string_view prefix) {
  std::string text;
  for (const OptionEntry& entry : kOptions) {
    std::string left = std::string(prefix) + std::string(entry.name);
    std::string_view help = entry.help;
    if (help.starts_with('=')) {
      // "=N  fix the line rate" splits at index 2: "=N" joins the name on the left, and the
      // description starts at index 4. The two spaces must be there for the split to work.
      const size_t space = help.find("  ");
      left += help.substr(0, space);
      help = help.substr(space + 2);
    }
    // Pads short names only; resizing without the test would cut off a longer one.
    if (left.size() < 30) left.resize(30, ' ');
    text += "  " + left + " " + std::string(help) + "\n";
  }
  return text;
}

}  // namespace board
