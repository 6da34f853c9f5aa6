// Carries out a script's steps for one submission on one line, as vekmon and xfer would do
// them for a person at the keyboard, and reports the first step that fails.
#pragma once

#include <regex>
#include <string>

#include "vekrun/lines/line.h"
#include "vekrun/parsing/script.h"
#include "vekrun/running/run_result.h"

namespace vekrun {

struct RunSettings {
  double timeout = 5;      // seconds, for every wait a step does not time itself
  bool modemLines = true;  // false: the line has no handshake lines, so `send` cannot work
};

struct StepOutcome {
  bool passed = true;
  std::string expected;  // what was waited for and what came instead
};

class Runner {
 public:
  // How long a key waits for the board's CTS, and the gap after it, as vekmon's sender.
  static constexpr pc::Nanos kCtsWait = 100 * pc::kMillisecond;
  static constexpr pc::Nanos kKeyGap = 5 * pc::kMillisecond;
  // vekmon's pause after a record's ":" and its capture's silence limit.
  static constexpr pc::Nanos kRecordPause = 60 * pc::kMillisecond;
  static constexpr pc::Nanos kSilence = pc::kSecond;

  Runner(Line& line, const Script& script, std::string submission, RunSettings settings);

  // Fills status, the failed step and the board's last lines of `result`.
  void Run(RunResult& result);
  // After a failure: does the board still answer ESC with BEL? False: it stopped answering.
  bool BoardAnswers();

 private:
  StepOutcome Do(const Step& step);
  StepOutcome Reset();
  StepOutcome Patch();
  StepOutcome Load(const Step& step);
  StepOutcome SendFile(const Step& step);
  StepOutcome Go(const Step& step);
  StepOutcome Keys(const std::string& text);
  StepOutcome Expect(const Step& step);
  StepOutcome Save(const Step& step);
  StepOutcome Memory(const Step& step);
  StepOutcome End(const Step& step);

  // Waits for `text` from the mark on; fails on a "***" line of the board first.
  StepOutcome WaitText(const std::string& text, pc::Nanos deadline, size_t* end = nullptr);
  StepOutcome WaitPattern(const std::regex& pattern, const std::string& shown, pc::Nanos deadline,
                          std::smatch* match = nullptr);
  StepOutcome WaitPrompt(pc::Nanos deadline);
  // A monitor command line: typed once the board has been quiet a moment, so that it does
  // not land in the middle of what the board is still sending.
  StepOutcome Command(const std::string& line);
  void WaitQuiet();
  // The monitor's SAVE of first..last: the records as vekmon writes them into a file.
  StepOutcome Capture(uint16_t first, uint16_t last, std::string& records);
  pc::Nanos Deadline(const Step* step = nullptr) const;
  std::string BoardError(size_t from) const;
  std::string LastLines() const;

  Line& line_;
  const Script& script_;
  std::string submission_;
  RunSettings settings_;
  size_t mark_ = 0;  // where the next step that reads the board's output starts
};

}  // namespace vekrun
