#include "host/console_keys.h"

#include <unistd.h>

namespace host {

ConsoleKeys::ConsoleKeys(std::function<void(char)> onKey) : onKey_(std::move(onKey)) {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= ~(ICANON | ECHO);  // single keys; ISIG stays, so Ctrl+C is still a signal
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  active_ = true;
}

ConsoleKeys::~ConsoleKeys() {
  if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

int ConsoleKeys::PollFd() const {
  return active_ ? STDIN_FILENO : -1;
}

void ConsoleKeys::OnPollReady(short) {
  char key = 0;
  if (read(STDIN_FILENO, &key, 1) == 1) onKey_(key);
}

}  // namespace host
