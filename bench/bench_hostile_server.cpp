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
#include "bench_terminal_child.h"

namespace {

constexpr char kF10[] = "\x1b[21~";
constexpr double kExitGoalSeconds = 1.0;
constexpr double kCalmCpuGoalPercent = 5.0;
constexpr double kRssGoalMiB = 64.0;
constexpr double kNeverReadsSeconds = 30.0;

using bench::MonotonicSeconds;
using bench::TerminalChild;

// vekmon, German, on a pseudo terminal of its own against the server at `com`.
bool StartVekmon(TerminalChild& vekmon, const std::string& path, const std::string& dir,
                 const std::string& com) {
  return vekmon.Start(
      {{path, com}, dir, {{"TERM", "xterm-256color"}, {"LANG", "de_DE.UTF-8"}}, 30, 100});
}

bool Shows(const TerminalChild& vekmon, const std::string& text) {
  return bench::VisibleText(vekmon.recent()).find(text) != std::string::npos;
}

double CpuSeconds(pid_t pid) {
  return bench::ReadProcessCounters(pid).cpuSeconds;
}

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
bool ReachPrompt(TerminalChild& vekmon) {
  vekmon.Pump(1.0, [] { return false; });
  vekmon.Type("\r");
  return vekmon.Pump(20, [&] { return Shows(vekmon, "KMD >"); });
}

void CommandFlood(const std::string& path, const std::string& dir, bench::Goals& goals) {
  Server server(Server::Kind::kFloodingBoard);
  TerminalChild vekmon;
  if (!StartVekmon(vekmon, path, dir, server.Url()) || !ReachPrompt(vekmon)) {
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
  vekmon.Type(kF10);
  vekmon.Pump(5.0, [&] { return vekmon.Ended(); });
  if (!vekmon.Ended()) return goals.Failed("F10 to the end during the flood");
  goals.AtMost("F10 to the end during the flood", MonotonicSeconds() - start, kExitGoalSeconds,
               "s");
}

void NeverReads(const std::string& path, const std::string& dir, bench::Goals& goals) {
  Server server(Server::Kind::kNeverReads);
  TerminalChild vekmon;
  if (!StartVekmon(vekmon, path, dir, server.Url())) return goals.Failed("vekmon started");
  vekmon.Pump(1.0, [] { return false; });
  vekmon.Type("\r");
  double most = 0;
  const double until = MonotonicSeconds() + kNeverReadsSeconds;
  while (MonotonicSeconds() < until && !vekmon.Ended()) {
    vekmon.Pump(1.0, [] { return false; });
    most = std::max(most, bench::ResidentMiB(vekmon.pid()));
  }
  goals.AtMost("resident memory, 30 s of requests never read", most, kRssGoalMiB, "MiB");
  vekmon.Type(kF10);
  vekmon.Type("\x1b");
}

}  // namespace

int main() {
  const std::string path = bench::FindBuiltProgram("vekmon");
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
