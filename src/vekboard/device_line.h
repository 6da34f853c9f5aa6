// The board on a host serial device (a USB adapter on a null-modem cable to the PC): raw
// termios at the board's rate, its RTS and DTR through TIOCMBIS/TIOCMBIC, the PC's RTS and
// DTR read as CTS and DSR every few milliseconds.
#pragma once

#include <string>

#include "host_line.h"
#include "pc/scheduler.h"

namespace vekboard {

class DeviceLine final : public HostLine {
 public:
  DeviceLine(pc::Clock& clock, pc::Scheduler& scheduler, const std::string& path, int baud);
  ~DeviceLine() override;
  const std::string& error() const { return error_; }

  void Attach(board::Board& board) override;
  std::string Address() const override { return path_; }
  void AddPollFds(std::vector<pollfd>& fds) const override;
  void OnPoll(const pollfd& ready) override;
  bool DeliverByte(uint8_t byte) override;
  void SetBoardOutputs(const board::BoardOutputs& outputs) override;

 private:
  void WatchModemLines();
  void Flush();

  pc::Clock& clock_;
  pc::Scheduler& scheduler_;
  std::string path_;
  board::Board* board_ = nullptr;
  int fd_ = -1;
  std::string error_;
  std::string output_;
  bool holding_ = false;
  pc::EventId watch_ = pc::kNoEvent;
};

}  // namespace vekboard
