// vekmon beside the general serial terminals picocom and tio, each run the same way: on a
// pseudo terminal of its own (80x25), its serial line a second pseudo terminal whose far end
// this bench plays as the board, fed the same bytes. Per program: memory in the terminal loop
// and after 32 MiB received, start to first screen, idle CPU and wake-ups at 4800 baud, a
// key's way to the line and its CPU and context switches, terminal bytes per 64-byte board
// line at 960 and 11520 B/s (as xterm and as tmux) and receive CPU per MiB at 960, 3840 and
// 11520 B/s (vekmon, whose setup goes up to 9600, at 9600 on the same pty, fed at the same
// pace). Each of vekmon's figures is judged as a ratio to a peer's figure from this same run,
// so a busy machine slows all of them alike; only where no peer could be measured does an
// absolute goal apply, with the host's load printed beside it. A peer that is not installed is
// left out with a line saying so (`make bench` installs them).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "bench_terminal_child.h"

namespace {

using bench::MonotonicSeconds;

constexpr double kIdleSeconds = 10.0;
constexpr int kStartUpRuns = 5;
constexpr int kLatencyKeys = 20;
constexpr int kCpuKeys = 100;
constexpr double kFloodBytes = 32.0 * 1024 * 1024;
constexpr double kFloodSeconds = 120.0;
constexpr int kWarmUpLines = 30;  // fill the screen first, so every counted line scrolls it
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kNotMeasured = NAN;

// Set by SIGINT or SIGTERM: every wait ends, and the runs end their programs and clean up.
volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
  interrupted = 1;
}

void EndOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// A directory of its own for one run of a program, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/vek-side-by-side-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~TempDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The board's end of the program's serial line. The program opens the slave by name; the
// bench writes the board's output into the master and answers ESC with BEL, as the board's
// monitor answers vekmon's start-up. Everything else the program sends is dropped.
class BoardLine {
 public:
  bool Open() {
    char name[128] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return false;
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    device_ = name;
    return true;
  }
  ~BoardLine() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  // Answers what has arrived; true when `wanted` was among it.
  bool Answer(char wanted = 0) {
    char buffer[512];
    ssize_t n;
    bool seen = false;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) {
      seen = seen || (wanted != 0 && std::find(buffer, buffer + n, wanted) != buffer + n);
      const long escapes = std::count(buffer, buffer + n, '\x1b');
      const std::string bells(static_cast<size_t>(escapes), '\x07');
      if (!bells.empty() && write(master_, bells.data(), bells.size()) < 0) return seen;
    }
    return seen;
  }
  // Returns how many of the bytes the line took (fewer when the program stopped reading).
  size_t Write(const char* bytes, size_t count) {
    const ssize_t n = count == 0 ? 0 : write(master_, bytes, count);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  const std::string& device() const { return device_; }
  int fd() const { return master_; }

 private:
  int master_ = -1;
  int slave_ = -1;  // held open, so the line is up before the program opens it and after
  std::string device_;
};

// A program to measure: where it is (empty: not installed), its arguments for a line at a baud
// rate (it may write its setup into the start directory), and whether it shows a start screen
// that waits for Enter.
struct Program {
  const char* name;
  std::string path;
  std::function<std::vector<std::string>(int baud, const std::string& device,
                                         const std::string& dir)>
      args;
  bool startScreen = false;
  // An argument that keeps its banner off the terminal, left out when the start-up is timed.
  const char* quiet = nullptr;
};

// The shipped setup with the baud rate set and the CASIN/CASOUT patch off (the bench's board
// only answers ESC). The setup file is label and value lines in turn.
std::string SetupFor(const std::string& shipped, int baud) {
  std::istringstream in(shipped);
  std::string out;
  std::string label;
  for (std::string line; std::getline(in, line);) {
    if (label.starts_with("Baudrate")) line = std::to_string(baud) + "\r";
    if (label.find("(CASIN,CASOUT)") != std::string::npos) line = "0\r";
    out += line + "\n";
    label = line;
  }
  return out;
}

// vekmon's setup offers 300 to 9600 baud (a larger number does not fit its field, and the
// program falls back to 4800): above that it runs at 9600. On a pseudo terminal the bytes
// come at the pace they are written, whatever the rate the port is set to.
constexpr int kVekmonTopBaud = 9600;

bool WriteVekmonSetup(const std::string& dir, int baud) {
  std::ifstream in(std::string(VEK_DATA_DIR) + "/vek.cfg", std::ios::binary);
  const std::string shipped((std::istreambuf_iterator<char>(in)), {});
  if (shipped.empty()) return false;
  std::ofstream(dir + "/vek.cfg", std::ios::binary)
      << SetupFor(shipped, std::min(baud, kVekmonTopBaud));
  return true;
}

std::string FindOnPath(const std::string& name) {
  std::istringstream dirs(getenv("PATH") ? getenv("PATH") : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string VekmonPath() {
  const char* env = getenv("VEK_BIN_DIR");
  const std::string path = std::string(env ? env : VEK_BIN_DIR_DEFAULT) + "/vekmon";
  return access(path.c_str(), X_OK) == 0 ? path : "";
}

std::vector<Program> Programs() {
  return {
      {"vekmon", VekmonPath(),
       [](int baud, const std::string& device, const std::string& dir) {
         if (!WriteVekmonSetup(dir, baud)) return std::vector<std::string>{};
         return std::vector<std::string>{"--com1=" + device};
       },
       true},
      {"picocom", FindOnPath("picocom"),
       [](int baud, const std::string& device, const std::string&) {
         return std::vector<std::string>{"-b", std::to_string(baud), "--quiet", device};
       },
       false, "--quiet"},
      {"tio", FindOnPath("tio"),
       [](int baud, const std::string& device, const std::string&) {
         return std::vector<std::string>{"-b", std::to_string(baud), device};
       }},
  };
}

// Board line `n`: a memory dump line of 62 printable characters, different on every line,
// then CR LF.
std::string BoardText(int n) {
  static const char kHex[] = "0123456789ABCDEF";
  const int address = (0x0100 + 16 * n) & 0xFFFF;
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4)
    text += kHex[(address >> shift) & 0xF];
  text += " ";
  for (int i = 0; i < 16; ++i) {
    const int byte = (n * 7 + i * 13) & 0xFF;
    text += {' ', kHex[byte >> 4], kHex[byte & 0xF]};
  }
  text.resize(62, '.');
  return text + "\r\n";
}

std::string BoardLines(int first, int count) {
  std::string lines;
  for (int n = first; n < first + count; ++n)
    lines += BoardText(n);
  return lines;
}

// One program started on its terminal and its line, for one baud rate and terminal type.
class Run {
 public:
  // `banner`: the program shows what it shows at start, even where the bench keeps it quiet.
  bool Start(const Program& program, int baud, const char* term, bool banner = false) {
    if (dir_.path().empty() || !line_.Open()) return false;
    bench::ChildLaunch launch;
    launch.argv = program.args(baud, line_.device(), dir_.path());
    if (launch.argv.empty()) return false;
    if (banner && program.quiet) std::erase(launch.argv, std::string(program.quiet));
    launch.argv.insert(launch.argv.begin(), program.path);
    launch.dir = dir_.path();
    launch.env = {{"TERM", term}, {"HOME", dir_.path()}, {"LC_ALL", "C.UTF-8"}};
    startedAt_ = MonotonicSeconds();
    return child_.Start(launch);
  }

  // Reads the terminal and answers the line until the monotonic time `until`.
  void WaitUntil(double until) {
    for (double left; !interrupted && (left = until - MonotonicSeconds()) > 0;) {
      pollfd fds[2] = {{child_.terminalFd(), POLLIN, 0}, {line_.fd(), POLLIN, 0}};
      const timespec timeout{static_cast<time_t>(left),
                             static_cast<long>((left - std::floor(left)) * 1e9)};
      if (ppoll(fds, 2, &timeout, nullptr) <= 0) continue;
      if (fds[0].revents & POLLIN) child_.ReadTerminal();
      if (fds[0].revents & (POLLHUP | POLLERR)) return;  // the program has ended
      if (fds[1].revents & POLLIN) line_.Answer();
    }
  }

  // Waits until the terminal has been quiet for `quiet` seconds, at most `limit` seconds.
  bool Settle(double quiet, double limit) {
    const double start = MonotonicSeconds();
    while (!interrupted && MonotonicSeconds() - start < limit && !child_.Ended()) {
      const double since = std::max(start, child_.lastOutput());
      if (MonotonicSeconds() - since >= quiet) return true;
      WaitUntil(since + quiet);
    }
    return false;
  }

  // From start to the terminal loop: vekmon's start screen waits for Enter, then its start-up
  // shows that it connects, waits a second before its first ESC to the board, and greets on
  // the BEL: the terminal is quiet for that second, so the greeting is waited for longer.
  bool Ready(const Program& program) {
    Settle(0.5, 10.0);
    if (program.startScreen) {
      child_.Type("\r");
      Settle(1.5, 15.0);
    }
    return !interrupted && !child_.Ended();
  }

  // Writes `bytes` into the line at `bytesPerSecond`, in 1 ms steps on an absolute timeline
  // (each step writes what is due since the start); returns the seconds that took.
  double Feed(const std::string& bytes, double bytesPerSecond) {
    const double start = MonotonicSeconds();
    size_t sent = 0;
    for (int step = 1; !interrupted && sent < bytes.size() && !child_.Ended(); ++step) {
      const double at = start + step / 1000.0;
      const size_t due = std::min(bytes.size(), static_cast<size_t>(bytesPerSecond * (at - start)));
      if (due > sent) sent += line_.Write(bytes.data() + sent, due - sent);
      WaitUntil(at);
    }
    return MonotonicSeconds() - start;
  }

  bench::TerminalChild& child() { return child_; }
  BoardLine& line() { return line_; }
  double startedAt() const { return startedAt_; }
  // The program still runs and the bench was not interrupted: what it measured counts.
  bool Counts() { return !interrupted && !child_.Ended(); }

 private:
  TempDir dir_;
  BoardLine line_;  // outlives the program, which holds its slave open
  bench::TerminalChild child_;
  double startedAt_ = 0;
};

// The rows of the comparison, each a figure of every program.
enum Row {
  kRss,
  kPss,
  kStartUp,
  kIdleCpu,
  kWakeUps,
  kKeyLatency,
  kKeyCpu,
  kKeySwitches,
  kBytes960,
  kBytes960Tmux,
  kBytes11520,
  kBytes11520Tmux,
  kRxCpu960,
  kRxCpu3840,
  kRxCpu11520,
  kRxWakeUps,
  kRssFlood,
  kRowCount,
  kNoRow = kRowCount,
};
using Figures = std::array<double, kRowCount>;

Figures Unmeasured() {
  Figures figures;
  figures.fill(kNotMeasured);
  return figures;
}

// The peer a row's ratio is taken to: the best of them, or picocom (the best otherwise).
enum class Against { kBest, kPicocom };

struct RowInfo {
  const char* what;
  const char* unit;
  Against against;
  double ratio;     // vekmon's goal: at most this many times the peer's figure; 0: printed only
  double floor;     // a peer's figure below this counts as this
  double fallback;  // the absolute goal where no peer was measured; 0: none
};
constexpr RowInfo kRows[kRowCount] = {
    {"resident memory in the terminal loop (VmRSS)", "MiB", Against::kPicocom, 2.2, 0, 3.5},
    {"proportional set size in the terminal loop (PSS)", "MiB", Against::kPicocom, 5.5, 0, 1.0},
    {"start to first screen (median of 5)", "ms", Against::kPicocom, 1.3, 0, 9.0},
    {"idle CPU at 4800 baud", "% of a core", Against::kBest, 1.0, 0.01, 0.05},
    {"idle wake-ups at 4800 baud", "per second", Against::kBest, 1.0, 1.0, 1.0},
    {"key to byte on the line (median)", "ms", Against::kBest, 1.05, 0, 0.6},
    {"CPU per key typed", "us", Against::kPicocom, 2.0, 0, 100},
    {"context switches per key typed", "", Against::kPicocom, 1.5, 1.0, 1.5},
    {"terminal bytes per 64-byte line, 960 B/s, xterm", "bytes", Against::kPicocom, 1.5, 0, 96},
    {"terminal bytes per 64-byte line, 960 B/s, tmux", "bytes", Against::kPicocom, 1.5, 0, 96},
    {"terminal bytes per 64-byte line, 11520 B/s, xterm", "bytes", Against::kPicocom, 1.02, 0, 66},
    {"terminal bytes per 64-byte line, 11520 B/s, tmux", "bytes", Against::kPicocom, 1.15, 0, 74},
    {"receive CPU at 960 B/s", "s per MiB", Against::kBest, 1.0, 0, 3.0},
    {"receive CPU at 3840 B/s (vekmon set to 9600)", "s per MiB", Against::kBest, 1.0, 0, 3.0},
    {"receive CPU at 11520 B/s (vekmon set to 9600)", "s per MiB", Against::kBest, 1.0, 0, 3.0},
    {"receive wake-ups at 11520 B/s", "per second", Against::kBest, 0, 0, 0},
    {"resident memory after 32 MiB received", "MiB", Against::kPicocom, 2.2, 0, 3.5},
};

double Median(std::vector<double> values) {
  if (values.empty()) return kNotMeasured;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The process's resident set and proportional set size in MiB (smaps_rollup).
void ReadMemory(pid_t pid, double& rss, double& pss) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.starts_with("Rss:")) rss = std::stod(line.substr(4)) / 1024.0;
    if (line.starts_with("Pss:")) pss = std::stod(line.substr(4)) / 1024.0;
  }
}

// From the start to the last byte of the first screen, the terminal then quiet for 0.3 s
// (vekmon's start screen, the others' banner); the median of five starts.
void MeasureStartUp(const Program& program, Figures& figures) {
  std::vector<double> times;
  for (int i = 0; i < kStartUpRuns && !interrupted; ++i) {
    Run run;
    if (!run.Start(program, 4800, "xterm-256color", true)) return;
    run.Settle(0.3, 5.0);
    if (run.Counts() && run.child().lastOutput() > 0)
      times.push_back(1000.0 * (run.child().lastOutput() - run.startedAt()));
  }
  if (times.size() == kStartUpRuns) figures[kStartUp] = Median(times);
}

// Idle at 4800 baud after the start-up has settled: the memory then, and the share of a core
// and the wake-ups per second over ten seconds.
void MeasureIdle(const Program& program, Figures& figures) {
  Run run;
  if (!run.Start(program, 4800, "xterm-256color") || !run.Ready(program)) return;
  const pid_t pid = run.child().pid();
  ReadMemory(pid, figures[kRss], figures[kPss]);
  const bench::ProcessCounters before = bench::ReadProcessCounters(pid);
  const double start = MonotonicSeconds();
  run.WaitUntil(start + kIdleSeconds);
  const bench::ProcessCounters after = bench::ReadProcessCounters(pid);
  const double wall = MonotonicSeconds() - start;
  if (!run.Counts()) {
    figures[kRss] = figures[kPss] = kNotMeasured;
    return;
  }
  figures[kIdleCpu] = 100.0 * (after.cpuSeconds - before.cpuSeconds) / wall;
  figures[kWakeUps] = (after.contextSwitches - before.contextSwitches) / wall;
}

// Keys typed into the program's terminal at 9600 baud: the time from a key's byte reaching
// the terminal to its reaching the line (the median of twenty, a tenth of a second apart),
// then the CPU and the context switches per key over a hundred keys 20 ms apart.
void MeasureKeys(const Program& program, Figures& figures) {
  Run run;
  if (!run.Start(program, 9600, "xterm-256color") || !run.Ready(program)) return;
  std::vector<double> latencies;
  for (int i = 0; i < kLatencyKeys && run.Counts(); ++i) {
    run.line().Answer();
    const double start = MonotonicSeconds();
    run.child().Type("x");
    bool arrived = false;
    while (!arrived && !interrupted && MonotonicSeconds() - start < 1.0) {
      pollfd ready{run.line().fd(), POLLIN, 0};
      if (poll(&ready, 1, 100) > 0) arrived = run.line().Answer('x');
    }
    if (arrived) latencies.push_back(1000.0 * (MonotonicSeconds() - start));
    run.WaitUntil(MonotonicSeconds() + 0.1);
  }
  const pid_t pid = run.child().pid();
  const bench::ProcessCounters before = bench::ReadProcessCounters(pid);
  for (int i = 0; i < kCpuKeys && run.Counts(); ++i) {
    run.child().Type("x");
    run.WaitUntil(MonotonicSeconds() + 0.02);
  }
  run.WaitUntil(MonotonicSeconds() + 0.2);
  const bench::ProcessCounters after = bench::ReadProcessCounters(pid);
  if (!run.Counts()) return;
  if (latencies.size() < kLatencyKeys)
    std::printf("  (%s: %zu of %d keys reached the line)\n", program.name, latencies.size(),
                kLatencyKeys);
  if (latencies.size() >= kLatencyKeys * 3 / 4) figures[kKeyLatency] = Median(latencies);
  figures[kKeyCpu] = 1e6 * (after.cpuSeconds - before.cpuSeconds) / kCpuKeys;
  figures[kKeySwitches] = (after.contextSwitches - before.contextSwitches) / kCpuKeys;
}

// A stream of board lines at the line rate of `baud`, on a terminal of type `term`: the
// terminal bytes per line and, where the case has the row, the receive CPU per MiB. A case of
// several rounds keeps each program's round of least receive CPU, the one least disturbed by
// whatever else the machine does.
struct LineCase {
  Row bytesRow;  // or kNoRow
  Row rxRow;     // or kNoRow
  const char* term;
  int baud;
  int lines;
  int rounds;
};
constexpr LineCase kLineCases[] = {
    {kBytes960, kRxCpu960, "xterm-256color", 9600, 64, 1},  // 4 KiB, 4.3 s
    {kBytes960Tmux, kNoRow, "tmux-256color", 9600, 40, 1},
    {kNoRow, kRxCpu3840, "xterm-256color", 38400, 256, 1},          // 16 KiB, 4.3 s
    {kBytes11520, kRxCpu11520, "xterm-256color", 115200, 1024, 3},  // 64 KiB, 5.7 s a round
    {kBytes11520Tmux, kNoRow, "tmux-256color", 115200, 512, 1},
};

const char* CaseName(const LineCase& c) {
  return kRows[c.bytesRow != kNoRow ? c.bytesRow : c.rxRow].what;
}

// The screen filled first and settled; then the counted lines, until the terminal is quiet.
void MeasureLines(const Program& program, const LineCase& c, Figures& figures) {
  Run run;
  if (!run.Start(program, c.baud, c.term) || !run.Ready(program)) return;
  const double rate = c.baud / 10.0;
  run.Feed(BoardLines(0, kWarmUpLines), rate);
  run.Settle(0.5, 5.0);
  const std::string lines = BoardLines(kWarmUpLines, c.lines);
  const long bytesBefore = run.child().terminalBytes();
  const bench::ProcessCounters before = bench::ReadProcessCounters(run.child().pid());
  const double start = MonotonicSeconds();
  const double seconds = run.Feed(lines, rate);
  run.Settle(0.3, 10.0);
  const bench::ProcessCounters after = bench::ReadProcessCounters(run.child().pid());
  const double wall = MonotonicSeconds() - start;
  if (!run.Counts()) return;
  if (seconds > 1.1 * static_cast<double>(lines.size()) / rate)
    std::printf("  (%s took %.1f s for %.1f s of line)\n", program.name, seconds,
                static_cast<double>(lines.size()) / rate);
  if (c.bytesRow != kNoRow)
    figures[c.bytesRow] = static_cast<double>(run.child().terminalBytes() - bytesBefore) / c.lines;
  if (c.rxRow == kNoRow) return;
  figures[c.rxRow] = (after.cpuSeconds - before.cpuSeconds) / (lines.size() / kMiB);
  if (c.rxRow == kRxCpu11520)
    figures[kRxWakeUps] = (after.contextSwitches - before.contextSwitches) / wall;
}

// A round's figures of the case's rows, where they are the first or of less receive CPU.
void Keep(const LineCase& c, const Figures& round, Figures& kept) {
  const bool better =
      c.rxRow == kNoRow || std::isnan(kept[c.rxRow]) || round[c.rxRow] < kept[c.rxRow];
  if (!better) return;
  for (const Row row : {c.bytesRow, c.rxRow}) {
    if (row != kNoRow && !std::isnan(round[row])) kept[row] = round[row];
  }
  if (c.rxRow == kRxCpu11520 && !std::isnan(round[kRxWakeUps]))
    kept[kRxWakeUps] = round[kRxWakeUps];
}

// 32 MiB of board lines as fast as the program takes them (two minutes at most), then its
// resident memory: what a long session leaves behind.
void MeasureFlood(const Program& program, Figures& figures) {
  Run run;
  if (!run.Start(program, 115200, "xterm-256color") || !run.Ready(program)) return;
  const std::string block = BoardLines(0, 1024);
  const double start = MonotonicSeconds();
  double sent = 0;
  size_t at = 0;
  while (sent < kFloodBytes && run.Counts() && MonotonicSeconds() - start < kFloodSeconds) {
    const size_t n = run.line().Write(block.data() + at, block.size() - at);
    sent += static_cast<double>(n);
    at = (at + n) % block.size();
    pollfd fds[2] = {{run.child().terminalFd(), POLLIN, 0}, {run.line().fd(), POLLOUT, 0}};
    if (poll(fds, 2, 100) > 0 && (fds[0].revents & POLLIN)) run.child().ReadTerminal();
    run.line().Answer();
  }
  run.Settle(0.3, 10.0);
  if (!run.Counts()) return;
  if (sent < kFloodBytes)
    std::printf("  (%s took %.1f MiB in %.0f s)\n", program.name, sent / kMiB, kFloodSeconds);
  double pss = 0;
  ReadMemory(run.child().pid(), figures[kRssFlood], pss);
}

struct Measured {
  const Program* program;
  Figures figures;
};

// Every program through one measurement before the next, so a change in the machine's load
// falls on all of them alike.
void MeasureAll(std::vector<Measured>& all, const std::string& only) {
  auto each = [&all, &only](const char* what, auto measure) {
    if (!only.empty() && std::string(what).find(only) == std::string::npos) return;
    std::printf("  %s\n", what);
    std::fflush(stdout);
    for (Measured& m : all) {
      if (!interrupted) measure(*m.program, m.figures);
    }
  };
  each("start-up", MeasureStartUp);
  each("memory, then idle for 10 s", MeasureIdle);
  each("keys", MeasureKeys);
  for (const LineCase& c : kLineCases) {
    if (!only.empty() && std::string(CaseName(c)).find(only) == std::string::npos) continue;
    std::printf("  %s\n", CaseName(c));
    std::fflush(stdout);
    for (int round = 0; round < c.rounds; ++round) {
      for (Measured& m : all) {
        if (interrupted) return;
        Figures figures = Unmeasured();
        MeasureLines(*m.program, c, figures);
        Keep(c, figures, m.figures);
      }
    }
  }
  each("32 MiB received", MeasureFlood);
}

// The programs that are there, vekmon first; a line for each one that is not.
std::vector<Measured> Installed(const std::vector<Program>& programs) {
  std::vector<Measured> all;
  for (const Program& program : programs) {
    if (program.path.empty()) {
      std::printf("  %s is not installed: it is left out of the side-by-side figures\n",
                  program.name);
      continue;
    }
    std::printf("  %s: %s\n", program.name, program.path.c_str());
    all.push_back({&program, Unmeasured()});
  }
  return all;
}

void PrintSideBySide(const std::vector<Measured>& all) {
  std::printf("\n  %-52s", "side by side");
  for (const Measured& m : all)
    std::printf(" %10s", m.program->name);
  std::printf("\n");
  for (int row = 0; row < kRowCount; ++row) {
    std::printf("  %-52s", kRows[row].what);
    for (const Measured& m : all)
      std::printf(" %10.4g", m.figures[row]);
    std::printf("  %s\n", kRows[row].unit);
  }
}

// The peer figure a row of vekmon's is set against, or nullptr where none was measured.
const Measured* PeerFor(const std::vector<Measured>& all, int row) {
  const Measured* best = nullptr;
  for (size_t i = 1; i < all.size(); ++i) {
    const double theirs = all[i].figures[row];
    if (std::isnan(theirs)) continue;
    if (kRows[row].against == Against::kPicocom && std::string(all[i].program->name) == "picocom")
      return &all[i];
    if (!best || theirs < best->figures[row]) best = &all[i];
  }
  return best;
}

int ReportGoals(const std::vector<Measured>& all) {
  std::printf("\n  vekmon beside its goals, as ratios to the peers measured above\n");
  bench::Goals goals;
  const Figures& vekmon = all.front().figures;
  for (int row = 0; row < kRowCount; ++row) {
    const RowInfo& info = kRows[row];
    const Measured* peer = PeerFor(all, row);
    if (std::isnan(vekmon[row])) {
      goals.Failed(info.what);
    } else if (info.ratio > 0 && peer) {
      goals.AtMostTimes(info.what, vekmon[row], info.unit, peer->program->name, peer->figures[row],
                        info.ratio, info.floor);
    } else if (info.fallback > 0) {
      goals.AtMostUnderLoad(info.what, vekmon[row], info.fallback, info.unit);
    } else {
      goals.Info(info.what, vekmon[row], info.unit);
    }
  }
  return goals.Status();
}

}  // namespace

// An argument measures only the rows whose measurement names contain it ("keys", "start-up",
// "11520"), for a quick look; the rest are then not measured and count as missed.
int main(int argc, char** argv) {
  const std::vector<Program> programs = Programs();
  if (programs.front().path.empty()) {
    std::printf("vekmon is not built (looked in %s): nothing to measure\n",
                getenv("VEK_BIN_DIR") ? getenv("VEK_BIN_DIR") : VEK_BIN_DIR_DEFAULT);
    return 0;
  }
  EndOnInterrupt();
  std::vector<Measured> all = Installed(programs);
  MeasureAll(all, argc > 1 ? argv[1] : "");
  if (interrupted) {
    std::printf("interrupted: the programs are ended and their lines closed\n");
    return 1;
  }
  PrintSideBySide(all);
  return ReportGoals(all);
}
