#include "vekrun/running/run_pool.h"

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "vekrun/lines/line.h"
#include "vekrun/lines/transcript.h"

namespace vekrun {

namespace {

enum class Attempt { kFinished, kBoardLost };

// One run on one board line: `opened` is the board's line, opened here for a fresh simulated
// board each time, and for a real board at its first run only. kBoardLost: the result is to
// be discarded and the run given to another board.
Attempt RunOne(const RunPlan& plan, const BoardEntry& entry, OpenedLine& opened, size_t index,
               bool again, RunResult& result, std::string& lostWhy) {
  result.submission = plan.submissions[index];
  result.board = entry.label;
  std::string transcriptPath;
  if (!plan.transcriptDir.empty())
    transcriptPath =
        (std::filesystem::path(plan.transcriptDir) / TranscriptName(result.submission, index))
            .string();
  Transcript transcript(transcriptPath, again);
  if (transcript.failed()) {
    result.status = RunStatus::kError;
    result.expected = "a transcript file: " + transcriptPath + " cannot be written";
    return Attempt::kFinished;
  }
  const bool simulated = entry.setting.kind == host::ComSetting::Kind::Board;
  if (simulated || !opened.link) opened = OpenBoardLine(entry, plan.boardOptions);
  if (!opened.link) {
    lostWhy = opened.error;
    return Attempt::kBoardLost;
  }
  Line line(*opened.host, *opened.link, plan.baud, transcript);
  transcript.Note(line.Elapsed(), "vekrun: " + result.submission + " on " + entry.label);
  Runner runner(line, plan.script, result.submission, plan.settings);
  runner.Run(result);
  if (result.status == RunStatus::kFailed && !runner.BoardAnswers()) {
    lostWhy = "stopped answering (no BEL to ESC) in step " + std::to_string(result.failedStep);
    // A simulated board is made fresh for each run: one that does not answer was made so on
    // purpose (--board-silent), and another would not answer either.
    if (!simulated) return Attempt::kBoardLost;
  }
  transcript.Note(line.Elapsed(), std::string("vekrun: ") + StatusName(result.status));
  return Attempt::kFinished;
}

constexpr int kKeptHeapPerWorker = 4 << 20;

class Pool {
 public:
  Pool(const RunPlan& plan, const ProgressFn& progress, std::vector<OpenedLine> opened)
      : plan_(plan),
        progress_(progress),
        opened_(std::move(opened)),
        results_(plan.submissions.size()),
        finished_(plan.submissions.size(), false) {
    opened_.resize(plan.boards.size());
    for (size_t i = 0; i < plan.submissions.size(); ++i)
      queue_.push_back(i);
    progressState_.total = plan.submissions.size();
  }

  std::vector<RunResult> Run() {
    std::vector<std::thread> workers;
    const bool simulated =
        plan_.boards.size() == 1 && plan_.boards[0].setting.kind == host::ComSetting::Kind::Board;
    if (simulated) {
      const int jobs = std::max(1, plan_.jobs);
      // Each run builds and frees a board's worth of heap. Given back to the kernel at each
      // run's end, it is faulted in again at the next, and every such change of the address
      // space stalls the other workers' page faults: the workers keep what they freed.
      if (jobs > 1) mallopt(M_TRIM_THRESHOLD, kKeptHeapPerWorker * jobs);
      for (int i = 0; i < jobs; ++i)
        workers.emplace_back([this] {
          OpenedLine line;
          Work(plan_.boards[0], 0, line);
        });
    } else {
      for (size_t i = 0; i < plan_.boards.size(); ++i)
        workers.emplace_back([this, i] { Work(plan_.boards[i], i, opened_[i]); });
    }
    for (std::thread& worker : workers)
      worker.join();
    for (size_t i = 0; i < results_.size(); ++i) {
      if (finished_[i]) continue;
      results_[i].submission = plan_.submissions[i];
      results_[i].status = RunStatus::kError;
      results_[i].expected = "a board to run on; every board was taken out";
      results_[i].notes = notes_[i];
    }
    return std::move(results_);
  }

 private:
  // The next run to make, and whether it was given up on another board before.
  std::optional<std::pair<size_t, bool>> Next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !queue_.empty() || running_ == 0; });
    if (queue_.empty()) return std::nullopt;
    const size_t index = queue_.front();
    queue_.pop_front();
    ++running_;
    Report(lock);
    return std::pair{index, notes_.count(index) != 0};
  }

  void Work(const BoardEntry& entry, size_t boardIndex, OpenedLine& line) {
    while (const auto next = Next()) {
      const auto [index, again] = *next;
      RunResult result;
      std::string lostWhy;
      const Attempt attempt = RunOne(plan_, entry, line, index, again, result, lostWhy);
      std::unique_lock lock(mutex_);
      --running_;
      if (attempt == Attempt::kBoardLost) {
        notes_[index].push_back("board " + std::to_string(boardIndex + 1) + " (" + entry.label +
                                ") " + lostWhy + "; taken out, run given to another board");
        queue_.push_front(index);
        Report(lock);
        changed_.notify_all();
        lock.unlock();
        line = OpenedLine();  // the board is out: its line is closed now
        return;
      }
      if (const auto noted = notes_.find(index); noted != notes_.end()) {
        result.notes = noted->second;
        result.notes.push_back("ran on board " + std::to_string(boardIndex + 1) + " (" +
                               entry.label + ")");
      }
      results_[index] = std::move(result);
      finished_[index] = true;
      ++progressState_.done;
      if (results_[index].status != RunStatus::kPassed) ++progressState_.failed;
      Report(lock);
      // Workers wait only once the queue is empty, for a run given back or for the last end.
      if (running_ == 0) changed_.notify_all();
    }
  }

  void Report(std::unique_lock<std::mutex>&) {
    progressState_.running = running_;
    if (progress_) progress_(progressState_);
  }

  const RunPlan& plan_;
  const ProgressFn& progress_;
  std::vector<OpenedLine> opened_;  // a real board's line, by board, kept between its runs
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<size_t> queue_;
  size_t running_ = 0;
  std::vector<RunResult> results_;
  std::vector<bool> finished_;
  std::map<size_t, std::vector<std::string>> notes_;
  Progress progressState_;
};

}  // namespace

std::string TranscriptName(const std::string& submission, size_t index) {
  std::string name = std::filesystem::path(submission).filename().string();
  if (name.empty()) name = "run";
  char number[16];
  std::snprintf(number, sizeof number, "%03zu-", index + 1);
  return number + name + ".log";
}

std::vector<RunResult> RunAll(const RunPlan& plan, const ProgressFn& progress,
                              std::vector<OpenedLine> opened) {
  return Pool(plan, progress, std::move(opened)).Run();
}

}  // namespace vekrun
