// The results of a batch for people and for CI systems: the table at the end, one JSON
// object per run, and a JUnit XML file.
#pragma once

#include <string>
#include <vector>

#include "vekrun/running/run_result.h"

namespace vekrun {

// The table (submission, status, failed step, time), then what each failed run waited for,
// the board's last lines, and the boards taken out.
std::string FormatTable(const std::vector<RunResult>& results);
// One line of JSON for a run.
std::string FormatJson(const RunResult& result);
// A JUnit XML document: one test suite named `suite`, one test case per run.
std::string FormatJunit(const std::vector<RunResult>& results, const std::string& suite);
// "3 passed, 1 failed, 0 errors"
std::string Summary(const std::vector<RunResult>& results);

}  // namespace vekrun
