/*
 * Turns the text of a script into a list of checked steps, or into one error with its line and
 * column. ParseScript cuts the text into lines and gives each one that is neither blank nor a
 * comment to a LineParser, which splits it into words, looks up the first in a table and lets the
 * matching method fill the Step. The step's text and bytes are then converted to code page 437.
 * Parsing stops at the first error. Substitute and NamesSubmission deal with the $FILE and $NAME
 * marks, which parsing leaves in place.
 */
#include "vekrun/parsing/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <regex>

#include "host/cp437.h"

namespace vekrun {

namespace {

constexpr double kLongestWait = 3600;  // seconds; a longer wait is a typing error

// The quoted flag outlives the quotes themselves, so later checks can tell a literal "within" or
// "reset" from the keyword.
struct Word {
  std::string text;
  int column = 0;  // from 1
  bool quoted = false;
};

struct LineError {
  int column;
  std::string message;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One escape after a backslash at text[at]; advances `at` past it.
std::optional<std::string> Escape(std::string_view text, size_t& at) {
  // On entry `at` is on the backslash, not behind it. It may already have moved when the result is
  // empty, so callers save the position first to report the right column.
  if (at + 1 >= text.size()) return std::nullopt;
  const char c = text[at + 1];
  at += 2;
  switch (c) {
    case 'r':
      return "\r";
    case 'n':
      return "\n";
    case 't':
      return "\t";
    case 'e':
      return "\x1b";
    case '\\':
      return "\\";
    case '"':
      return "\"";
    case 'x': {
      // Exactly two digits are read: \x1B gives 1 * 16 + 11 = 27, and in \x41B the B is an
      // ordinary character.
      if (at + 2 > text.size()) return std::nullopt;
      const int high = HexDigit(text[at]);
      const int low = HexDigit(text[at + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      at += 2;
      // Built from a count and a character, so \x00 gives a string of one zero byte and not an
      // empty one.
      return std::string(1, static_cast<char>(high * 16 + low));
    }
    default:
      return std::nullopt;
  }
}

// The words of a line; quoted words lose their quotes and have their escapes read.
// `raw`: a quoted word keeps its backslashes for a regular expression, only \" is a quote.
std::vector<Word> SplitWords(std::string_view line, bool raw, std::optional<LineError>& error) {
  std::vector<Word> words;
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ' || line[at] == '\t') {
      ++at;
      continue;
    }
    Word word{.text = {}, .column = static_cast<int>(at) + 1};
    // A bare word runs to the next blank. Quotes and backslashes inside it stay as they are;
    // RestText reads the escapes later where a step wants them.
    if (line[at] != '"') {
      while (at < line.size() && line[at] != ' ' && line[at] != '\t')
        word.text += line[at++];
      words.push_back(std::move(word));
      continue;
    }
    word.quoted = true;
    ++at;
    for (;;) {
      if (at >= line.size()) {
        error = LineError{word.column, "the quote is not closed"};
        return words;
      }
      if (line[at] == '"') break;
      if (line[at] != '\\') {
        word.text += line[at++];
        continue;
      }
      // In a pattern \" becomes a plain quote, while \d keeps both characters. A backslash at the
      // very end of the line moves `at` past the end, which the test at the top of the loop
      // reports as an open quote.
      if (raw) {
        const bool quote = at + 1 < line.size() && line[at + 1] == '"';
        word.text += quote ? std::string("\"") : line.substr(at, 2);
        at += 2;
        continue;
      }
      const size_t escapeAt = at;
      const std::optional<std::string> escaped = Escape(line, at);
      if (!escaped) {
        error = LineError{static_cast<int>(escapeAt) + 1,
                          "unknown escape (\\r \\n \\t \\e \\\\ \\\" \\xNN)"};
        return words;
      }
      word.text += *escaped;
    }
    ++at;
    // Without this check "ab"cd would silently become two words.
    if (at < line.size() && line[at] != ' ' && line[at] != '\t') {
      error = LineError{static_cast<int>(at) + 1, "a blank must follow the closing quote"};
      return words;
    }
    words.push_back(std::move(word));
  }
  return words;
}

// The rest of the line from a word on, as text: one quoted word as it reads, or the bare text
// with its escapes read.
std::optional<std::string> RestText(std::string_view line, const std::vector<Word>& words,
                                    size_t from, size_t to, bool raw,
                                    std::optional<LineError>& error) {
  // `from` and `to` bound the words as a half-open range, so an empty range is an empty text and
  // not an error.
  if (from >= to) return std::string();
  if (words[from].quoted) {
    if (to - from > 1) {
      error = LineError{words[from + 1].column, "one quoted text only"};
      return std::nullopt;
    }
    return words[from].text;
  }
  // Bare text is cut out of the line rather than joined from the words, which keeps the blanks
  // between them. In `type DIR  A:` the words stand at columns 6 and 11, so begin is 5, end is 10
  // + 2 = 12, and the seven characters include both blanks.
  const size_t begin = static_cast<size_t>(words[from].column) - 1;
  const Word& lastWord = words[to - 1];
  const size_t end = static_cast<size_t>(lastWord.column) - 1 + lastWord.text.size();
  const std::string_view bare = line.substr(begin, end - begin);
  if (raw) return std::string(bare);
  std::string text;
  for (size_t at = 0; at < bare.size();) {
    if (bare[at] != '\\') {
      text += bare[at++];
      continue;
    }
    const size_t escapeAt = at;
    const std::optional<std::string> escaped = Escape(bare, at);
    if (!escaped) {
      error = LineError{static_cast<int>(begin + escapeAt) + 1,
                        "unknown escape (\\r \\n \\t \\e \\\\ \\\" \\xNN)"};
      return std::nullopt;
    }
    text += *escaped;
  }
  return text;
}

// Callers pass 2 or 4 for `maxDigits`. More than 4 would let the value outgrow the 16 bits it is
// returned in.
std::optional<uint16_t> HexNumber(std::string_view text, size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<uint16_t>(value);
}

std::optional<double> Seconds(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole word must be a number, so "5s" fails because parsing ends before the s. from_chars
  // also accepts "inf" and "nan", which the isfinite test turns away.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0 || value > kLongestWait)
    return std::nullopt;
  return value;
}

// Parses one line into the Step it is given and is used once. The methods report trouble through
// Fail or error_ rather than a return value, and Parse hands back error_ at the end. The line must
// hold a non-blank character, since Parse takes the first word without checking that there is one.
class LineParser {
 public:
  LineParser(std::string_view line, Step& step) : line_(line), step_(step) {}

  std::optional<LineError> Parse() {
    // A pattern's backslashes are the regular expression's own.
    const std::string_view trimmed = line_.substr(line_.find_first_not_of(" \t"));
    // This has to be settled before the line is split, because SplitWords already reads the
    // escapes in quoted words.
    raw_ = trimmed.starts_with("expect ") || trimmed.starts_with("expect\t");
    words_ = SplitWords(line_, raw_, error_);
    if (error_) return error_;
    const std::string& name = words_[0].text;
    step_.column = words_[0].column;
    struct Entry {
      std::string_view name;
      StepKind kind;
      void (LineParser::*parse)();
    };
    // Each row ties a step's name to its kind and to the method that reads its arguments. Steps of
    // the same shape share a method. The error text below lists the names separately, so a new row
    // needs its name added there as well.
    static constexpr Entry kSteps[] = {
        {"reset", StepKind::kReset, &LineParser::NoArguments},
        {"patch", StepKind::kPatch, &LineParser::NoArguments},
        {"load", StepKind::kLoad, &LineParser::Load},
        {"send", StepKind::kSend, &LineParser::Send},
        {"go", StepKind::kGo, &LineParser::Go},
        {"type", StepKind::kType, &LineParser::Text},
        {"keys", StepKind::kKeys, &LineParser::Text},
        {"expect", StepKind::kExpect, &LineParser::Expect},
        {"save", StepKind::kSave, &LineParser::Save},
        {"memory", StepKind::kMemory, &LineParser::Memory},
        {"end", StepKind::kEnd, &LineParser::End},
        {"wait", StepKind::kWait, &LineParser::OneSeconds},
        {"timeout", StepKind::kTimeout, &LineParser::OneSeconds},
    };
    const auto found = std::find_if(std::begin(kSteps), std::end(kSteps),
                                    [&](const Entry& entry) { return entry.name == name; });
    if (found == std::end(kSteps) || words_[0].quoted)
      return LineError{words_[0].column,
                       "unknown step \"" + name +
                           "\" (reset, patch, load, send, go, type, keys, expect, save, memory, "
                           "end, wait, timeout)"};
    step_.kind = found->kind;
    (this->*found->parse)();
    return error_;
  }

 private:
  // Only the first error is kept. Methods may therefore go on after a failure: when `load` has
  // both an empty file name and a bad offset, the file name is reported.
  void Fail(int column, std::string message) {
    if (!error_) error_ = LineError{column, std::move(message)};
  }
  int EndColumn() const { return static_cast<int>(line_.size()) + 1; }
  // The limits count arguments, while words_ also holds the step's name, hence the + 1. With `load
  // a 0 x` there are 4 words against a limit of 2 + 1, and the error points at words_[3], the x. A
  // missing argument is reported just past the end of the line.
  bool Count(size_t least, size_t most, const char* usage) {
    if (words_.size() < least + 1) {
      Fail(EndColumn(), std::string("missing argument: ") + usage);
      return false;
    }
    if (words_.size() > most + 1) {
      Fail(words_[most + 1].column, std::string("too many arguments: ") + usage);
      return false;
    }
    return true;
  }
  std::optional<uint16_t> Address(size_t at) {
    const std::optional<uint16_t> value = HexNumber(words_[at].text, 4);
    if (!value)
      Fail(words_[at].column, "bad address \"" + words_[at].text + "\" (1 to 4 hex digits)");
    return value;
  }
  void File(size_t at) {
    if (words_[at].text.empty()) return Fail(words_[at].column, "empty file name");
    step_.file = words_[at].text;
    step_.fileColumn = words_[at].column;
  }
  // A trailing "within SECONDS"; the words before it are what the step reads.
  size_t Within() {
    const size_t n = words_.size();
    // At least three words are needed, so in `expect within` the last word is the pattern. A
    // quoted "within" is never the keyword.
    if (n >= 3 && words_[n - 2].text == "within" && !words_[n - 2].quoted) {
      step_.seconds = Seconds(words_[n - 1].text);
      if (!step_.seconds)
        Fail(words_[n - 1].column,
             "bad time \"" + words_[n - 1].text + "\" (seconds, more than 0, at most 3600)");
      // The time is cut off even when it is bad, so the caller does not read it as part of its own
      // arguments.
      return n - 2;
    }
    return n;
  }

  void NoArguments() { Count(0, 0, words_[0].text.c_str()); }
  void Load() {
    if (!Count(1, 2, "load FILE [OFFSET]")) return;
    File(1);
    if (words_.size() == 3) {
      // address is 0 both for no offset and for an offset of 0; hasOffset tells the two apart.
      step_.hasOffset = true;
      if (const auto offset = Address(2)) step_.address = *offset;
    }
  }
  void Send() {
    if (Count(1, 1, "send FILE")) File(1);
  }
  void Go() {
    if (!Count(1, 1, "go ADDR")) return;
    if (const auto address = Address(1)) step_.address = *address;
  }
  void Text() {
    if (!Count(1, 1000, "TEXT")) return;
    if (const auto text = RestText(line_, words_, 1, words_.size(), false, error_))
      step_.text = *text;
  }
  void Expect() {
    if (!Count(1, 1000, "expect PATTERN [within SECONDS]")) return;
    const size_t end = Within();
    // `expect within 5` gets here with end at 1: the time has used up all the words behind the
    // step's name.
    if (end < 2) return Fail(words_[1].column, "missing argument: expect PATTERN");
    const auto text = RestText(line_, words_, 1, end, raw_, error_);
    if (!text) return;
    if (text->empty()) return Fail(words_[1].column, "empty pattern");
    // The regular expression library misreads a back-reference of many digits (its number
    // overflows), and a script has no use for one beyond \\99.
    static const std::regex longReference("\\\\[0-9]{3}");
    if (std::regex_search(*text, longReference))
      return Fail(words_[1].column, "bad pattern: a back-reference of more than two digits");
    // A repeat count overflows the same way, and a large one (nested: its product) builds a
    // matcher of that many states; the text searched is at most 4 KiB anyway.
    static const std::regex longCount("\\{[0-9]*,?[0-9]{4}");
    // The search finds four digits in a row in either count, so {1000} and {1,1000} are refused
    // while {999} and {1,999} pass.
    if (std::regex_search(*text, longCount))
      return Fail(words_[1].column, "bad pattern: a repeat count of more than three digits");
    try {
      step_.pattern = std::make_shared<const std::regex>(*text);
    } catch (const std::regex_error& error) {
      return Fail(words_[1].column, "bad pattern: " + std::string(error.what()));
    }
    step_.text = *text;
  }
  void Save() {
    if (!Count(3, 3, "save FROM TO FILE")) return;
    const auto from = Address(1);
    const auto to = Address(2);
    if (!from || !to) return;
    // Equal addresses are allowed.
    if (*to < *from) return Fail(words_[2].column, "TO lies below FROM");
    step_.address = *from;
    step_.last = *to;
    File(3);
  }
  void Memory() {
    if (!Count(2, 1000, "memory ADDR BYTES...")) return;
    const auto address = Address(1);
    if (!address) return;
    step_.address = *address;
    for (size_t at = 2; at < words_.size(); ++at)
      MemoryWord(words_[at]);
    // Counts the room from the address through FFFF: at FFFE it is 10000 - FFFE = 2 bytes, so a
    // third one fails. Skipped after an error, when the bytes are incomplete.
    if (!error_ && step_.bytes.size() > 0x10000u - step_.address)
      Fail(words_[2].column, "the bytes run past FFFF");
  }
  // Hex pairs ("2A", "48454C") or quoted text.
  void MemoryWord(const Word& word) {
    if (word.quoted) {
      if (word.text.empty()) return Fail(word.column, "empty text");
      step_.bytes.insert(step_.bytes.end(), word.text.begin(), word.text.end());
      return;
    }
    if (word.text.size() % 2 != 0)
      return Fail(word.column, "bad bytes \"" + word.text + "\" (hex digit pairs)");
    for (size_t at = 0; at < word.text.size(); at += 2) {
      const std::optional<uint16_t> value = HexNumber(word.text.substr(at, 2), 2);
      // `at` counts characters within the word, so the error points at the bad pair: in 2A4G at
      // column 13 that is column 15.
      if (!value)
        return Fail(word.column + static_cast<int>(at),
                    "bad bytes \"" + word.text + "\" (hex digit pairs)");
      step_.bytes.push_back(static_cast<uint8_t>(*value));
    }
  }
  void End() {
    const size_t end = Within();
    // `end` alone and `end within 5` both leave this loop nothing to do, which means no register
    // is checked.
    for (size_t at = 1; at < end; ++at) {
      const Word& word = words_[at];
      const size_t equals = word.text.find('=');
      std::string name = word.text.substr(0, equals);
      std::transform(name.begin(), name.end(), name.begin(), ::toupper);
      // Without an equals sign `name` is the whole word, so npos is tested before `equals` is used
      // to find the value. Names are upper-cased first because IsRegisterName compares exactly:
      // ax=2a is stored as AX with 002A.
      if (equals == std::string::npos || !IsRegisterName(name))
        return Fail(word.column, "bad register check \"" + word.text + "\" (as AX=002A)");
      const std::optional<uint16_t> value = HexNumber(word.text.substr(equals + 1), 4);
      if (!value)
        return Fail(word.column + static_cast<int>(equals) + 1,
                    "bad value in \"" + word.text + "\" (1 to 4 hex digits)");
      step_.registers.emplace_back(name, *value);
    }
  }
  void OneSeconds() {
    if (!Count(1, 1, "SECONDS")) return;
    step_.seconds = Seconds(words_[1].text);
    if (!step_.seconds)
      Fail(words_[1].column,
           "bad time \"" + words_[1].text + "\" (seconds, more than 0, at most 3600)");
  }

  std::string_view line_;
  Step& step_;
  std::vector<Word> words_;
  bool raw_ = false;
  std::optional<LineError> error_;
};

// A text in UTF-8 as the board's code page 437; a text that is not UTF-8 is taken as code page
// 437 already. Nothing when a character has no code page 437 byte.
std::optional<std::string> ToCp437(const std::string& text, std::string& missing) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      out += text[at++];
      continue;
    }
    // Bytes 80 to C1 cannot start a UTF-8 character and give length 0. That, a sequence cut short
    // or a wrong following byte makes the function return the whole text unchanged, dropping what
    // it has converted so far.
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || at + static_cast<size_t>(length) > text.size()) return text;
    // The mask keeps the lead byte's payload: 1F, 0F or 07 for lengths 2, 3 and 4. For C3 A9 that
    // is 03, then 03 << 6 | 29 = E9, the code of é.
    char32_t code = lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + static_cast<size_t>(i)]);
      if ((next & 0xC0) != 0x80) return text;
      code = code << 6 | (next & 0x3F);
    }
    const std::optional<uint8_t> byte = host::UnicodeToCp437(code);
    if (!byte) {
      missing = text.substr(at, static_cast<size_t>(length));
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
    at += static_cast<size_t>(length);
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string ScriptError::Text() const {
  return origin + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

ParseResult ParseScript(std::string_view text, const std::string& origin, int firstLine) {
  ParseResult result;
  result.script.origin = origin;
  int number = firstLine;
  // The <= allows a last line without a newline. Each pass sets start one past the line's end, so
  // after the last line it is size + 1 and the loop ends. Skipped lines are still numbered,
  // because the count goes up in the loop header.
  for (size_t start = 0; start <= text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    Step step;
    step.origin = origin;
    step.line = number;
    step.source = std::string(trimmed);
    // The parser gets the line with its leading blanks, not `trimmed`, so that columns match what
    // an editor shows.
    if (const auto error = LineParser(line, step).Parse()) {
      // The steps before the bad line stay in result.script, so a caller must look at error before
      // using them.
      result.error = ScriptError{origin, number, error->column, error->message};
      return result;
    }
    // What goes to the board or comes from it is code page 437; a script is written in UTF-8.
    std::string missing;
    const std::optional<std::string> text = ToCp437(step.text, missing);
    const std::optional<std::string> bytes =
        ToCp437(std::string(step.bytes.begin(), step.bytes.end()), missing);
    if (!text || !bytes) {
      result.error = ScriptError{origin, number, step.column,
                                 "\"" + missing + "\" has no code page 437 character"};
      return result;
    }
    step.text = *text;
    step.bytes.assign(bytes->begin(), bytes->end());
    result.script.steps.push_back(std::move(step));
  }
  return result;
}

// Works in one pass from left to right, and inserted text is not searched again, so a submission
// whose own name contains $NAME is safe from a second replacement. For work/lab1.hex, $FILE gives
// the path as passed and $NAME gives lab1. No word boundary is needed: $NAME.out becomes lab1.out.
std::string Substitute(const std::string& text, const std::string& submission) {
  const std::string name = std::filesystem::path(submission).stem().string();
  std::string result;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, 5, "$FILE") == 0) {
      result += submission;
      at += 5;
    } else if (text.compare(at, 5, "$NAME") == 0) {
      result += name;
      at += 5;
    } else {
      result += text[at++];
    }
  }
  return result;
}

bool NamesSubmission(const std::string& text) {
  return text.find("$FILE") != std::string::npos || text.find("$NAME") != std::string::npos;
}

bool IsRegisterName(std::string_view name) {
  static constexpr std::string_view kNames[] = {"AX", "BX", "CX", "DX", "SP", "BP", "SI",
                                                "DI", "DS", "ES", "SS", "CS", "IP", "FL"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace vekrun
