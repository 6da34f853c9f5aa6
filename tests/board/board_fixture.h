// A board on a virtual clock whose line records every byte and modem change with its time,
// and a PC side that types bytes one character time apart, for the board tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/board.h"
#include "pc/chips/uart16550.h"
#include "pc/core/clock.h"
#include "pc/core/scheduler.h"

namespace board {

class RecordingLine final : public BoardLine {
 public:
  bool DeliverByte(uint8_t byte) override {
    bytes.emplace_back(clock->Now(), byte);
    return true;
  }
  void SetBoardOutputs(const BoardOutputs& next) override {
    outputs.emplace_back(clock->Now(), next);
  }

  pc::Clock* clock = nullptr;
  std::vector<std::pair<pc::Nanos, uint8_t>> bytes;
  std::vector<std::pair<pc::Nanos, BoardOutputs>> outputs;
};

class BoardTest : public ::testing::Test {
 protected:
  static constexpr pc::LineFormat k9600{};

  void SetUp() override { Start({}); }

  // Powers up a fresh board, the PC at 9600 8N1 with DTR and RTS raised.
  void Start(BoardOptions options) {
    board_.reset();
    line_ = RecordingLine();
    taken_ = 0;
    line_.clock = &clock_;
    board_ = std::make_unique<Board>(clock_, scheduler_, line_, std::move(options));
    board_->SetPcLineFormat(k9600);
    board_->SetPcLines({.dtr = true, .rts = true});
  }

  void RunFor(pc::Nanos duration) {
    const pc::Nanos end = clock_.Now() + duration;
    while (scheduler_.NextDeadline() && *scheduler_.NextDeadline() <= end) {
      clock_.AdvanceTo(*scheduler_.NextDeadline());
      scheduler_.RunDue(clock_.Now());
    }
    clock_.AdvanceTo(end);
  }

  // The PC sends `bytes` back to back at 9600 baud, then the line is given time to answer.
  void Type(std::string_view bytes, pc::Nanos settle = 3 * pc::kSecond) {
    for (char c : bytes) {
      RunFor(pc::CharacterTime(k9600));
      board_->ReceiveByte(static_cast<uint8_t>(c));
    }
    RunFor(settle);
  }

  // What the board sent since the last call.
  std::string Take() {
    std::string text;
    for (size_t i = taken_; i < line_.bytes.size(); ++i)
      text += static_cast<char>(line_.bytes[i].second);
    taken_ = line_.bytes.size();
    return text;
  }

  // Types, and returns what came back.
  std::string Dialogue(std::string_view bytes) {
    Take();
    Type(bytes);
    return Take();
  }

  pc::VirtualClock clock_;
  pc::Scheduler scheduler_;
  RecordingLine line_;
  std::unique_ptr<Board> board_;
  size_t taken_ = 0;
};

}  // namespace board
