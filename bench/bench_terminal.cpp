// The terminal screen's cost, drawn into a pseudo terminal on the real clock: bytes for one
// full-screen change and for a one-line scroll of an 80x24 window, bytes per 64-byte board
// line arriving in vekmon's monitor window at 960 and 11520 B/s (as xterm and as tmux), and
// the CPU share of a drawn, idle program with vekmon's tick. Prints each beside its goal.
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

#include "bench_goals.h"
#include "bench_support.h"
#include "console/console.h"
#include "host/poll_loop.h"
#include "host/terminal.h"
#include "pc/machine/machine.h"
#include "session/pc_assembly.h"

namespace {

// Reads the far end of the pseudo terminal on its own thread, so the terminal never blocks on a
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

// Counts what the terminal sends, read on the program's own thread inside Idle(), so every
// byte of a frame is counted before the next frame is drawn.
class PtyCounter final : public host::Pollable {
 public:
  explicit PtyCounter(int master) : master_(master) {}
  int PollFd() const override { return master_; }
  void OnPollReady(short) override {
    char buffer[4096];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0)
      bytes += n;
  }
  long bytes = 0;

 private:
  int master_;
};

struct Pty {
  int master = -1;
  int slave = -1;
  bool Open() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
    fcntl(master, F_SETFL, O_NONBLOCK);
    return true;
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

// The PC's terminal on `fd`; null when it does not open.
host::Terminal* OpenTerminal(session::Pc& virtualPc, int fd) {
  host::TerminalOptions options;
  options.fd = fd;
  options.handleSignals = false;
  std::string error;
  if (!virtualPc.OpenTerminal(options, error))
    std::fprintf(stderr, "bench_terminal: %s\n", error.c_str());
  return virtualPc.terminal();
}

// vekmon's screen: the monitor window over rows 1-24 full of earlier lines, a status line
// below; then board lines of 62 characters and CR LF arrive at `bytesPerSecond`, each byte put
// into the window as the terminal loop does, the program idling between bytes. Returns the
// terminal bytes per board line, or -1.
double BytesPerBoardLine(const char* term, double bytesPerSecond) {
  Pty pty;
  if (!pty.Open()) return -1;
  setenv("TERM", term, 1);
  session::Pc virtualPc({.clock = session::PcClock::kReal});
  pc::Machine& machine = virtualPc.machine();
  PtyCounter counter(pty.master);
  host::HostLoopOf(machine).Add(&counter);
  host::Terminal* terminal = OpenTerminal(virtualPc, pty.slave);
  if (!terminal) return -1;
  console::Console con(machine);
  con.SetWindow(1, 25, 80, 25);
  con.SetAttribute(0x70);
  con.ClearWindow();
  con.Print(" F1 Help  F2 Printer (off)  F10 End");
  con.SetWindow(1, 1, 80, 24);
  con.SetAttribute(0x1E);
  con.ClearWindow();
  // A hex dump line of 62 characters, different for every address, then CR LF.
  int address = 0x0100;
  auto nextLine = [&address] {
    char text[80];
    int n = std::snprintf(text, sizeof text, "%04X ", address);
    for (int i = 0; i < 16; ++i)
      n += std::snprintf(text + n, sizeof text - n, " %02X", (address * 7 + i * 13) & 0xFF);
    std::snprintf(text + n, sizeof text - n, "  %-20s", ">..<");
    address += 16;
    return std::string(text, 62) + "\r\n";
  };
  auto feed = [&](int lines) {
    const pc::Nanos gap = static_cast<pc::Nanos>(pc::kSecond / bytesPerSecond);
    for (int n = 0; n < lines; ++n) {
      for (char ch : nextLine()) {
        con.PutChar(static_cast<uint8_t>(ch));
        machine.Sleep(gap);
      }
    }
  };
  feed(30);
  machine.Sleep(100 * pc::kMillisecond);
  counter.bytes = 0;
  constexpr int kLines = 40;
  feed(kLines);
  machine.Sleep(100 * pc::kMillisecond);
  const double bytes = static_cast<double>(counter.bytes);
  terminal->Close();
  host::HostLoopOf(machine).Remove(&counter);
  return bytes / kLines;
}

// A full-screen change, a one-line scroll and a drawn idle program, on one pseudo terminal.
bool MeasureFramesAndIdle(double seconds, bench::Goals& goals) {
  Pty pty;  // outlives the reader
  if (!pty.Open()) return false;
  setenv("TERM", "xterm-256color", 1);
  PtyReader reader(pty.master);
  session::Pc virtualPc({.clock = session::PcClock::kReal});
  pc::Machine& machine = virtualPc.machine();
  host::Terminal* terminal = OpenTerminal(virtualPc, pty.slave);
  if (!terminal) return false;
  Fill(machine, 25, 'A', 0x1F);
  terminal->DrawNow();
  reader.TakeBytes();
  Fill(machine, 25, 'a', 0x4E);
  terminal->DrawNow();
  goals.Info("full-screen change (80x25, every character and colour)",
             static_cast<double>(reader.TakeBytes()), "bytes");

  for (int row = 0; row < 24; ++row)
    WriteLine(machine, row, row);
  terminal->DrawNow();
  reader.TakeBytes();
  machine.video().Scroll(0, 0, 23, 79, 1, 0x07);
  WriteLine(machine, 23, 24);
  terminal->DrawNow();
  goals.Info("one-line scroll of an 80x24 window", static_cast<double>(reader.TakeBytes()),
             "bytes");

  const bench::IdleFigures idle = bench::IdleAtVekmonTicks(machine, seconds);
  terminal->Close();
  goals.AtMost("drawn and idle with vekmon's tick: CPU", idle.percentOfACore(), 0.05,
               "% of a core");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  bench::Goals goals;
  if (!MeasureFramesAndIdle(seconds, goals)) goals.Failed("frames and idle CPU");

  struct LineCase {
    const char* what;
    const char* term;
    double rate;
    double goal;  // 0: printed only
  };
  // tmux's terminal type has no back-colour erase: every scrolled-in row of the blue window
  // is written whole, blanks included, so at three lines a frame it only gets a figure.
  const LineCase cases[] = {
      {"bytes per 64-byte board line at 960 B/s, xterm-256color", "xterm-256color", 960, 96},
      {"bytes per 64-byte board line at 960 B/s, tmux-256color", "tmux-256color", 960, 96},
      {"bytes per 64-byte board line at 11520 B/s, xterm-256color", "xterm-256color", 11520, 80},
      {"bytes per 64-byte board line at 11520 B/s, tmux-256color", "tmux-256color", 11520, 0},
  };
  for (const LineCase& c : cases) {
    const double bytes = BytesPerBoardLine(c.term, c.rate);
    if (bytes < 0) {
      goals.Failed(c.what);
    } else if (c.goal > 0) {
      goals.AtMost(c.what, bytes, c.goal, "bytes");
    } else {
      goals.Info(c.what, bytes, "bytes");
    }
  }
  return goals.Status();
}
