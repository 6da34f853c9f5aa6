// The board on a pseudo terminal. The slave stays open in vekboard itself, so the master
// never sees a hang-up while no program is connected, and the rate a program sets on the
// slave is what the board follows. A pty has no modem lines: the PC's DTR and RTS count as on.
#pragma once

#include <string>

#include "host_line.h"
#include "pc/scheduler.h"

namespace vekboard {

class PtyLine final : public HostLine {
 public:
  // Opens the pair; an empty error() when it worked.
  PtyLine(pc::Clock& clock, pc::Scheduler& scheduler, const board::EventLog& log);
  ~PtyLine() override;
  const std::string& error() const { return error_; }

  void Attach(board::Board& board) override;
  std::string Address() const override { return slaveName_; }
  void AddPollFds(std::vector<pollfd>& fds) const override;
  void OnPoll(const pollfd& ready) override;
  bool DeliverByte(uint8_t byte) override;
  void SetBoardOutputs(const board::BoardOutputs&) override {}

 private:
  void WatchFormat();
  void Flush();

  pc::Clock& clock_;
  pc::Scheduler& scheduler_;
  const board::EventLog& log_;
  board::Board* board_ = nullptr;
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
  std::string error_;
  std::string output_;
  bool holding_ = false;
  pc::EventId watch_ = pc::kNoEvent;
};

}  // namespace vekboard
