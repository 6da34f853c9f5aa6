// vekboard: the simulated board on a pseudo terminal, a serial device or an RFC 2217 port.
// The composition root: options, one host line, the board, and the loop that runs the board's
// scheduler on the real clock, waiting on the line, the keyboard and the signals.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "board/board.h"
#include "board/hex_file.h"
#include "host/console_keys.h"
#include "host/poll_loop.h"
#include "host/real_clock.h"
#include "pc/core/clock.h"
#include "pc/core/scheduler.h"
#include "vekboard/lines/device_line.h"
#include "vekboard/lines/pty_line.h"
#include "vekboard/lines/rfc2217_line.h"
#include "vekboard/options/vekboard_options.h"

namespace vekboard {

namespace {

// SIGINT and SIGTERM end the loop; SIGUSR1 and SIGUSR2 act as the keys R and B; SIGCONT (the
// shell's fg and bg) has the keyboard followed. They are blocked from the start, so one sent as
// soon as the address is out waits for the loop, and arrive through a signalfd between two of
// the loop's steps.
class SignalWatch final : public host::Pollable {
 public:
  SignalWatch(const board::EventLog& log, std::function<void(char)> onKey,
              std::function<void()> onContinue)
      : log_(log), onKey_(std::move(onKey)), onContinue_(std::move(onContinue)) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    sigaddset(&set, SIGCONT);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC);
  }
  ~SignalWatch() override { close(fd_); }
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool ending() const { return ending_; }
  int PollFd() const override { return fd_; }
  void OnPollReady(short) override {
    signalfd_siginfo info{};
    if (read(fd_, &info, sizeof info) != sizeof info) return;
    if (info.ssi_signo == SIGCONT) return onContinue_();
    if (info.ssi_signo == SIGUSR1 || info.ssi_signo == SIGUSR2) {
      onKey_(info.ssi_signo == SIGUSR1 ? 'r' : 'b');
      return;
    }
    log_(info.ssi_signo == SIGINT ? "SIGINT: ending" : "SIGTERM: ending");
    ending_ = true;
  }

 private:
  const board::EventLog& log_;
  std::function<void(char)> onKey_;
  std::function<void()> onContinue_;
  int fd_ = -1;
  bool ending_ = false;
};

// What the loop, the host line and the board share: the real clock, its scheduler and the log.
struct LoopServices {
  host::RealClock clock;
  pc::Scheduler scheduler;
  board::EventLog log;
};

std::unique_ptr<HostLine> OpenLine(const VekboardOptions& options, LoopServices& services,
                                   std::string& error) {
  switch (options.where) {
    case LineKind::kPty: {
      auto line = std::make_unique<PtyLine>(services.clock);
      error = line->error();
      return line;
    }
    case LineKind::kDevice: {
      const int baud = options.board.baud > 0 ? options.board.baud : board::kDefaultBaud;
      auto line =
          std::make_unique<DeviceLine>(services.clock, services.scheduler, options.device, baud);
      error = line->error();
      return line;
    }
    case LineKind::kRfc2217: {
      auto line = std::make_unique<Rfc2217Line>(options.port, services.log);
      error = line->error();
      return line;
    }
  }
  return nullptr;
}

// The loop's own inputs: the signals and, on a terminal, the keyboard. R (or SIGUSR1) presses
// reset, B (or SIGUSR2) has the board print a burst; before the board exists they do nothing.
struct OperatorInput {
  explicit OperatorInput(LoopServices& services)
      : signals(
            services.log, [this](char key) { Act(key); }, [this] { keys.Follow(); }),
        keys(services.clock, services.scheduler, [this](char key) { Act(key); }) {}
  void Act(char key) {
    if (!board) return;
    if (key == 'r' || key == 'R') board->PressReset();
    if (key == 'b' || key == 'B') board->SendBurst();
  }

  board::Board* board = nullptr;
  SignalWatch signals;
  host::ConsoleKeys keys;
};

int RunLoop(HostLine& line, LoopServices& services, OperatorInput& input) {
  host::PollLoop loop(services.clock, services.scheduler);
  loop.Add(&input.signals);
  loop.Add(&input.keys);
  for (host::Pollable* pollable : line.Pollables())
    loop.Add(pollable);
  while (!input.signals.ending())
    loop.Wait();
  return 0;
}

int Run(const VekboardOptions& options) {
  LoopServices services;
  services.log = [&services](const std::string& text) {
    std::fprintf(stderr, "vekboard %9.3f %s\n",
                 static_cast<double>(services.clock.Now()) / pc::kSecond, text.c_str());
  };
  // A read of the terminal from the background then fails instead of stopping the board, and
  // the keys are given up.
  signal(SIGTTIN, SIG_IGN);
  OperatorInput input(services);
  std::string error;
  std::unique_ptr<HostLine> line = OpenLine(options, services, error);
  if (!error.empty()) {
    std::fprintf(stderr, "vekboard: %s\n", error.c_str());
    return 2;
  }
  board::Board board(services.clock, services.scheduler, *line, options.board, services.log);
  if (!board.startError().empty()) {
    std::fprintf(stderr, "vekboard: %s\n", board.startError().c_str());
    return 2;
  }
  line->Attach(board);
  input.board = &board;
  std::printf("%s\n", line->Address().c_str());
  std::fflush(stdout);
  services.log("board ready on " + line->Address());
  const int status = RunLoop(*line, services, input);
  if (!options.dumpFile.empty()) {
    const std::string dumpError = board::SaveHexFile(options.dumpFile, board.memory());
    services.log(dumpError.empty() ? "memory saved to " + options.dumpFile : dumpError);
    if (!dumpError.empty()) return 1;
  }
  return status;
}

}  // namespace

}  // namespace vekboard

int main(int argc, char** argv) {
  vekboard::VekboardOptions options;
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
