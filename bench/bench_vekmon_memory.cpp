// The built vekmon in a pseudo terminal, idle in its terminal loop against the simulated
// board at 4800 baud: its resident memory, the share of a core it uses and how often it wakes
// over ten seconds of doing nothing, each against its goal; then on a pseudo-terminal COM1, a
// key's way to the line (bench_side_by_side sets vekmon beside picocom and tio). It is found
// next to this program (../bin), or in VEK_BIN_DIR.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "bench_terminal_child.h"

namespace {

constexpr double kRssGoalMiB = 8.0;
constexpr double kIdleSeconds = 10.0;
constexpr char kF10[] = "\x1b[21~";

using bench::MonotonicSeconds;

// The program under test on the far side of a pseudo terminal. Its output is read (and
// dropped, keeping its last few KiB) whenever this side waits, so it never blocks writing.
class PtyProgram {
 public:
  // `args` after the program's name; TERM is xterm-256color.
  bool Start(const std::string& path, const std::string& startDir,
             const std::vector<std::string>& args = {}) {
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      if (chdir(startDir.c_str()) != 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>(path.c_str())};
      for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execvp(path.c_str(), argv.data());
      _exit(127);
    }
    return true;
  }
  ~PtyProgram() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  pid_t pid() const { return pid_; }
  const std::string& recent() const { return recent_; }
  // Every byte the program has written to its terminal.
  long total() const { return total_; }
  double lastOutput() const { return lastOutput_; }
  void Send(const char* bytes) {
    if (write(master_, bytes, std::strlen(bytes)) < 0) std::perror("write to the terminal");
  }
  // Reads what comes for `seconds`; stops early when `done` holds.
  template <typename Done>
  bool Pump(double seconds, Done done) {
    const double until = MonotonicSeconds() + seconds;
    while (!done()) {
      const double left = until - MonotonicSeconds();
      if (left <= 0 || exited_) return done();
      pollfd fd{master_, POLLIN, 0};
      // Short waits, so a condition on silence is seen soon after it holds.
      if (poll(&fd, 1, std::min(50, static_cast<int>(left * 1000) + 1)) > 0) ReadSome();
      Reap();
    }
    return true;
  }
  bool exited() const { return exited_; }
  int status() const { return status_; }

 private:
  void ReadSome() {
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    recent_.append(buffer, static_cast<size_t>(n));
    total_ += n;
    if (recent_.size() > 16384) recent_.erase(0, recent_.size() - 8192);
    lastOutput_ = MonotonicSeconds();
  }
  void Reap() {
    if (exited_) return;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  std::string recent_;
  long total_ = 0;
  double lastOutput_ = 0;
  bool exited_ = false;
  int status_ = 0;
};

using bench::ResidentMiB;
using bench::VisibleText;

double CpuSeconds(pid_t pid) {
  return bench::ReadProcessCounters(pid).cpuSeconds;
}

double ContextSwitches(pid_t pid) {
  return bench::ReadProcessCounters(pid).contextSwitches;
}

bool QuietFor(const PtyProgram& program, double seconds) {
  return program.lastOutput() > 0 && MonotonicSeconds() - program.lastOutput() >= seconds;
}

// The far end of vekmon's COM1 on a pseudo terminal, playing a board that echoes what it gets
// and answers the start-up's ESC with BEL.
class LineEnd {
 public:
  bool Open() {
    if (openpty(&master_, &slave_, name_, nullptr, nullptr) != 0) return false;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    return true;
  }
  ~LineEnd() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  std::string path() const { return name_; }
  // Answers what has arrived; true when `wanted` was among it.
  bool Answer(char wanted = 0) {
    char buffer[256];
    bool seen = false;
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        seen = seen || (wanted != 0 && buffer[i] == wanted);
        const char reply = buffer[i] == '\x1b' ? '\x07' : buffer[i];
        if (write(master_, &reply, 1) < 0) return seen;
      }
    }
    return seen;
  }
  int fd() const { return master_; }

 private:
  int master_ = -1;
  int slave_ = -1;  // kept open so the line stays up before vekmon opens it
  char name_[64] = {};
};

// vekmon on a pseudo-terminal line: the time from a key reaching its terminal to the key's
// byte reaching the line, the median of twenty keys a tenth of a second apart.
void MeasureKeyToLine(const std::string& path, const std::string& startDir, bench::Goals& goals) {
  const char* what = "key to byte on the line, 4800 baud (median)";
  LineEnd line;
  PtyProgram program;
  if (!line.Open() || !program.Start(path, startDir, {"--com1=" + line.path()})) {
    goals.Failed(what);
    return;
  }
  auto serve = [&](double seconds) {
    program.Pump(seconds, [&] {
      line.Answer();
      return false;
    });
  };
  serve(1.0);
  program.Send("\r");
  program.Pump(20, [&] {
    line.Answer();
    return VisibleText(program.recent()).find("KMD >") != std::string::npos ||
           QuietFor(program, 3.0);
  });
  serve(1.5);
  std::vector<double> latencies;
  for (int i = 0; i < 20 && !program.exited(); ++i) {
    line.Answer();
    const double start = MonotonicSeconds();
    program.Send("x");
    bool arrived = false;
    while (!arrived && MonotonicSeconds() - start < 1.0) {
      pollfd ready{line.fd(), POLLIN, 0};
      if (poll(&ready, 1, 100) > 0) arrived = line.Answer('x');
    }
    if (arrived) latencies.push_back(1000.0 * (MonotonicSeconds() - start));
    serve(0.1);
  }
  program.Send(kF10);
  program.Pump(10, [&] {
    line.Answer();
    return program.exited();
  });
  if (latencies.size() < 10) {
    goals.Failed(what);
    return;
  }
  std::sort(latencies.begin(), latencies.end());
  goals.AtMost(what, latencies[latencies.size() / 2], 0.6, "ms");
}

int Measure(const std::string& path, const std::string& startDir) {
  PtyProgram program;
  if (!program.Start(path, startDir)) {
    std::perror("forkpty");
    return 1;
  }
  // The start screen is drawn once and then waits for a key.
  program.Pump(10, [&] { return QuietFor(program, 0.5); });
  program.Send("\r");
  // The greeting ends with the board's prompt; then the loop only waits.
  const bool prompt = program.Pump(20, [&] {
    return VisibleText(program.recent()).find("KMD >") != std::string::npos &&
           QuietFor(program, 1.0);
  });
  if (program.exited()) {
    std::printf("vekmon ended before its terminal loop (status %d)\n", program.status());
    return 1;
  }
  if (!prompt) std::printf("(no board prompt seen within 20 s; measuring anyway)\n");

  bench::Goals goals;
  goals.AtMost("vekmon idle in its terminal loop: VmRSS", ResidentMiB(program.pid()), kRssGoalMiB,
               "MiB");
  const double cpuBefore = CpuSeconds(program.pid());
  const double switchesBefore = ContextSwitches(program.pid());
  const double wallBefore = MonotonicSeconds();
  program.Pump(kIdleSeconds, [] { return false; });
  const double wall = MonotonicSeconds() - wallBefore;
  const double cpu = CpuSeconds(program.pid()) - cpuBefore;
  const double wakeUps = ContextSwitches(program.pid()) - switchesBefore;
  goals.AtMost("idle CPU at the terminal loop, 4800 baud", 100.0 * cpu / wall, 0.05, "% of a core");
  goals.AtMost("idle wake-ups", wakeUps / wall, 1.0, "per second");

  program.Send(kF10);
  if (!program.Pump(10, [&] { return program.exited(); })) {
    std::printf("  vekmon did not end within 10 s of F10\n");
    return 1;
  }
  std::printf("  ended by F10 with exit status %d\n",
              WIFEXITED(program.status()) ? WEXITSTATUS(program.status()) : -1);
  MeasureKeyToLine(path, startDir, goals);
  return goals.Status();
}

}  // namespace

int main() {
  const std::string path = bench::FindBuiltProgram("vekmon");
  if (path.empty()) {
    std::printf(
        "vekmon is not built yet (looked in VEK_BIN_DIR, ../bin and %s): nothing to "
        "measure\n",
        VEK_BIN_DIR_DEFAULT);
    return 0;
  }
  char pattern[] = "/tmp/vekmon-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string startDir = pattern;
  std::printf("%s, started in %s\n", path.c_str(), startDir.c_str());
  const int status = Measure(path, startDir);
  std::filesystem::remove_all(startDir);
  return status;
}
