// Single keys typed on standard input, for a program with no screen of its own (vekboard's R
// for reset): when standard input is a terminal it reads keys without echo and without waiting
// for Enter, Ctrl+C staying a signal, and the terminal's settings come back when it goes.
#pragma once

#include <termios.h>

#include <functional>

#include "pc/pollable.h"

namespace host {

class ConsoleKeys final : public pc::Pollable {
 public:
  explicit ConsoleKeys(std::function<void(char)> onKey);
  ~ConsoleKeys() override;
  ConsoleKeys(const ConsoleKeys&) = delete;
  ConsoleKeys& operator=(const ConsoleKeys&) = delete;

  // -1 when standard input is no terminal: then there are no keys to wait for.
  int PollFd() const override;
  void OnPollReady(short revents) override;

 private:
  std::function<void(char)> onKey_;
  bool active_ = false;
  termios saved_{};
};

}  // namespace host
