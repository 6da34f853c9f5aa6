// The command lines of the monitor, the ">" mode and the "SPS>" mode, and the answers to the
// questions of M, SAVE and LOAD.
#include <algorithm>
#include <cctype>

#include "board/intel_hex.h"
#include "board/monitor_firmware.h"

namespace board {

namespace {

constexpr std::string_view kUnknown = "*** UNBEKANNTES KOMMANDO";
constexpr std::string_view kBadInput = "*** FALSCHE EINGABE";
constexpr std::string_view kEmptyRange = "*** BEREICH LEER";

// The help lines avoid the words the PC acts on ("RESET", "EDIT-BUFFER", "KMD+>", "STOP"):
// a listing must not start a patch or a transfer.
constexpr std::string_view kHelpLines[] = {
    "H, ?           KOMMANDOS ANZEIGEN",
    "D AAAA [BBBB]  SPEICHER ANZEIGEN",
    "M              SPEICHER AENDERN",
    "SAVE           SPEICHER ALS INTEL-HEX SENDEN",
    "LOAD           INTEL-HEX LADEN",
    "E              EDITOR",
    "SPS            SPS-SPEICHER 2000-20FF",
    "A              MODUS >",
    "+              ZWEITES PROMPT",
    "G AAAA         PROGRAMM STARTEN",
    "RE-SET         WARMSTART",
    "X [AAAA]       LADEADRESSE DATEIEMPFANG",
};

// The lambda takes unsigned char because toupper is undefined for negative char values.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Splits at white space and upper-cases, so commands match in either case: " d 100  17f" gives
// "D", "100" and "17F". Trailing blanks leave `at` equal to `end` and add no empty word.
std::vector<std::string> Words(const std::string& line) {
  const std::string upper = Upper(line);
  std::vector<std::string> words;
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  for (auto at = upper.begin(); at != upper.end();) {
    at = std::find_if_not(at, upper.end(), blank);
    const auto end = std::find_if(at, upper.end(), blank);
    if (at != end) words.emplace_back(at, end);
    at = end;
  }
  return words;
}

// Strips spaces only, not tabs. For " 1F " the first kept index is 1 and the last is 2, which
// gives a length of 2.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void MonitorFirmware::Command(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  // A blank line just brings the prompt again and leaves no log entry.
  if (words.empty()) return Prompt();
  Log("command: " + Upper(Trimmed(line)));
  switch (mode_) {
    case Mode::kMonitor:
      return MonitorCommand(words);
    case Mode::kAscii:
      return AsciiCommand(words);
    case Mode::kSps:
      return SpsCommand(words);
    case Mode::kEdit:
      return;
  }
}

void MonitorFirmware::MonitorCommand(const std::vector<std::string>& words) {
  const std::string& word = words[0];
  if (word == "H" || word == "?") return Help();
  if (word == "D") {
    const std::optional<uint16_t> first = words.size() > 1 ? ParseHexWord(words[1]) : std::nullopt;
    // Without a second word the dump covers 128 bytes: D 0100 ends at 017F. The sum is an int, so
    // D FFF0 is cut at FFFF instead of wrapping. A second word that is not hex gives no value and
    // is refused rather than replaced by this default.
    const std::optional<uint16_t> last =
        words.size() > 2 ? ParseHexWord(words[2])
        : first          ? std::optional<uint16_t>(std::min(*first + 0x7F, 0xFFFF))
                         : std::nullopt;
    if (!first || !last) return Error(kBadInput);
    if (*last < *first) return Error(kEmptyRange);
    return Dump(*first, *last);
  }
  if (word == "M") return Ask(Question::kMemAddress, "ADRESSE: ");
  if (word == "SAVE") return Ask(Question::kSaveFrom, "VON: ");
  if (word == "LOAD") return Ask(Question::kLoadOffset, "OFFSET: ");
  if (word == "E") return EnterEditor();
  if (word == "SPS" || word == "A") {
    mode_ = word == "A" ? Mode::kAscii : Mode::kSps;
    return Prompt();
  }
  if (word == "+") {
    variant_ = !variant_;
    return Prompt();
  }
  if (word == "G") return Go(words);
  // Passing false skips the flush, so output already queued is not discarded as it is for the
  // button.
  if (word == "RESET") return Reset(false);
  if (word == "X") return SetLoadAddress(words);
  Error(kUnknown);
}

// SAVE in this mode asks nothing: it covers the fixed range 0100-01FF, 256 bytes. LOAD takes
// offset 0, which leaves record addresses as they are.
void MonitorFirmware::AsciiCommand(const std::vector<std::string>& words) {
  const std::string& word = words[0];
  if (word == "SAVE") return WaitForSpace({.save = true, .first = 0x0100, .last = 0x01FF});
  if (word == "LOAD") return WaitForSpace({.save = false, .first = 0, .last = 0});
  if (word == "Q") {
    mode_ = Mode::kMonitor;
    return Prompt();
  }
  Error(kUnknown);
}

void MonitorFirmware::SpsCommand(const std::vector<std::string>& words) {
  const std::string& word = words[0];
  if (word == "WRITE") return WaitForSpace({.save = true, .first = kSpsStart, .last = kSpsEnd});
  // Offset 0 keeps the addresses written in the records; nothing here confines them to the SPS
  // range.
  if (word == "READ") return WaitForSpace({.save = false, .first = 0, .last = 0});
  if (word == "LIST") return Dump(kSpsStart, kSpsEnd);
  if (word == "ENDE") {
    mode_ = Mode::kMonitor;
    return Prompt();
  }
  Error(kUnknown);
}

// Each valid answer is kept in a member, or in the transfer, and leads to the next question:
// address, mode and data for M, start and end for SAVE, a single offset for LOAD. Bad input
// repeats the same question, and the earlier answers stay.
void MonitorFirmware::Answer(Question question, const std::string& line) {
  const std::string text = Trimmed(line);
  const std::optional<uint16_t> value = ParseHexWord(text);
  auto retry = [&](std::string_view again) {
    Send(kBadInput);
    Send("\r\n");
    Ask(question, again);
  };
  switch (question) {
    case Question::kCommand:
      return;
    case Question::kMemAddress:
      if (!value) return retry("ADRESSE: ");
      memAddress_ = *value;
      return Ask(Question::kMemMode, "MODUS (H/A): ");
    case Question::kMemMode:
      if (Upper(text) != "H" && Upper(text) != "A") return retry("MODUS (H/A): ");
      memAscii_ = Upper(text) == "A";
      return Ask(Question::kMemData, "DATEN: ");
    case Question::kMemData:
      // The untrimmed line is passed on because in ASCII mode leading and trailing spaces are
      // data.
      return MemoryData(line);
    case Question::kSaveFrom:
      if (!value) return retry("VON: ");
      saveFrom_ = *value;
      return Ask(Question::kSaveTo, "BIS: ");
    case Question::kSaveTo:
      if (!value) return retry("BIS: ");
      Send("\r\nWEITER MIT <SPACE>, STOP MIT <ESC>\r\n");
      Log("SAVE " + HexWord(saveFrom_) + "-" + HexWord(*value));
      // The firmware finds the empty range only after it has printed the line.
      if (*value < saveFrom_)
        return After(20 * pc::kMillisecond, "\r\n" + std::string(kEmptyRange));
      // Equal ends are a valid range of one byte, since `last` is inclusive.
      return WaitForSpace({.save = true, .first = saveFrom_, .last = *value});
    case Question::kLoadOffset:
      // An empty answer means offset 0. Other text must parse, so value_or(0) below supplies the
      // zero only for the empty answer.
      if (!text.empty() && !value) return retry("OFFSET: ");
      Send("\r\nSTART MIT <SPACE>\r\n");
      return WaitForSpace({.save = false, .first = value.value_or(0), .last = 0});
  }
}

// Stores one line of data and asks for the next, so there is no way out of the question here; ESC
// ends it. All words are checked before the first byte is stored, so a bad one leaves memory and
// memAddress_ as they were. Entering "43 0 C3" at FC87 stores 43, 00 and C3, and the next line
// continues at FC8A.
void MonitorFirmware::MemoryData(const std::string& line) {
  std::vector<uint8_t> bytes;
  if (memAscii_) {
    bytes.assign(line.begin(), line.end());
  } else {
    for (const std::string& word : Words(line)) {
      // ParseHexWord would take up to four digits; without the length check "100" would be cut to
      // 00 by the cast below.
      const std::optional<uint16_t> value = word.size() <= 2 ? ParseHexWord(word) : std::nullopt;
      if (!value) {
        Send(kBadInput);
        Send("\r\n");
        return Ask(Question::kMemData, "DATEN: ");
      }
      bytes.push_back(static_cast<uint8_t>(*value));
    }
  }
  if (!bytes.empty())
    Log("M " + HexWord(memAddress_) + ": " + std::to_string(bytes.size()) + " bytes");
  // memAddress_ moves on with each byte and wraps from FFFF to 0000.
  for (uint8_t byte : bytes)
    context_.memory[memAddress_++] = byte;
  // Checked after each accepted line, since the patch bytes may be spread over several lines.
  CheckPatch();
  Ask(Question::kMemData, "DATEN: ");
}

// Compares memory itself rather than the typed text: the five bytes at FC87-FC8B must all match,
// and changing one of them ends the patched state. Only a change of state is logged, so repeated M
// lines do not repeat the message.
void MonitorFirmware::CheckPatch() {
  const bool patched =
      std::equal(std::begin(kCasPatch), std::end(kCasPatch), context_.memory.begin() + kCasVectors);
  if (patched != patched_)
    Log(patched ? "patched: CASIN/CASOUT on the serial line" : "patch removed");
  patched_ = patched;
}

// Rows start at `first` and are not aligned: 0105 to 0116 gives a row at 0105 with 16 bytes and
// one at 0115 with two. The int counter lets the loop end when `last` is FFFF. Callers must rule
// out an empty range, which would print only the prompt.
void MonitorFirmware::Dump(uint16_t first, uint16_t last) {
  for (int address = first; address <= last; address += 16) {
    std::string text = HexWord(static_cast<uint16_t>(address)) + "  ";
    for (int at = address; at <= std::min<int>(address + 15, last); ++at)
      text += HexByte(context_.memory[at]) + " ";
    Send(text + "\r\n");
  }
  Prompt();
}

void MonitorFirmware::Help() {
  for (std::string_view line : kHelpLines) {
    Send(line);
    Send("\r\n");
  }
  Prompt();
}

// The address is required; without one the command is refused. No prompt follows here on success,
// because the callback in Run gives it when the program ends.
void MonitorFirmware::Go(const std::vector<std::string>& words) {
  const std::optional<uint16_t> address = words.size() > 1 ? ParseHexWord(words[1]) : std::nullopt;
  if (!address) return Error(kBadInput);
  Run(*address);
}

// Without an argument the current address is just reported. A bad one is refused before the
// assignment, so the old address stays. Reset does not touch loadAddress_, so the setting outlasts
// a warm start.
void MonitorFirmware::SetLoadAddress(const std::vector<std::string>& words) {
  if (words.size() > 1) {
    const std::optional<uint16_t> address = ParseHexWord(words[1]);
    if (!address) return Error(kBadInput);
    loadAddress_ = *address;
  }
  Send("LADEADRESSE: " + HexWord(loadAddress_));
  Prompt();
}

}  // namespace board
