// vekboard: the simulated board on a pseudo terminal, a serial device or an RFC 2217 port.
// The composition root: options, one host line, the board, and the poll() loop that runs
// the board's scheduler on the real clock.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/hex_file.h"
#include "device_line.h"
#include "pc/clock.h"
#include "pc/scheduler.h"
#include "pty_line.h"
#include "rfc2217_line.h"
#include "vekboard_options.h"

namespace vekboard {

namespace {

// The loop's own descriptors: the signals it handles and, on a terminal, its keyboard.
class Console {
 public:
  // Blocking the four signals keeps their default action from ending the process; they stay
  // pending until read from the signalfd. The terminal is changed only if its old settings could
  // be read, so keyboard_ also tells the destructor that saved_ is valid.
  Console() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    signals_ = signalfd(-1, &set, SFD_CLOEXEC);
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios raw = saved_;
      raw.c_lflag &= ~(ICANON | ECHO);  // single keys, Ctrl+C still a signal
      tcsetattr(STDIN_FILENO, TCSANOW, &raw);
      keyboard_ = true;
    }
  }
  ~Console() {
    if (keyboard_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    close(signals_);
  }
  int signals() const { return signals_; }
  bool keyboard() const { return keyboard_; }

 private:
  int signals_ = -1;
  bool keyboard_ = false;
  termios saved_{};
};

// Shared by reference with the line and the board. Run declares it first, so it is destroyed last
// and a line can still cancel its events in the scheduler.
struct Runtime {
  pc::RealClock clock;
  pc::Scheduler scheduler;
  board::EventLog log;
};

// A line that failed to open is returned as well, with the reason in error; the caller must test
// error, not the pointer.
std::unique_ptr<HostLine> OpenLine(const Options& options, Runtime& rt, std::string& error) {
  switch (options.where) {
    case Where::kPty: {
      auto line = std::make_unique<PtyLine>(rt.clock, rt.scheduler, rt.log);
      error = line->error();
      return line;
    }
    case Where::kDevice: {
      const int baud = options.board.baud > 0 ? options.board.baud : board::kDefaultBaud;
      auto line = std::make_unique<DeviceLine>(rt.clock, rt.scheduler, options.device, baud);
      error = line->error();
      return line;
    }
    case Where::kRfc2217: {
      auto line = std::make_unique<Rfc2217Line>(options.port, rt.log);
      error = line->error();
      return line;
    }
  }
  return nullptr;
}

// Returns false when the loop should end.
bool HandleSignal(int fd, board::Board& board, const board::EventLog& log) {
  signalfd_siginfo info{};
  if (read(fd, &info, sizeof info) != sizeof info) return true;
  if (info.ssi_signo == SIGUSR1) {
    board.PressReset();
    return true;
  }
  if (info.ssi_signo == SIGUSR2) {
    board.SendBurst();
    return true;
  }
  // Of the four signals in the set only SIGINT and SIGTERM get this far.
  log(info.ssi_signo == SIGINT ? "SIGINT: ending" : "SIGTERM: ending");
  return false;
}

void HandleKey(board::Board& board) {
  char key = 0;
  if (read(STDIN_FILENO, &key, 1) != 1) return;
  if (key == 'r' || key == 'R') board.PressReset();
  if (key == 'b' || key == 'B') board.SendBurst();
}

// The poll set is built anew each turn, so the line can ask for other descriptors or events. Entry
// 0 is the signalfd, entry 1 the keyboard if there is one, and those from lineFds on belong to the
// line.
int RunLoop(HostLine& line, board::Board& board, Runtime& rt, Console& console) {
  for (;;) {
    std::vector<pollfd> fds = {{console.signals(), POLLIN, 0}};
    if (console.keyboard()) fds.push_back({STDIN_FILENO, POLLIN, 0});
    const size_t lineFds = fds.size();
    line.AddPollFds(fds);
    int timeout = -1;
    // With nothing scheduled the timeout stays -1 and poll waits for input alone. Otherwise the
    // division rounds down and the added 1 keeps poll from waking early: a deadline 2.5 ms away
    // gives 2 + 1 = 3 ms, one already past gives 0 + 1 = 1 ms.
    if (const auto next = rt.scheduler.NextDeadline())
      timeout =
          static_cast<int>(std::max<pc::Nanos>(0, *next - rt.clock.Now()) / pc::kMillisecond + 1);
    // EINTR is no failure: the turn goes on and still runs the work that is due.
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return 1;
    if ((fds[0].revents & POLLIN) && !HandleSignal(console.signals(), board, rt.log)) return 0;
    if (console.keyboard() && (fds[1].revents & POLLIN)) HandleKey(board);
    for (size_t i = lineFds; i < fds.size(); ++i)
      if (fds[i].revents) line.OnPoll(fds[i]);
    rt.scheduler.RunDue(rt.clock.Now());
  }
}

int Run(const Options& options) {
  Runtime rt;
  rt.log = [&rt](const std::string& text) {
    std::fprintf(stderr, "vekboard %9.3f %s\n", static_cast<double>(rt.clock.Now()) / pc::kSecond,
                 text.c_str());
  };
  // Made before the address is printed, so a signal sent by whoever reads that address waits for
  // the loop. Its destructor restores the terminal on every return below.
  Console console;
  std::string error;
  std::unique_ptr<HostLine> line = OpenLine(options, rt, error);
  if (!error.empty()) {
    std::fprintf(stderr, "vekboard: %s\n", error.c_str());
    return 2;
  }
  // The board needs the line when it is made, and the line gets the board only through Attach,
  // which therefore comes before the loop.
  board::Board board(rt.clock, rt.scheduler, *line, options.board, rt.log);
  if (!board.startError().empty()) {
    std::fprintf(stderr, "vekboard: %s\n", board.startError().c_str());
    return 2;
  }
  line->Attach(board);
  // Standard output carries just the address, flushed at once so that a script reading it through
  // a pipe need not wait; the log goes to standard error.
  std::printf("%s\n", line->Address().c_str());
  std::fflush(stdout);
  rt.log("board ready on " + line->Address());
  const int status = RunLoop(*line, board, rt, console);
  // The memory is saved after the loop has ended, whatever its status, and a failed save makes the
  // exit status 1.
  if (!options.dumpFile.empty()) {
    const std::string dumpError = board::SaveHexFile(options.dumpFile, board.memory());
    rt.log(dumpError.empty() ? "memory saved to " + options.dumpFile : dumpError);
    if (!dumpError.empty()) return 1;
  }
  return status;
}

}  // namespace

}  // namespace vekboard

int main(int argc, char** argv) {
  vekboard::Options options;
  // Bad arguments give exit status 2, as a line or board that cannot start does in Run.
  const std::string error = vekboard::ParseOptions({argv + 1, argv + argc}, options);
  if (!error.empty()) {
    std::fprintf(stderr, "vekboard: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(vekboard::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("vekboard (vek) %s\n", VEK_VERSION);
    return 0;
  }
  return vekboard::Run(options);
}
