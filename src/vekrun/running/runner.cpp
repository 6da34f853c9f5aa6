/*
 * Plays a script against a board over one line: Run takes the steps in order, Do picks the method
 * for each, and the first outcome that is not passed ends the run. The steps share mark_, the
 * place in the received text where unread output begins; a wait that succeeds moves it past its
 * match, so the next one does not see the same answer twice. Monitor dialogs go through Command,
 * which lets the line fall quiet, types the text and leaves the answer to WaitText, WaitPattern or
 * WaitPrompt. Deadlines are absolute times on the line's clock.
 */
#include "vekrun/running/runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "board/intel_hex.h"
#include "vekrun/running/record_check.h"

namespace vekrun {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07;
constexpr int kEscTries = 11;  // as vekmon's start: at most 11 ESC, 100 ms apart
constexpr pc::Nanos kEscPeriod = 100 * pc::kMillisecond;
constexpr pc::Nanos kPromptWait = pc::kSecond;
constexpr pc::Nanos kEchoWait = pc::kSecond;  // the patch's wait for each echo
constexpr pc::Nanos kPatchGap = 60 * pc::kMillisecond;
constexpr size_t kShownLines = 5;
// WaitPattern divides the unread length by this: with 800 bytes waiting, more than 100 new ones
// must come before the next search.
constexpr size_t kSearchGrowth = 8;
// A pattern is searched in at most the last this many bytes: the library's matcher recurses
// per character and would overrun a thread's stack on a long flood.
constexpr size_t kSearchWindow = 4 * 1024;
// Before a command the line is to be quiet for this long (at least ten character times);
// a board that keeps sending gets the command after the longest wait all the same.
constexpr pc::Nanos kQuietLeast = 20 * pc::kMillisecond;
constexpr pc::Nanos kQuietLongest = pc::kSecond;
// vekmon's CASIN/CASOUT patch: M, the address, hex mode and the five bytes, then ESC.
constexpr std::string_view kPatch = "M\rFC87\rH\r43 00 C3 52 00 \r\x1b";

// Static, so the expression is compiled once and then shared by the runs; it accepts both "KMD >"
// and "KMD+>".
const std::regex& PromptPattern() {
  static const std::regex pattern("KMD[ +]>");
  return pattern;
}

StepOutcome Fail(std::string expected) {
  return {false, std::move(expected)};
}

// Printable ASCII stays and any other byte becomes <HH>, so "A\r" gives "A<0D>". The loop variable
// must be unsigned: a negative char would be widened and print as more than two digits.
std::string Shown(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      text += hex;
    }
  }
  return text;
}

// Read with the file's own descriptor, not a stream: opening and closing a stdio stream takes
// the process's one lock on its list of streams, which the parallel runs would queue on.
std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  struct stat info {};
  // open() succeeds on a directory when only reading is asked for, so it is caught here to give a
  // clearer message than a failed read would.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    error = "cannot open " + path + ": a directory";
    return std::nullopt;
  }
  std::string text;
  char buffer[16 * 1024];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) != 0) {
    // A signal came before any data did; the same read is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  // got keeps how the loop ended: 0 at the end of the file, negative on an error. After an error
  // the part already read is dropped, not returned.
  if (got < 0) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  return text;
}

// The lines vekmon would send of an Intel HEX file: read in text mode, each with LF as its
// only line end; a last line without one is not sent. Each must pass the record test.
std::optional<std::vector<std::string>> HexLines(const std::string& path, std::string& error) {
  const std::optional<std::string> text = ReadFile(path, error);
  if (!text) return std::nullopt;
  std::vector<std::string> lines;
  for (size_t start = 0; start < text->size();) {
    const size_t end = text->find('\n', start);
    if (end == std::string::npos) break;
    std::string line = text->substr(start, end - start);
    start = end + 1;
    // Every CR goes, wherever it stands in the line, so files with CR LF and with LF alone give
    // the same records.
    std::erase(line, '\r');
    line += '\n';
    // The LF just added is counted, so 78 characters before it are the most that pass.
    if (line.size() > 79) {
      error = path + " line " + std::to_string(lines.size() + 1) + ": longer than 79 characters";
      return std::nullopt;
    }
    // The test gets the record without its first character, the place of the colon. The line holds
    // at least its LF, so substr(1) cannot throw.
    if (RecordBad(std::string_view(line).substr(1))) {
      // Each earlier line was kept or ended the function, so the number of kept lines plus one is
      // this line's number in the file.
      error = path + " line " + std::to_string(lines.size() + 1) + ": not a valid record (" +
              Shown(line.substr(0, line.size() - 1)) + ")";
      return std::nullopt;
    }
    lines.push_back(std::move(line));
  }
  if (lines.empty()) {
    error = path + ": no records";
    return std::nullopt;
  }
  return lines;
}

// Used for what is typed to the board and for what is compared with its output, in Go and End, so
// its digits must look just as the board prints them.
std::string ToText(uint16_t value) {
  return board::HexWord(value);
}

}  // namespace

// The switch has no default, which lets a compiler warn when a new status lacks its name; the last
// return serves only values outside the enumeration.
const char* StatusName(RunStatus status) {
  switch (status) {
    case RunStatus::kPassed:
      return "passed";
    case RunStatus::kFailed:
      return "failed";
    case RunStatus::kError:
      return "error";
  }
  return "?";
}

// The line and the script are held by reference and must outlive the runner. The settings are a
// copy, so a timeout step changes them for this runner alone.
Runner::Runner(Line& line, const Script& script, std::string submission, RunSettings settings)
    : line_(line), script_(script), submission_(std::move(submission)), settings_(settings) {}

// Sets only kPassed or kFailed. The fields about the failed step are written on a failure and
// otherwise stay as the caller passed them in.
void Runner::Run(RunResult& result) {
  const pc::Nanos start = line_.Now();
  result.status = RunStatus::kPassed;
  for (size_t i = 0; i < script_.steps.size(); ++i) {
    const Step& step = script_.steps[i];
    const StepOutcome outcome = Do(step);
    if (outcome.passed) continue;
    result.status = RunStatus::kFailed;
    result.failedStep = static_cast<int>(i) + 1;
    result.stepLine = step.line;
    result.stepSource = Substitute(step.source, submission_);
    result.expected = outcome.expected;
    // Taken before the closing WaitQuiet, so it shows the output as it stood when the step failed.
    result.lastLines = LastLines();
    break;
  }
  WaitQuiet();  // the board's last answer belongs in the transcript too
  result.seconds = static_cast<double>(line_.Now() - start) / pc::kSecond;
}

// A step's own seconds win over the general timeout; without a step, or with one that names no
// time, the timeout counts. The span starts at this call, so a caller that types first should ask
// for the deadline afterwards.
pc::Nanos Runner::Deadline(const Step* step) const {
  const double seconds = step && step->seconds ? *step->seconds : settings_.timeout;
  return line_.Now() + static_cast<pc::Nanos>(std::llround(seconds * pc::kSecond));
}

StepOutcome Runner::Do(const Step& step) {
  switch (step.kind) {
    case StepKind::kReset:
      return Reset();
    case StepKind::kPatch:
      return Patch();
    case StepKind::kLoad:
      return Load(step);
    case StepKind::kSend:
      return SendFile(step);
    case StepKind::kGo:
      return Go(step);
    case StepKind::kType:
      // A type step is a keys step with a CR added. Neither waits for quiet first, unlike Command.
      return Keys(step.text + "\r");
    case StepKind::kKeys:
      return Keys(step.text);
    case StepKind::kExpect:
      return Expect(step);
    case StepKind::kSave:
      return Save(step);
    case StepKind::kMemory:
      return Memory(step);
    case StepKind::kEnd:
      return End(step);
    case StepKind::kWait:
      line_.Pause(static_cast<pc::Nanos>(std::llround(*step.seconds * pc::kSecond)));
      return {};
    case StepKind::kTimeout:
      // Holds for the steps after this one, until another timeout step; steps with their own
      // seconds are not affected.
      settings_.timeout = *step.seconds;
      return {};
  }
  return {};
}

// Sends ESC until a BEL comes back, then waits for the prompt behind it. The results of Send and
// WaitUntil are not looked at, because the loop condition searches the text again before each try.
StepOutcome Runner::Reset() {
  line_.SetOutputs(true, true);
  // Only a BEL received from here on counts, not one left over from earlier output.
  const size_t from = line_.received().size();
  size_t bel = std::string::npos;
  auto answered = [&] {
    bel = line_.received().find(static_cast<char>(kBel), from);
    return bel != std::string::npos;
  };
  for (int tries = 0; tries < kEscTries && !answered(); ++tries) {
    line_.Send(kEsc, line_.Now() + kEscPeriod);
    line_.WaitUntil(line_.Now() + kEscPeriod, answered);
  }
  if (!answered()) return Fail("BEL (07) in answer to ESC; the board did not answer");
  // The prompt must follow the BEL; one that was shown before it does not count.
  mark_ = bel + 1;
  return WaitPrompt(line_.Now() + kPromptWait);
}

// The mark goes to the end of the text first, so nothing from the failed step is read as an
// answer. Since Reset also waits for the prompt, a BEL alone is not enough for true.
bool Runner::BoardAnswers() {
  mark_ = line_.received().size();
  return Reset().passed;
}

// Sends the patch one byte at a time, each only after something came back for the one before. Any
// received byte counts as the echo; its value is not compared.
StepOutcome Runner::Patch() {
  for (size_t i = 0; i < kPatch.size(); ++i) {
    // Noted before the byte is sent, so that an echo arriving during Send still counts as new.
    const size_t from = line_.received().size();
    const auto byte = static_cast<uint8_t>(kPatch[i]);
    if (!line_.Send(byte, line_.Now() + kCtsWait))
      return Fail("CTS to send byte " + std::to_string(i + 1) + " of the patch");
    if (!line_.WaitUntil(line_.Now() + kEchoWait, [&] { return line_.received().size() > from; }))
      return Fail("an echo of byte " + std::to_string(i + 1) + " (" + Shown(kPatch.substr(i, 1)) +
                  ") of the patch");
    // The last byte is the ESC. Putting the mark where its answer begins keeps WaitPrompt from
    // taking a prompt shown earlier in the patch.
    if (i + 1 == kPatch.size()) mark_ = from;
    line_.Pause(kPatchGap);
  }
  return WaitPrompt(line_.Now() + kPromptWait);
}

// Does not read the echo or move the mark, so whatever the board answers is left for the next
// wait. When a key is held off, the ones before it have already gone out.
StepOutcome Runner::Keys(const std::string& text) {
  for (unsigned char c : text) {
    if (!line_.Send(c, line_.Now() + kCtsWait))
      return Fail("CTS to send the key " + Shown(std::string(1, static_cast<char>(c))) +
                  "; the board holds it off");
    line_.Pause(kKeyGap);
  }
  return {};
}

// An empty text still sends the CR; Load answers the offset question that way when the step gives
// no offset.
StepOutcome Runner::Command(const std::string& text) {
  WaitQuiet();
  return Keys(text + "\r");
}

void Runner::WaitQuiet() {
  // The longer of the two spans: at 1 ms a character ten characters take 10 ms, so 20 ms applies;
  // at 5 ms a character it is 50 ms.
  const pc::Nanos quiet = std::max<pc::Nanos>(kQuietLeast, 10 * line_.characterTime());
  const pc::Nanos deadline = line_.Now() + kQuietLongest;
  for (size_t seen = line_.received().size(); line_.Now() < deadline;) {
    // No new byte within the quiet span means the line is at rest. The span is cut at the deadline
    // so that the last round cannot overrun it.
    if (!line_.WaitUntil(std::min(line_.Now() + quiet, deadline),
                         [&] { return line_.received().size() > seen; }))
      return;
    seen = line_.received().size();
  }
}

// Gives the text from "***" up to its line end. While the line end has not arrived the result is
// empty, as if there were no error, so WaitText goes on waiting and reports the message whole.
std::string Runner::BoardError(size_t from) const {
  const std::string& received = line_.received();
  const size_t at = received.find("***", from);
  if (at == std::string::npos) return {};
  const size_t end = received.find_first_of("\r\n", at);
  if (end == std::string::npos) return {};
  return received.substr(at, end - at);
}

StepOutcome Runner::WaitText(const std::string& text, pc::Nanos deadline, size_t* end) {
  size_t found = std::string::npos;
  std::string error;
  const bool done = line_.WaitUntil(deadline, [&] {
    // The text is looked for before the error, so it wins when both have arrived. On a failure the
    // mark stays where it was.
    found = line_.received().find(text, mark_);
    if (found != std::string::npos) return true;
    error = BoardError(mark_);
    return !error.empty();
  });
  if (done && found != std::string::npos) {
    mark_ = found + text.size();
    if (end) *end = mark_;
    return {};
  }
  const std::string wanted = "\"" + Shown(text) + "\"";
  if (!error.empty()) return Fail(wanted + "; the board answered \"" + error + "\"");
  return Fail(wanted + "; nothing like it came in time");
}

// A board that floods the line would have the whole text searched again for each byte; the
// search waits instead until the text has grown by an eighth since the last one (at once
// while it is short), or by a whole window once it fills the window, and runs once more at
// the deadline, so the work stays linear in what comes.
StepOutcome Runner::WaitPattern(const std::regex& pattern, const std::string& shown,
                                pc::Nanos deadline, std::smatch* match) {
  std::smatch found;
  const std::string& received = line_.received();
  // npos stands for "not searched yet" and makes the first check search at once, whatever the
  // length.
  size_t checked = std::string::npos;
  size_t from = mark_;
  auto search = [&] {
    checked = received.size();
    // Starts at the mark or at the window's edge, whichever is later: with the mark at 1000 and
    // 10000 bytes received, the search begins at 5904.
    from = std::max(mark_, received.size() > kSearchWindow ? received.size() - kSearchWindow : 0);
    return std::regex_search(received.begin() + static_cast<std::ptrdiff_t>(from), received.end(),
                             found, pattern);
  };
  const bool done = line_.WaitUntil(deadline, [&] {
    const size_t waiting = received.size() - mark_;
    // Below 8 waiting bytes the division gives 0, so any new byte leads to a search.
    const size_t growth = waiting < kSearchWindow ? waiting / kSearchGrowth : kSearchWindow;
    if (checked != std::string::npos && received.size() - checked <= growth) return false;
    return search();
  });
  // At the deadline a last search is made only if bytes came since the previous one; otherwise
  // that one has already seen everything.
  if (!done && (received.size() == checked || !search()))
    return Fail(shown + "; nothing matched in time");
  // The match position counts from the start of the searched part, so that start is added: 5904
  // with position 10 and length 5 puts the mark at 5919.
  mark_ = from + static_cast<size_t>(found.position(0) + found.length(0));
  if (match) *match = found;
  return {};
}

StepOutcome Runner::WaitPrompt(pc::Nanos deadline) {
  return WaitPattern(PromptPattern(), "the prompt \"KMD >\"", deadline);
}

StepOutcome Runner::Expect(const Step& step) {
  const std::string shown = "/" + Shown(step.text) + "/";
  if (step.pattern) return WaitPattern(*step.pattern, shown, Deadline(&step));
  // The temporary expression lives until the return statement is done, so it lasts for the whole
  // wait.
  return WaitPattern(std::regex(step.text), shown, Deadline(&step));
}

StepOutcome Runner::Go(const Step& step) {
  const std::string address = ToText(step.address);
  StepOutcome outcome = Command("G " + address);
  if (!outcome.passed) return outcome;
  // The mark ends up right behind the start message, so the steps that follow read the program's
  // own output from its first byte.
  return WaitText("PROGRAMM START " + address + "\r\n", Deadline());
}

StepOutcome Runner::End(const Step& step) {
  // The board's words for a program's end: its own, or those for a fault that stopped it (a
  // program's output may hold "***" too, so only these count).
  static const std::regex ended(
      "PROGRAMM ENDE[\\r\\n]|\\*\\*\\* (UNGUELTIGER BEFEHL|HALT BEI|INT [0-9A-F]{2} "
      "OHNE)[^\\r\\n]*[\\r\\n]");
  std::smatch match;
  if (!WaitPattern(ended, "", Deadline(&step), &match).passed)
    return Fail("\"PROGRAMM ENDE\"; the program did not end in time");
  // Copied before the next wait, because the match only holds iterators into the received text,
  // which more input may move. The last character is the line end the pattern took along.
  const std::string words = match.str(0).substr(0, match.length(0) - 1);
  // WaitPrompt moves the mark, so the start of the register output is kept here; the text between
  // the two is searched for the values.
  const size_t registersAt = mark_;
  StepOutcome outcome = WaitPrompt(line_.Now() + kPromptWait);
  if (!outcome.passed) return outcome;
  // Checked only after the prompt has come, so the monitor is ready for input again even when the
  // step fails here.
  if (words.starts_with("***"))
    return Fail("the program to end by itself; the board said \"" + words + "\"");
  const std::string registers = line_.received().substr(registersAt, mark_ - registersAt);
  for (const auto& [name, value] : step.registers) {
    const size_t at = registers.find(name + "=");
    // Room is needed for the name, "=" and four digits: "AX=1234" found at 0 needs 0 + 2 + 5 = 7
    // characters.
    if (at == std::string::npos || at + name.size() + 5 > registers.size())
      return Fail(name + "=" + ToText(value) + "; the board showed no register line");
    const std::string shown = registers.substr(at + name.size() + 1, 4);
    if (shown != ToText(value))
      return Fail(name + "=" + ToText(value) + ", got " + name + "=" + shown);
  }
  return {};
}

StepOutcome Runner::Load(const Step& step) {
  const std::string path = Substitute(step.file, submission_);
  std::string error;
  // The whole file is read and tested before LOAD is typed, so a bad file fails the step without
  // leaving the board in the middle of its dialog.
  const std::optional<std::vector<std::string>> lines = HexLines(path, error);
  if (!lines) return Fail("an Intel HEX file to load: " + error);
  StepOutcome outcome = Command("LOAD");
  if (outcome.passed) outcome = WaitText("OFFSET: ", Deadline());
  if (outcome.passed) outcome = Command(step.hasOffset ? ToText(step.address) : "");
  if (outcome.passed) outcome = WaitText("START MIT <SPACE>\r\n", Deadline());
  if (!outcome.passed) return outcome;
  line_.Pause(100 * pc::kMillisecond);
  line_.Send(' ', line_.Now() + kCtsWait);
  for (const std::string& record : *lines) {
    for (unsigned char c : record) {
      if (!line_.Send(c, line_.Now() + kCtsWait))
        return Fail("CTS to send the records; the board holds it off");
      if (c == ':') line_.Pause(kRecordPause);
    }
  }
  // The second form needs its line end, so an error message is matched only once it is complete.
  static const std::regex answer("GELADEN: [0-9A-F]{4}-[0-9A-F]{4}|\\*\\*\\*[^\\r\\n]*[\\r\\n]");
  std::smatch match;
  outcome = WaitPattern(answer, "\"GELADEN: aaaa-bbbb\"", Deadline(), &match);
  if (!outcome.passed) return outcome;
  if (match.str(0).starts_with("***")) {
    line_.Send(kEsc, line_.Now() + kCtsWait);  // the board ignores the rest until ESC
    return Fail("\"GELADEN: aaaa-bbbb\"; the board answered \"" +
                match.str(0).substr(0, match.length(0) - 1) + "\"");
  }
  return WaitPrompt(line_.Now() + kPromptWait);
}

// Each question is answered only after it has appeared, and the first failure skips the rest of
// the dialog. On a failure records may hold a part of the output; the callers then do not use it.
StepOutcome Runner::Capture(uint16_t first, uint16_t last, std::string& records) {
  StepOutcome outcome = Command("SAVE");
  if (outcome.passed) outcome = WaitText("VON: ", Deadline());
  if (outcome.passed) outcome = Command(ToText(first));
  if (outcome.passed) outcome = WaitText("BIS: ", Deadline());
  if (outcome.passed) outcome = Command(ToText(last));
  if (outcome.passed) outcome = WaitText("STOP MIT <ESC>\r\n", Deadline());
  if (!outcome.passed) return outcome;
  line_.Pause(100 * pc::kMillisecond);
  line_.Send(' ', line_.Now() + kCtsWait);
  // As vekmon's capture: a line ends at each CR; from the first ":" on every byte but CR
  // goes into the file; the end record directly followed by LF ends it.
  std::string current;
  bool started = false;
  int count = 0;
  // One deadline for the whole transfer, set once; the silence limit below starts anew with each
  // wait.
  const pc::Nanos deadline = Deadline();
  // A read position of its own: the mark is moved only when the capture ends, well or badly.
  size_t at = mark_;
  for (;;) {
    const std::string& received = line_.received();
    for (; at < received.size(); ++at) {
      const char b = received[at];
      current += b;
      if (b == '\r') {
        // Lines are cut at CR, so the LF must stand before the CR for the end record to be seen
        // here.
        if (current.find(":00000001FF\n") != std::string::npos) {
          mark_ = at + 1;
          return WaitPrompt(line_.Now() + kPromptWait);
        }
        // Anything before the colon, such as the LF of the previous line end, is not part of the
        // record.
        const size_t colon = current.find(':');
        if (started && colon != std::string::npos &&
            RecordBad(std::string_view(current).substr(colon + 1))) {
          // ESC ends the board's output, as the prompt text "STOP MIT <ESC>" says.
          line_.Send(kEsc, line_.Now() + kCtsWait);
          mark_ = at + 1;
          return Fail("records with good checksums; record " + std::to_string(count) +
                      " is bad: " + Shown(current.substr(colon, current.size() - colon - 1)));
        }
        current.clear();
      }
      if (b == ':') {
        started = true;
        ++count;
      }
      // CR is left out here, and Save puts one before each LF when it writes the file.
      if (started && b != '\r') records += b;
    }
    const size_t seen = received.size();
    const pc::Nanos silence = std::min(line_.Now() + kSilence, deadline);
    if (!line_.WaitUntil(silence, [&] { return line_.received().size() > seen; })) {
      line_.Send(kEsc, line_.Now() + kCtsWait);
      // Skips the unfinished output, so that a later wait does not search it.
      mark_ = line_.received().size();
      return Fail(
          "the end record :00000001FF; the board " +
          std::string(line_.Now() >= deadline ? "did not finish in time" : "fell silent for 1 s"));
    }
  }
}

StepOutcome Runner::Save(const Step& step) {
  std::string records;
  StepOutcome outcome = Capture(step.address, step.last, records);
  if (!outcome.passed) return outcome;
  const std::string path = Substitute(step.file, submission_);
  // Opened only after the capture has passed, since opening empties the file: a failed capture
  // leaves an existing one as it was.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (char c : records) {
    if (c == '\n') out << '\r';  // the file's line ends are CR LF, as vekmon writes them
    out << c;
  }
  // Closing writes out what is still buffered, and an error there sets the stream's state, so the
  // test has to come after it.
  out.close();
  if (!out) return Fail("the captured records written to " + path + "; it cannot be written");
  return {};
}

StepOutcome Runner::Memory(const Step& step) {
  // The last address is included: 3 bytes from 1000 hex end at 1002. The step must hold at least
  // one byte.
  const auto last = static_cast<uint16_t>(step.address + step.bytes.size() - 1);
  std::string records;
  StepOutcome outcome = Capture(step.address, last, records);
  if (!outcome.passed) return outcome;
  // Keyed by address, so it does not matter how the board divides the range into records.
  std::map<uint16_t, uint8_t> read;
  std::istringstream lines(records);
  for (std::string record; std::getline(lines, record);) {
    const std::optional<board::HexRecord> parsed = board::ParseHexRecord(record);
    if (!parsed || parsed->type != board::kHexData) continue;
    for (size_t i = 0; i < parsed->data.size(); ++i)
      read[static_cast<uint16_t>(parsed->address + i)] = parsed->data[i];
  }
  std::string expected;
  std::string got;
  bool same = true;
  for (size_t i = 0; i < step.bytes.size(); ++i) {
    const auto address = static_cast<uint16_t>(step.address + i);
    const auto found = read.find(address);
    expected += (i ? " " : "") + board::HexByte(step.bytes[i]);
    // An address that no record covered shows as "--" and makes the comparison fail.
    got +=
        (i ? " " : "") + (found == read.end() ? std::string("--") : board::HexByte(found->second));
    same = same && found != read.end() && found->second == step.bytes[i];
  }
  if (same) return {};
  return Fail(ToText(step.address) + ": " + expected + ", read " + got);
}

StepOutcome Runner::SendFile(const Step& step) {
  if (!settings_.modemLines)
    return Fail("modem lines for the transfer; this line has none (no-modem-lines)");
  const std::string path = Substitute(step.file, submission_);
  std::string error;
  // Read in full before the handshake starts, so an unreadable file does not touch the modem
  // lines. An empty file still goes through the whole handshake and needs the receipt.
  const std::optional<std::string> bytes = ReadFile(path, error);
  if (!bytes) return Fail("a file to send: " + error);
  // The board's receiver listens only at a prompt it has sent whole, with nothing since.
  WaitQuiet();
  // xfer's framing: RTS only; DTR only for a second; both for a second; the bytes, each
  // released by the board's DSR and CTS; RTS only; both again; then CTS off is the receipt.
  line_.SetOutputs(false, true);
  line_.SetOutputs(true, false);
  line_.Pause(pc::kSecond);
  line_.SetOutputs(true, true);
  line_.Pause(pc::kSecond);
  for (size_t i = 0; i < bytes->size(); ++i) {
    // All four inputs off is taken as no receiver there and fails at once, without the wait below.
    const pc::ModemInputs in = line_.inputs();
    if (!in.cts && !in.dsr && !in.ri && !in.dcd)
      return Fail("the receiver to be ready before byte " + std::to_string(i + 1) +
                  "; CTS and DSR are off");
    if (!line_.WaitUntil(line_.Now() + pc::kSecond,
                         [&] { return line_.inputs().cts && line_.inputs().dsr; }) ||
        !line_.Send(static_cast<uint8_t>((*bytes)[i]), line_.Now() + pc::kSecond))
      return Fail("the board to take byte " + std::to_string(i + 1) + " of " +
                  std::to_string(bytes->size()) + "; CTS or DSR stayed off");
  }
  line_.Pause(100 * pc::kMillisecond);
  line_.SetOutputs(false, true);
  line_.Pause(150 * pc::kMillisecond);
  line_.SetOutputs(true, true);
  if (line_.inputs().cts) return Fail("the board's receipt (CTS off); CTS stayed on");
  // The board raises CTS again after its receipt; the next step may then type.
  line_.WaitUntil(line_.Now() + 2 * pc::kSecond, [&] { return line_.inputs().cts; });
  // Whatever was received during the transfer is passed over; the next wait starts with new
  // output.
  mark_ = line_.received().size();
  return {};
}

// Goes through the whole received text, not only from the mark. CR and LF both end a line and
// empty lines are dropped, so CR LF adds no blank one.
std::string Runner::LastLines() const {
  const std::string& received = line_.received();
  std::vector<std::string> lines;
  std::string current;
  for (char c : received) {
    if (c == '\n' || c == '\r') {
      if (!current.empty()) lines.push_back(std::move(current));
      // A string that was moved from has no specified content, so it is cleared before it is
      // filled again.
      current.clear();
      continue;
    }
    current += c;
  }
  if (!current.empty()) lines.push_back(std::move(current));
  std::string text;
  // With 8 lines this starts at 3 and shows the last 5. The test comes first because the unsigned
  // subtraction would wrap with fewer lines.
  for (size_t i = lines.size() > kShownLines ? lines.size() - kShownLines : 0; i < lines.size();
       ++i)
    text += Shown(lines[i]) + "\n";
  return text;
}

}  // namespace vekrun
