// A program under measurement on a pseudo terminal of its own, as a terminal emulator runs
// it, and what the kernel has counted for it (CPU time, context switches). The bench reads
// the program's terminal output whenever it waits, so the program never blocks writing it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What the kernel has counted for a process, summed over the threads it has now.
struct ProcessCounters {
  double cpuSeconds = 0;       // time on a CPU, to the nanosecond (schedstat)
  double contextSwitches = 0;  // voluntary and involuntary: each one a wake-up or a preemption
};

inline double TaskCpuSeconds(const std::filesystem::path& task) {
  std::ifstream schedstat(task / "schedstat");
  unsigned long long nanoseconds = 0;
  schedstat >> nanoseconds;
  return static_cast<double>(nanoseconds) / 1e9;
}

inline double TaskContextSwitches(const std::filesystem::path& task) {
  std::ifstream status(task / "status");
  double switches = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:") ||
        line.starts_with("nonvoluntary_ctxt_switches:"))
      switches += std::stod(line.substr(line.find(':') + 1));
  }
  return switches;
}

// The process's resident memory in MiB (VmRSS), or -1 when it has gone.
inline double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

// The terminal output without its escape sequences (CSI, and ESC with one more byte), so a
// text drawn in several colour runs reads as one.
inline std::string VisibleText(const std::string& output) {
  std::string text;
  for (size_t i = 0; i < output.size(); ++i) {
    if (output[i] != '\x1b') {
      text += output[i];
    } else if (i + 1 < output.size() && output[i + 1] == '[') {
      i += 2;
      while (i < output.size() && (output[i] < 0x40 || output[i] > 0x7E))
        ++i;
    } else {
      i += i + 1 < output.size() && output[i + 1] == '(' ? 2 : 1;
    }
  }
  return text;
}

#ifdef VEK_BIN_DIR_DEFAULT
// A program of the build: in VEK_BIN_DIR, next to this bench (../bin), or where the build
// put it; "" when none is there.
inline std::string FindBuiltProgram(const std::string& name) {
  std::vector<std::string> dirs;
  if (const char* env = getenv("VEK_BIN_DIR")) dirs.push_back(env);
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) dirs.push_back((self.parent_path() / ".." / "bin").string());
  dirs.push_back(VEK_BIN_DIR_DEFAULT);
  for (const std::string& dir : dirs) {
    const std::string path = dir + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}
#endif

inline ProcessCounters ReadProcessCounters(pid_t pid) {
  ProcessCounters counters;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    counters.cpuSeconds += TaskCpuSeconds(task.path());
    counters.contextSwitches += TaskContextSwitches(task.path());
  }
  return counters;
}

// How to start the program: its arguments (the first is the program), its start directory and
// the variables set in its environment besides the bench's own.
struct ChildLaunch {
  std::vector<std::string> argv;
  std::string dir;
  std::vector<std::pair<std::string, std::string>> env;
  unsigned short rows = 25;
  unsigned short cols = 80;
};

class TerminalChild {
 public:
  TerminalChild() = default;
  TerminalChild(const TerminalChild&) = delete;
  TerminalChild& operator=(const TerminalChild&) = delete;
  ~TerminalChild() { Stop(); }

  bool Start(const ChildLaunch& launch) {
    winsize size{};
    size.ws_row = launch.rows;
    size.ws_col = launch.cols;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) Exec(launch);
    if (pid_ < 0) return false;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    return true;
  }

  // SIGTERM, then up to two seconds for the program to restore its terminal and end (its
  // output read meanwhile), then SIGKILL; reaped either way.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      const double until = MonotonicSeconds() + 2.0;
      while (!Ended() && MonotonicSeconds() < until)
        ReadTerminal(50);
      if (!Ended()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
      pid_ = -1;
    }
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // Reads what the program has written to its terminal, waiting up to `timeoutMs` for it.
  void ReadTerminal(int timeoutMs = 0) {
    pollfd ready{master_, POLLIN, 0};
    if (master_ < 0 || poll(&ready, 1, timeoutMs) <= 0) return;
    char buffer[8192];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) {
      bytes_ += n;
      lastOutput_ = MonotonicSeconds();
      recent_.append(buffer, static_cast<size_t>(n));
      if (recent_.size() > 16384) recent_.erase(0, recent_.size() - 8192);
    }
  }

  // Reads the terminal for up to `seconds`, until `done` holds or the program has ended;
  // whether `done` held.
  template <typename Done>
  bool Pump(double seconds, Done done) {
    const double until = MonotonicSeconds() + seconds;
    while (!done()) {
      if (MonotonicSeconds() >= until || Ended()) return done();
      ReadTerminal(20);
    }
    return true;
  }

  bool Ended() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    return pid_ <= 0;
  }
  void Type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) < 0) std::perror("write to the terminal");
  }
  pid_t pid() const { return pid_; }
  int terminalFd() const { return master_; }
  // Every byte the program has written to its terminal so far.
  long terminalBytes() const { return bytes_; }
  // The last few KiB of that output.
  const std::string& recent() const { return recent_; }
  double lastOutput() const { return lastOutput_; }

 private:
  [[noreturn]] static void Exec(const ChildLaunch& launch) {
    for (const auto& [name, value] : launch.env)
      setenv(name.c_str(), value.c_str(), 1);
    if (chdir(launch.dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& arg : launch.argv)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }

  pid_t pid_ = -1;
  int master_ = -1;
  long bytes_ = 0;
  double lastOutput_ = 0;
  std::string recent_;
};

}  // namespace bench
