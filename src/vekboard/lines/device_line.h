// The board on a host serial device (a USB adapter on a null-modem cable to the PC), opened
// and set with the host layer's device pieces: exclusive and raw at the board's rate, its RTS
// and DTR as the device's outputs, the PC's RTS and DTR read as CTS and DSR every few
// milliseconds.
#pragma once

#include <string>

#include "pc/core/scheduler.h"
#include "vekboard/lines/descriptor_line.h"

namespace vekboard {

class DeviceLine final : public DescriptorLine {
 public:
  DeviceLine(pc::Clock& clock, pc::Scheduler& scheduler, const std::string& path, int baud);
  ~DeviceLine() override;
  const std::string& error() const { return error_; }

  void Attach(board::Board& board) override;
  std::string Address() const override { return path_; }
  void SetBoardOutputs(const board::BoardOutputs& outputs) override;

 private:
  int LineFd() const override { return fd_; }
  void WatchModemLines();

  pc::Clock& clock_;
  pc::Scheduler& scheduler_;
  std::string path_;
  int fd_ = -1;
  std::string error_;
  pc::EventId watch_ = pc::kNoEvent;
};

}  // namespace vekboard
