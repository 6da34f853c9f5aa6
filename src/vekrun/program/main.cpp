// vekrun: runs a script of board steps once per submission, on simulated boards or on a
// lab's real ones, and reports a table, JSON or JUnit. The composition root: options, the
// script and its set-up checks, the run pool and the reports.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/board_options.h"
#include "vekrun/lines/board_lines.h"
#include "vekrun/parsing/script.h"
#include "vekrun/parsing/vekrun_options.h"
#include "vekrun/report/report.h"
#include "vekrun/running/run_pool.h"

// Turns the command line into a run plan, carries it out and reports the outcome through the exit
// status. main copies the environment into a map, parses the arguments, answers help and version
// itself and hands everything else to Run. Run fills one RunPlan step by step and returns at the
// first set-up problem; the checks that need no board come before the board lines are opened. The
// opened lines then move into RunAll, whose worker threads report back through ProgressLine, and
// the reports are printed once that display is gone.
extern char** environ;

namespace vekrun {

namespace {

constexpr int kAllPassed = 0;
// Also covers runs that ended in an error, not just failed ones.
constexpr int kSomeFailed = 1;
// Also returned when the JUnit file cannot be written, even though the runs are over and their
// results printed by then.
constexpr int kSetupError = 2;

int SetupError(const std::string& text) {
  std::fprintf(stderr, "vekrun: %s\n", text.c_str());
  return kSetupError;
}

// The script file's steps, then those of -e, numbered as command-line steps.
bool LoadScript(const VekrunOptions& options, Script& script, std::string& error) {
  if (!options.scriptFile.empty()) {
    std::ifstream in(options.scriptFile, std::ios::binary);
    // On Linux a directory can be opened for reading and fails only at the first read, so without
    // this test it would pass for an empty script.
    if (!in || std::filesystem::is_directory(options.scriptFile)) {
      error = options.scriptFile + ": cannot be read";
      return false;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ParseResult parsed = ParseScript(text, options.scriptFile);
    if (parsed.error) {
      error = parsed.error->Text();
      return false;
    }
    script = std::move(parsed.script);
  } else {
    script.origin = "-e";
  }
  for (size_t i = 0; i < options.steps.size(); ++i) {
    // The number counts from 1: a blank third -e is reported as "-e:3:1: an empty step".
    ParseResult parsed = ParseScript(options.steps[i], "-e", static_cast<int>(i) + 1);
    if (parsed.error) {
      error = parsed.error->Text();
      return false;
    }
    if (parsed.script.steps.empty()) {
      error = "-e:" + std::to_string(i + 1) + ":1: an empty step";
      return false;
    }
    // One -e may hold several steps; all go behind those already there, and script.origin stays
    // that of the file.
    for (Step& step : parsed.script.steps)
      script.steps.push_back(std::move(step));
  }
  // Tested only after both sources are joined, so a script file without steps is accepted as long
  // as -e supplies some.
  if (script.steps.empty()) {
    error = script.origin + ": no steps";
    return false;
  }
  return true;
}

// Files the script names outright must be there before any board is touched; those that
// name the submission are each run's own business.
bool CheckFiles(const Script& script, bool haveSubmissions, std::string& error) {
  for (const Step& step : script.steps) {
    if (step.file.empty() && step.kind != StepKind::kSave) continue;
    // Only load and send need their file beforehand; for other kinds a missing file is no error
    // here.
    const bool input = step.kind == StepKind::kLoad || step.kind == StepKind::kSend;
    const std::string at = step.origin + ":" + std::to_string(step.line) + ":" +
                           std::to_string(step.fileColumn) + ": ";
    if (NamesSubmission(step.file)) {
      if (!haveSubmissions) {
        error = at + "\"" + step.file + "\" names the submission, but none was given";
        return false;
      }
      continue;
    }
    // A directory of that name is refused too.
    if (input && !std::filesystem::is_regular_file(step.file)) {
      error = at + "no file \"" + step.file + "\"";
      return false;
    }
  }
  return true;
}

// Takes the boards from exactly one source. A first COM setting of kind Board does not conflict
// with a boards file; any other kind, None included, does.
bool PlanBoards(const VekrunOptions& options, RunPlan& plan, std::string& error) {
  const host::ComSetting& com1 = options.host.com[0];
  if (!options.boardsFile.empty()) {
    if (com1.kind != host::ComSetting::Kind::Board) {
      error = "--boards and --com1 name the board line twice; give one";
      return false;
    }
    return ReadBoardsFile(options.boardsFile, plan.boards, error);
  }
  if (com1.kind == host::ComSetting::Kind::None) {
    error = "--com1=none: no board line to run on";
    return false;
  }
  plan.boards.push_back({.setting = com1, .label = LineLabel(com1), .origin = "--com1"});
  return true;
}

// Every real board line must open now: a set-up error is told before any run starts. The
// lines stay open for the runs (a pseudo terminal's far end may hold it once it is let go).
bool OpenBoards(const RunPlan& plan, std::vector<OpenedLine>& opened, std::string& error) {
  for (const BoardEntry& entry : plan.boards) {
    // A simulated board gets an empty slot, so that opened[i] always belongs to plan.boards[i],
    // the pairing RunAll works by.
    opened.emplace_back();
    if (entry.setting.kind == host::ComSetting::Kind::Board) continue;
    opened.back() = OpenBoardLine(entry, plan.boardOptions);
    if (!opened.back().link) {
      error = opened.back().error;
      return false;
    }
  }
  return true;
}

// The answer goes into the settings shared by all runs, so a single board without modem lines
// turns them off for the whole batch.
bool HasModemLines(const RunPlan& plan) {
  for (const BoardEntry& entry : plan.boards)
    if (entry.setting.noModemLines) return false;
  return true;
}

// "done 3/12  failed 1  running 4  12.3 s", rewritten in place on a terminal when a run
// starts or ends and twice a second for the time.
class ProgressLine {
 public:
  static constexpr auto kRefresh = std::chrono::milliseconds(500);

  explicit ProgressLine(bool shown) : shown_(shown), start_(std::chrono::steady_clock::now()) {
    // Started in the body, when every member, including those declared after shown_, is ready for
    // the new thread.
    if (shown_) ticker_ = std::thread([this] { Tick(); });
  }
  // Covers early exits: destroying a std::thread that is still joinable ends the program. After an
  // explicit Clear this does nothing, as shown_ is false by then.
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Called from the pool's worker threads. shown_ is read without the lock because Run calls Clear
  // only after RunAll has joined those workers.
  void Show(const Progress& progress) {
    if (!shown_) return;
    std::lock_guard lock(mutex_);
    progress_ = progress;
    Draw();
  }
  // Ends the ticker and takes the line off the screen.
  void Clear() {
    if (!shown_) return;
    {
      // Set under the lock so that the ticker cannot miss it between testing the flag and going to
      // sleep. The lock must be released before the join, since the ticker needs it to wake up and
      // leave.
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_all();
    ticker_.join();
    // Erased after the join; a ticker still running could draw the line again.
    std::fputs("\r\x1b[K", stdout);
    std::fflush(stdout);
    shown_ = false;
  }

 private:
  void Tick() {
    std::unique_lock lock(mutex_);
    // wait_for gives false when the time is up, which redraws, and true once ending_ is set. The
    // mutex is free during the wait, so Show can get in.
    while (!wake_.wait_for(lock, kRefresh, [this] { return ending_; }))
      Draw();
  }
  // The caller holds mutex_. The escape sequence at the end erases what a longer previous text
  // left on the line.
  void Draw() {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::fprintf(stdout, "\rdone %zu/%zu  failed %zu  running %zu  %.1f s\x1b[K", progress_.done,
                 progress_.total, progress_.failed, progress_.running, elapsed);
    // Without a newline the text could otherwise stay in the buffer.
    std::fflush(stdout);
  }

  bool shown_;
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;
  Progress progress_;
  std::thread ticker_;
};

int Run(const VekrunOptions& options) {
  RunPlan plan;
  std::string error;
  if (!LoadScript(options, plan.script, error)) return SetupError(error);
  if (!CheckFiles(plan.script, !options.submissions.empty(), error)) return SetupError(error);
  for (const std::string& arg : options.host.boardOptions) {
    error = board::ParseBoardOption(arg, plan.boardOptions);
    if (!error.empty()) return SetupError(error);
  }
  if (!PlanBoards(options, plan, error)) return SetupError(error);
  std::vector<OpenedLine> opened;
  if (!OpenBoards(plan, opened, error)) return SetupError(error);
  if (!options.transcriptDir.empty()) {
    std::error_code failed;
    std::filesystem::create_directories(options.transcriptDir, failed);
    if (failed)
      return SetupError("--transcript " + options.transcriptDir + ": " + failed.message());
  }
  plan.submissions = options.submissions;
  // RunAll makes one run per entry, so a script without submissions needs one empty name; the
  // reports show the script's origin in its place.
  if (plan.submissions.empty()) plan.submissions.push_back("");
  plan.settings = {.timeout = options.timeout, .modemLines = HasModemLines(plan)};
  plan.baud = options.baud;
  plan.jobs = options.jobs;
  plan.transcriptDir = options.transcriptDir;

  // JSON output and redirected output stay free of control sequences.
  ProgressLine progress(!options.json && isatty(STDOUT_FILENO));
  std::vector<RunResult> results = RunAll(
      plan, [&progress](const Progress& state) { progress.Show(state); }, std::move(opened));
  // The ticker must have stopped before anything else is printed, or it would draw into the
  // report.
  progress.Clear();
  for (RunResult& result : results)
    if (result.submission.empty()) result.submission = plan.script.origin;
  if (options.json) {
    for (const RunResult& result : results)
      std::printf("%s\n", FormatJson(result).c_str());
  } else {
    std::fputs(FormatTable(results).c_str(), stdout);
  }
  if (!options.junitFile.empty()) {
    std::ofstream out(options.junitFile, std::ios::trunc);
    // A script "labs/echo.txt" gives the suite name "echo".
    const std::string suite = std::filesystem::path(plan.script.origin).stem().string();
    out << FormatJunit(results, suite.empty() ? "vekrun" : suite);
    if (!out) return SetupError("--junit " + options.junitFile + ": cannot be written");
  }
  for (const RunResult& result : results)
    if (result.status != RunStatus::kPassed) return kSomeFailed;
  return kAllPassed;
}

}  // namespace

}  // namespace vekrun

int main(int argc, char** argv) {
  host::Environment environment;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text = *entry;
    // Split at the first "=", so "A=b=c" gives A the value "b=c"; an entry without one is left
    // out.
    const size_t equals = text.find('=');
    if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  vekrun::VekrunOptions options;
  const std::string error = vekrun::ParseOptions({argv + 1, argv + argc}, environment, options);
  if (!error.empty()) {
    std::fprintf(stderr, "vekrun: %s\nTry 'vekrun --help' for more information.\n", error.c_str());
    return 2;
  }
  // Help wins when both help and version are asked for, and neither reaches the script or a board.
  if (options.help) {
    std::fputs(vekrun::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("vekrun (vek) %s\n", VEK_VERSION);
    return 0;
  }
  return vekrun::Run(options);
}
