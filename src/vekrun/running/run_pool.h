// Runs a script once per submission: on a fresh simulated board each, `jobs` at a time, or
// shared out over a list of boards so that each board runs one submission at a time. A board
// that stops answering (it no longer answers ESC with BEL after a failed step, or its line
// cannot be opened) is taken out and its run given to another board; the result says so.
// Results come back in the submissions' order whatever order the runs finish in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/board_options.h"
#include "vekrun/lines/board_lines.h"
#include "vekrun/parsing/script.h"
#include "vekrun/running/run_result.h"
#include "vekrun/running/runner.h"

namespace vekrun {

struct RunPlan {
  Script script;
  std::vector<std::string> submissions;  // one empty name for a run without submissions
  RunSettings settings;
  uint32_t baud = 9600;
  board::BoardOptions boardOptions;  // for simulated boards
  // The boards to share the runs out over; one simulated board means a fresh one per run.
  std::vector<BoardEntry> boards;
  int jobs = 1;               // simulated boards at once
  std::string transcriptDir;  // empty: no transcripts
};

struct Progress {
  size_t done = 0;
  size_t failed = 0;
  size_t running = 0;
  size_t total = 0;
};

using ProgressFn = std::function<void(const Progress&)>;

// `opened`: lines already open for plan.boards, by index (the ones checked before the runs);
// a real board's line is opened once, if not given here, and serves all its runs.
std::vector<RunResult> RunAll(const RunPlan& plan, const ProgressFn& progress = {},
                              std::vector<OpenedLine> opened = {});

// The transcript file of a run: the submission's file name with ".log", numbered so that two
// submissions of the same name keep apart.
std::string TranscriptName(const std::string& submission, size_t index);

}  // namespace vekrun
