// The board on a pseudo terminal. The slave stays open in vekboard itself, so the master
// never sees a hang-up while no program is connected, and the rate a program sets on the
// slave is what the board follows. A pty has no modem lines: the PC's DTR and RTS count as on.
#pragma once

#include <string>

#include "pc/core/clock.h"
#include "vekboard/lines/descriptor_line.h"

namespace vekboard {

class PtyLine final : public DescriptorLine {
 public:
  // Opens the pair; an empty error() when it worked.
  explicit PtyLine(pc::Clock& clock);
  ~PtyLine() override;
  const std::string& error() const { return error_; }

  void Attach(board::Board& board) override;
  std::string Address() const override { return slaveName_; }
  void SetBoardOutputs(const board::BoardOutputs&) override {}
  void RefreshPcFormat() override;

 private:
  int LineFd() const override { return master_; }
  void ReadFormat();

  pc::Clock& clock_;
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
  std::string error_;
  pc::Nanos formatReadAt_ = 0;
};

}  // namespace vekboard
