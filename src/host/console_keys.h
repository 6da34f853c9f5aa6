// Single keys typed on standard input, for a program with no screen of its own (vekboard's R
// for reset): when standard input is a terminal it reads keys without echo and without waiting
// for Enter, Ctrl+C staying a signal, and the terminal's settings come back when it goes. Only
// while its process group is the terminal's foreground: a background job leaves the terminal
// alone, and the keys are taken when the job comes to the foreground.
#pragma once

#include <termios.h>

#include <functional>

#include "host/pollable.h"
#include "pc/core/clock.h"
#include "pc/core/scheduler.h"

namespace host {

class ConsoleKeys final : public Pollable {
  // The shell sends a running job it brings to the foreground no signal, so a background job
  // looks this often.
  static constexpr pc::Nanos kForegroundWatch = 500 * pc::kMillisecond;

 public:
  ConsoleKeys(pc::Clock& clock, pc::Scheduler& scheduler, std::function<void(char)> onKey);
  ~ConsoleKeys() override;
  ConsoleKeys(const ConsoleKeys&) = delete;
  ConsoleKeys& operator=(const ConsoleKeys&) = delete;

  // After SIGCONT (fg, bg): takes the keys when the process is in the foreground now, and
  // gives them up when it is not.
  void Follow();

  // -1 when standard input is no terminal, or not ours now: then there are no keys to wait for.
  int PollFd() const override;
  void OnPollReady(short revents) override;

 private:
  pc::Clock& clock_;
  pc::Scheduler& scheduler_;
  std::function<void(char)> onKey_;
  bool active_ = false;
  termios saved_{};
  pc::EventId watch_ = pc::kNoEvent;
};

}  // namespace host
