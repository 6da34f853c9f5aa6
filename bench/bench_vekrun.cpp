// vekrun grading a class on the sum example (share/vek/examples/summe.vr; every fifth student
// hands in the greeting instead). On simulated boards (virtual clock, in this process): 30
// submissions with one board at a time and with as many as the machine has cores, the wall time
// of each, the CPU per run and the speed-up. What a machine gives in parallel is its own (shared
// cores, other work, clock rates that fall as more cores run): the speed-up's goal is a share of
// what work with no shared state reaches in the same run, each item as long as a run and
// touching a board's worth of memory. On real-clock boards: 32 vekboard processes on socat
// cables behind one ser2net in RFC 2217 mode, graded at once by the built vekrun; every result
// must be right, and vekrun's CPU per board-second is printed.
//
// bench_vekrun [--simulated | --ser2net]: one half only.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_goals.h"
#include "support/child_process.h"
#include "support/command_output.h"
#include "support/program_paths.h"
#include "support/vekboard_process.h"
#include "vekrun/running/run_pool.h"

namespace {

constexpr int kClass = 30;
// A class takes milliseconds on the virtual clock, less than the noise of starting threads on
// a shared machine: each figure is taken over this many classes graded in one go.
constexpr int kRounds = 40;
constexpr int kLabBoards = 32;
constexpr int kWrongStep = 4;  // the greeting fails the sum's expect

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Example(const std::string& name) {
  return Read(std::string(VEK_DATA_DIR) + "/examples/" + name);
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<std::string> WriteClass(const std::string& dir, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const std::string name = dir + "/s" + std::to_string(100 + i) + ".hex";
    // Every fifth hands in the greeting instead of the sum.
    std::ofstream(name, std::ios::binary) << Example(i % 5 != 4 ? "summe.hex" : "hallo.hex");
    names.push_back(name);
  }
  return names;
}

bool AllRight(const std::vector<vekrun::RunResult>& results) {
  for (size_t i = 0; i < results.size(); ++i) {
    const bool right = i % 5 != 4;
    const bool passed = results[i].status == vekrun::RunStatus::kPassed;
    if (right != passed || (!right && results[i].failedStep != kWrongStep)) return false;
  }
  return true;
}

struct Timed {
  double wall;
  double cpu;
  bool right;
};

Timed GradeSimulated(const std::vector<std::string>& names, int jobs) {
  vekrun::RunPlan plan;
  plan.script = vekrun::ParseScript(Example("summe.vr"), "summe.vr").script;
  for (int round = 0; round < kRounds; ++round)
    plan.submissions.insert(plan.submissions.end(), names.begin(), names.end());
  plan.boards.push_back({.setting = {.kind = host::ComSetting::Kind::Board},
                         .label = "simulated board",
                         .origin = "--com1"});
  plan.jobs = jobs;
  const double cpu = CpuSeconds(RUSAGE_SELF);
  const auto start = std::chrono::steady_clock::now();
  const auto results = vekrun::RunAll(plan);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bool right = true;
  for (int round = 0; round < kRounds; ++round)
    right = right &&
            AllRight({results.begin() + round * kClass, results.begin() + (round + 1) * kClass});
  return {wall / kRounds, (CpuSeconds(RUSAGE_SELF) - cpu) / kRounds, right};
}

// One item of the reference: arithmetic over a 64 KiB buffer, `passes` times.
uint64_t ReferenceItem(uint8_t* memory, uint64_t seed, int passes) {
  constexpr size_t kBytes = 64 * 1024;
  uint64_t x = seed;
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t i = 0; i < kBytes; i += 64) {
      x = x * 6364136223846793005ull + memory[i];
      memory[(i + (x >> 50)) % kBytes] = static_cast<uint8_t>(x);
    }
  }
  return x;
}

// The wall time of `items` reference items shared out to `jobs` threads as vekrun's pool does.
double ReferenceWall(int jobs, int items, int passes) {
  std::atomic<int> next{0};
  std::atomic<uint64_t> sink{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int j = 0; j < jobs; ++j)
    workers.emplace_back([&] {
      std::vector<uint8_t> memory(64 * 1024);
      uint64_t sum = 0;
      for (int i; (i = next++) < items;)
        sum += ReferenceItem(memory.data(), static_cast<uint64_t>(i), passes);
      sink += sum;
    });
  for (std::thread& worker : workers)
    worker.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The reference's speed-up at `jobs` threads, its items as long as `runSeconds`.
double ReferenceSpeedUp(int jobs, int items, double runSeconds) {
  constexpr int kCalibration = 20;
  int passes = 1;
  while (ReferenceWall(1, kCalibration, passes) / kCalibration < runSeconds && passes < 1 << 16)
    passes *= 2;
  return ReferenceWall(1, items, passes) / ReferenceWall(jobs, items, passes);
}

void Simulated(bench::Goals& goals, const std::string& dir) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const auto names = WriteClass(dir, kClass);
  const Timed one = GradeSimulated(names, 1);
  const Timed all = GradeSimulated(names, cores);
  std::printf("%d submissions on simulated boards, %d cores (each figure over %d classes):\n",
              kClass, cores, kRounds);
  goals.Info("wall time, --jobs 1", one.wall, "s");
  goals.Info("wall time, --jobs = cores", all.wall, "s");
  goals.Info("CPU per run, --jobs 1", one.cpu / kClass * 1000, "ms");
  goals.Info("CPU per run, --jobs = cores", all.cpu / kClass * 1000, "ms");
  goals.AtLeast("results right (both runs)", one.right && all.right ? 1 : 0, 1, "");
  const double reference = ReferenceSpeedUp(cores, kClass * kRounds, one.cpu / kClass);
  goals.AtLeastTimes("speed-up", one.wall / all.wall, "x", "reference", reference, 0.8);
}

// One end of a socat cable per board, vekboard on it, ser2net serving the other ends.
void Ser2net(bench::Goals& goals, const std::string& dir) {
  using vek::testing::ChildProcess;
  for (const char* program : {"socat", "ser2net"})
    if (!ChildProcess::Available(program)) return goals.Failed("ser2net lab: socat and ser2net");
  std::vector<std::unique_ptr<ChildProcess>> cables;
  std::vector<std::unique_ptr<vek::testing::VekboardProcess>> boards;
  std::string config;
  std::string boardsFile;
  int lastPort = 0;
  for (int i = 0; i < kLabBoards; ++i) {
    const std::string end = dir + "/board" + std::to_string(i);
    const std::string line = dir + "/line" + std::to_string(i);
    cables.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{"socat", "pty,raw,echo=0,link=" + end,
                                 "pty,raw,echo=0,link=" + line},
        dir + "/socat.log"));
    for (int wait = 0; wait < 150 && !std::filesystem::exists(line); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    boards.push_back(
        std::make_unique<vek::testing::VekboardProcess>(std::vector<std::string>{"--device", end}));
    lastPort = vek::testing::FreeLoopbackPort();
    config += "connection: &board" + std::to_string(i) + "\n  accepter: telnet(rfc2217),tcp," +
              "127.0.0.1," + std::to_string(lastPort) + "\n  connector: serialdev," + line +
              ",9600n81,local\n";
    boardsFile += "rfc2217://127.0.0.1:" + std::to_string(lastPort) + ",no-modem-lines\n";
  }
  std::ofstream(dir + "/ser2net.yaml") << config;
  std::ofstream(dir + "/boards.txt") << boardsFile;
  ChildProcess server(
      {"ser2net", "-n", "-u", "-c", dir + "/ser2net.yaml", "-P", dir + "/ser2net.pid"},
      dir + "/ser2net.log");
  if (!vek::testing::WaitForListener(lastPort)) return goals.Failed("ser2net lab: ser2net starts");
  const auto names = WriteClass(dir, kLabBoards);
  std::string command = vek::testing::BinDir() + "/vekrun --json --boards " + dir + "/boards.txt " +
                        dir + "/bench.vr";
  std::ofstream(dir + "/bench.vr") << Example("summe.vr");
  for (const std::string& name : names)
    command += " " + name;
  const double childCpu = CpuSeconds(RUSAGE_CHILDREN);  // vekrun is the next child reaped
  const auto start = std::chrono::steady_clock::now();
  const auto run = vek::testing::RunCommand(command, false);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds(RUSAGE_CHILDREN) - childCpu;
  server.Stop();
  double boardSeconds = 0;
  std::vector<vekrun::RunResult> results;
  const std::regex line("\"status\":\"([a-z]+)\",\"step\":(null|[0-9]+).*\"seconds\":([0-9.]+)");
  std::istringstream lines(run.output);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    if (!std::regex_search(text, match, line)) continue;
    vekrun::RunResult result;
    result.status =
        match.str(1) == "passed" ? vekrun::RunStatus::kPassed : vekrun::RunStatus::kFailed;
    result.failedStep = match.str(2) == "null" ? 0 : std::stoi(match.str(2));
    boardSeconds += std::stod(match.str(3));
    results.push_back(result);
  }
  std::printf("%d boards behind one ser2net, graded at once:\n", kLabBoards);
  goals.AtLeast("results right", results.size() == names.size() && AllRight(results) ? 1 : 0, 1,
                "");
  goals.Info("wall time", wall, "s");
  goals.Info("board-seconds", boardSeconds, "s");
  goals.Info("vekrun CPU per board-second", boardSeconds > 0 ? cpu / boardSeconds * 1000 : 0,
             "ms/s");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const std::string dir =
      std::filesystem::temp_directory_path() / ("bench_vekrun_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  bench::Goals goals;
  if (only != "--ser2net") Simulated(goals, dir);
  if (only != "--simulated") Ser2net(goals, dir);
  std::filesystem::remove_all(dir);
  return goals.Status();
}
