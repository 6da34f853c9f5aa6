// The terminal screen's cost: bytes written for one full-screen change and for a one-line
// scroll of an 80x24 window, drawn into a pseudo terminal, and the CPU share of a drawn,
// idle program on the real clock (100 Hz timer, as vekmon runs it). Prints the figures.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "bench_support.h"
#include "host/terminal.h"
#include "pc/machine.h"

namespace {

// Reads the far end of the pseudo terminal on its own thread, so curses never blocks on a
// full buffer, and counts what arrives.
class PtyReader {
 public:
  explicit PtyReader(int master) : master_(master), thread_([this] { Run(); }) {}
  ~PtyReader() {
    stop_ = true;
    thread_.join();
  }
  // The bytes that arrived since the last call, once the terminal has gone quiet.
  long TakeBytes() {
    long last = -1;
    while (bytes_.load() != last) {
      last = bytes_.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return bytes_.exchange(0);
  }

 private:
  void Run() {
    char buffer[4096];
    while (!stop_) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) bytes_ += n;
    }
  }
  int master_;
  std::atomic<bool> stop_{false};
  std::atomic<long> bytes_{0};
  std::thread thread_;
};

void Fill(pc::Machine& machine, int rows, char first, uint8_t attr) {
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < 80; ++col) {
      machine.video().PutCell(row, col, static_cast<uint8_t>(first + (row + col) % 26), attr);
    }
  }
}

void WriteLine(pc::Machine& machine, int row, int number) {
  const std::string text = "line " + std::to_string(number) + " of the board's output";
  for (int col = 0; col < 80; ++col) {
    const uint8_t ch = col < static_cast<int>(text.size()) ? text[col] : ' ';
    machine.video().PutCell(row, col, ch, 0x07);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return 1;
  }
  fcntl(master, F_SETFL, O_NONBLOCK);
  setenv("TERM", "xterm-256color", 1);
  PtyReader reader(master);

  pc::Machine machine(std::make_unique<pc::RealClock>());
  host::TerminalOptions options;
  options.fd = slave;
  options.handleSignals = false;
  std::string error;
  std::unique_ptr<host::Terminal> terminal = host::Terminal::Open(machine, options, error);
  if (!terminal) {
    std::fprintf(stderr, "bench_terminal: %s\n", error.c_str());
    return 1;
  }
  Fill(machine, 25, 'A', 0x1F);
  terminal->DrawNow();
  reader.TakeBytes();
  Fill(machine, 25, 'a', 0x4E);
  terminal->DrawNow();
  std::printf("full-screen change (80x25, every character and colour): %ld bytes\n",
              reader.TakeBytes());

  for (int row = 0; row < 24; ++row)
    WriteLine(machine, row, row);
  terminal->DrawNow();
  reader.TakeBytes();
  machine.video().Scroll(0, 0, 23, 79, 1, 0x07);
  WriteLine(machine, 23, 24);
  terminal->DrawNow();
  std::printf("one-line scroll of an 80x24 window: %ld bytes\n", reader.TakeBytes());

  const bench::IdleFigures idle = bench::IdleAtVekmonTicks(machine, seconds);
  terminal->Close();
  std::printf(
      "drawn and idle at 100 Hz ticks: %.2f s wall, %.4f s CPU, %.3f %% of a core "
      "(goal < 0.5 %%)\n",
      idle.wallSeconds, idle.cpuSeconds, idle.percentOfACore());
  close(slave);
  return 0;
}
