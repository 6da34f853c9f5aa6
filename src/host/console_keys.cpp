#include "host/console_keys.h"

#include <unistd.h>

namespace host {

namespace {

// Standard input is the terminal and this process's group is the one it reads for: a
// background job must neither set the terminal's modes (SIGTTOU) nor read it (SIGTTIN).
bool InForeground() {
  return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

}  // namespace

ConsoleKeys::ConsoleKeys(pc::Clock& clock, pc::Scheduler& scheduler,
                         std::function<void(char)> onKey)
    : clock_(clock), scheduler_(scheduler), onKey_(std::move(onKey)) {
  Follow();
}

ConsoleKeys::~ConsoleKeys() {
  scheduler_.Cancel(watch_);
  if (active_ && InForeground()) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

void ConsoleKeys::Follow() {
  const bool foreground = InForeground();
  scheduler_.Cancel(watch_);
  watch_ = pc::kNoEvent;
  if (!foreground && isatty(STDIN_FILENO))
    watch_ = scheduler_.Schedule(clock_.Now() + kForegroundWatch, [this] { Follow(); });
  if (foreground == active_) return;
  active_ = false;
  // Sent to the background, the keys are given up without touching the terminal: the shell
  // that took it back has set its own modes.
  if (!foreground || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= ~(ICANON | ECHO);  // single keys; ISIG stays, so Ctrl+C is still a signal
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  active_ = true;
}

int ConsoleKeys::PollFd() const {
  return active_ ? STDIN_FILENO : -1;
}

void ConsoleKeys::OnPollReady(short) {
  char key = 0;
  if (read(STDIN_FILENO, &key, 1) == 1) return onKey_(key);
  Follow();  // the terminal went to another group under us
}

}  // namespace host
