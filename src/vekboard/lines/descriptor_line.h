// A host line over one descriptor (a pty master, a serial device): what arrives goes to the
// board byte by byte; what the board sends is buffered and written when the descriptor takes
// it, and a full buffer holds the board back until the descriptor has taken some.
#pragma once

#include <string>

#include "host/pollable.h"
#include "vekboard/lines/host_line.h"

namespace vekboard {

class DescriptorLine : public HostLine, public host::Pollable {
 public:
  std::vector<host::Pollable*> Pollables() override { return {this}; }
  bool DeliverByte(uint8_t byte) override;

  int PollFd() const override { return LineFd(); }
  short PollEvents() const override;
  void OnPollReady(short revents) override;

 protected:
  // The descriptor the line reads and writes; -1 while it has none.
  virtual int LineFd() const = 0;

  board::Board* board_ = nullptr;

 private:
  void Flush();

  std::string output_;
  bool holding_ = false;
};

}  // namespace vekboard
