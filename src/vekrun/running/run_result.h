// What one run of a script on one submission came to.
#pragma once

#include <string>
#include <vector>

namespace vekrun {

enum class RunStatus {
  kPassed,
  kFailed,  // a step did not get what it waited for
  kError,   // the run could not be carried out: no board, a file that cannot be written
};

struct RunResult {
  std::string submission;
  RunStatus status = RunStatus::kError;
  // The step that failed: its number in the script (from 1), its line and text.
  int failedStep = 0;
  int stepLine = 0;
  std::string stepSource;
  std::string expected;            // what the step waited for, and what it got instead
  std::string lastLines;           // the board's last lines, one per line, control bytes as <HH>
  double seconds = 0;              // the run's time on the line's clock
  std::string board;               // the board line it ran on
  std::vector<std::string> notes;  // boards taken out on the way, and why
};

const char* StatusName(RunStatus status);

}  // namespace vekrun
