// The built vekmon in a pseudo terminal against RFC 2217 servers that misbehave, each figure
// against its goal: during a flood of telnet commands (a sub-negotiation that never ends) F10
// still ends it within a second, and once the flood stops its CPU falls back; against a server
// that asks for options without end and never reads, its resident memory stays small.
// vekmon is found next to this program (../bin), or in VEK_BIN_DIR.
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_goals.h"

namespace {

constexpr char kF10[] = "\x1b[21~";
constexpr double kExitGoalSeconds = 1.0;
constexpr double kCalmCpuGoalPercent = 5.0;
constexpr double kRssGoalMiB = 64.0;
constexpr double kNeverReadsSeconds = 30.0;

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string FindProgram() {
  std::vector<std::string> dirs;
  if (const char* env = getenv("VEK_BIN_DIR")) dirs.push_back(env);
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) dirs.push_back((self.parent_path() / ".." / "bin").string());
  dirs.push_back(VEK_BIN_DIR_DEFAULT);
  for (const std::string& dir : dirs) {
    const std::string path = dir + "/vekmon";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long ns = 0;
  stat >> ns;
  return static_cast<double>(ns) / 1e9;
}

double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

// vekmon on a pseudo terminal; its output is read and dropped, keeping the last few KiB.
class Vekmon {
 public:
  bool Start(const std::string& path, const std::string& dir, const std::string& com) {
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "de_DE.UTF-8", 1);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execl(path.c_str(), path.c_str(), com.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return true;
  }
  ~Vekmon() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  pid_t pid() const { return pid_; }
  bool exited() const { return exited_; }
  void Send(const char* bytes) {
    if (write(master_, bytes, std::strlen(bytes)) < 0) std::perror("write to the terminal");
  }
  // Reads its output for up to `seconds`, until `done`.
  template <typename Done>
  bool Pump(double seconds, Done done) {
    const double until = MonotonicSeconds() + seconds;
    while (!done()) {
      if (MonotonicSeconds() >= until || exited_) return done();
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 20) > 0) {
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) recent_.append(buffer, static_cast<size_t>(n));
        if (recent_.size() > 16384) recent_.erase(0, recent_.size() - 8192);
      }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) exited_ = true;
    }
    return true;
  }
  // `text` among the output's characters, its escape sequences left out.
  bool Shows(const std::string& text) const {
    std::string visible;
    for (size_t i = 0; i < recent_.size(); ++i) {
      if (recent_[i] != '\x1b') {
        visible += recent_[i];
      } else if (i + 1 < recent_.size() && recent_[i + 1] == '[') {
        for (i += 2; i < recent_.size() && (recent_[i] < 0x40 || recent_[i] > 0x7E);)
          ++i;
      } else {
        ++i;
      }
    }
    return visible.find(text) != std::string::npos;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string recent_;
  bool exited_ = false;
};

// A server on 127.0.0.1 for one connection. As a board it answers ESC with BEL and the prompt,
// and while `flooding` it sends a sub-negotiation that does not end; the other kind floods
// DO and WILL of options nobody has and never reads.
class Server {
 public:
  enum class Kind { kFloodingBoard, kNeverReads };
  explicit Server(Kind kind) : kind_(kind) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_, 1);
    socklen_t size = sizeof address;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~Server() {
    stop_ = true;
    thread_.join();
    close(listen_);
  }
  std::string Url() const {
    return "--com1=rfc2217://127.0.0.1:" + std::to_string(port_) + ",no-modem-lines";
  }
  std::atomic<bool> flooding{false};

 private:
  void Run() {
    pollfd waiting{listen_, POLLIN, 0};
    while (!stop_ && poll(&waiting, 1, 50) <= 0) {
    }
    if (stop_) return;
    const int client = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    std::vector<uint8_t> flood;
    if (kind_ == Kind::kNeverReads) {
      for (int i = 0; i < 10000; ++i)
        flood.insert(flood.end(), {255, 253, 99, 255, 251, 98});
    } else {
      flood.assign(65536, 'A');
    }
    bool inside = false;  // the sub-negotiation began
    while (!stop_) {
      const bool sending = kind_ == Kind::kNeverReads || flooding;
      pollfd ready{client,
                   static_cast<short>((kind_ == Kind::kFloodingBoard ? POLLIN : 0) |
                                      (sending ? POLLOUT : 0)),
                   0};
      if (poll(&ready, 1, 20) <= 0) continue;
      if (ready.revents & POLLIN) {
        char buffer[512];
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n == 0) break;
        for (ssize_t i = 0; i < n; ++i)  // the board's echo, and its answer to ESC
          Send(client, buffer[i] == 0x1B ? "\x07\n\rKMD >" : std::string(1, buffer[i]));
      }
      if (kind_ == Kind::kFloodingBoard && flooding != inside) {
        Send(client, inside ? "\xff\xf0" : "\xff\xfa\x2c\x6b");
        inside = !inside;
      }
      if (sending && (ready.revents & POLLOUT)) [[maybe_unused]]
        ssize_t n = send(client, flood.data(), flood.size(), MSG_NOSIGNAL);
    }
    close(client);
  }
  static void Send(int fd, const std::string& text) {
    for (size_t done = 0, size = text.size(); done < size;) {
      const ssize_t n = send(fd, text.data() + done, size - done, MSG_NOSIGNAL);
      if (n > 0) done += static_cast<size_t>(n);
      if (n < 0 && errno != EAGAIN) return;
    }
  }

  Kind kind_;
  int listen_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// To the greeting's prompt: the start screen's key, then the start-up's ESC and BEL.
bool ReachPrompt(Vekmon& vekmon) {
  vekmon.Pump(1.0, [] { return false; });
  vekmon.Send("\r");
  return vekmon.Pump(20, [&] { return vekmon.Shows("KMD >"); });
}

void CommandFlood(const std::string& path, const std::string& dir, bench::Goals& goals) {
  Server server(Server::Kind::kFloodingBoard);
  Vekmon vekmon;
  if (!vekmon.Start(path, dir, server.Url()) || !ReachPrompt(vekmon)) {
    goals.Failed("vekmon at its prompt against the flooding server");
    return;
  }
  server.flooding = true;
  vekmon.Pump(2.0, [] { return false; });
  const double floodCpu = CpuSeconds(vekmon.pid());
  vekmon.Pump(2.0, [] { return false; });
  goals.Info("CPU during the flood", 100.0 * (CpuSeconds(vekmon.pid()) - floodCpu) / 2.0,
             "% of a core");
  server.flooding = false;
  vekmon.Pump(1.0, [] { return false; });
  const double calmCpu = CpuSeconds(vekmon.pid());
  vekmon.Pump(3.0, [] { return false; });
  goals.AtMost("CPU in the 3 s after the flood", 100.0 * (CpuSeconds(vekmon.pid()) - calmCpu) / 3.0,
               kCalmCpuGoalPercent, "% of a core");
  server.flooding = true;
  vekmon.Pump(2.0, [] { return false; });
  const double start = MonotonicSeconds();
  vekmon.Send(kF10);
  vekmon.Pump(5.0, [&] { return vekmon.exited(); });
  if (!vekmon.exited()) return goals.Failed("F10 to the end during the flood");
  goals.AtMost("F10 to the end during the flood", MonotonicSeconds() - start, kExitGoalSeconds,
               "s");
}

void NeverReads(const std::string& path, const std::string& dir, bench::Goals& goals) {
  Server server(Server::Kind::kNeverReads);
  Vekmon vekmon;
  if (!vekmon.Start(path, dir, server.Url())) return goals.Failed("vekmon started");
  vekmon.Pump(1.0, [] { return false; });
  vekmon.Send("\r");
  double most = 0;
  const double until = MonotonicSeconds() + kNeverReadsSeconds;
  while (MonotonicSeconds() < until && !vekmon.exited()) {
    vekmon.Pump(1.0, [] { return false; });
    most = std::max(most, ResidentMiB(vekmon.pid()));
  }
  goals.AtMost("resident memory, 30 s of requests never read", most, kRssGoalMiB, "MiB");
  vekmon.Send(kF10);
  vekmon.Send("\x1b");
}

}  // namespace

int main() {
  const std::string path = FindProgram();
  if (path.empty()) {
    std::fprintf(stderr, "vekmon not found (set VEK_BIN_DIR)\n");
    return 1;
  }
  char pattern[] = "/tmp/vek-bench-hostile-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  bench::Goals goals;
  std::printf("vekmon against RFC 2217 servers that misbehave\n");
  CommandFlood(path, dir, goals);
  NeverReads(path, dir, goals);
  std::filesystem::remove_all(dir);
  return goals.Status();
}
