// The board's serial output: a queue of bytes that leave one character time apart at the
// board's rate, only while its CTS input (the PC's RTS) is high. The byte on the line when CTS
// drops still completes; sending resumes with the next one. Owned by board::Board.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <utility>

#include "board/board_line.h"
#include "board/event_log.h"
#include "pc/chips/serial_link.h"
#include "pc/core/clock.h"
#include "pc/core/scheduler.h"

namespace board {

class Transmitter {
 public:
  Transmitter(pc::Clock& clock, pc::Scheduler& scheduler, BoardLine& line, const EventLog& log);
  ~Transmitter();
  Transmitter(const Transmitter&) = delete;
  Transmitter& operator=(const Transmitter&) = delete;

  // `abortable`: a long answer (records of a SAVE) that an ESC may cut short.
  void Send(std::string_view bytes, bool abortable = false);
  // Forgets the abortable bytes not yet started, or with `all` everything not yet started.
  void Flush(bool all);
  bool Idle() const;
  // Bytes waiting behind the one on the line.
  size_t Queued() const { return queue_.size(); }
  // Called after each character has left: a running program waits on it for room.
  void SetCharacterDone(std::function<void()> done) { characterDone_ = std::move(done); }
  void SetCts(bool cts);
  // The board's rate and the PC's line format; bytes are resampled when they differ.
  void SetLine(int boardBaud, const pc::LineFormat& pc);
  void SetMuted(bool muted) { muted_ = muted; }
  void SetDropEvery(int n) { dropEvery_ = n; }
  // The far end took the held byte's place back.
  void LineRoom();

 private:
  void Kick();
  void EndOfCharacter(uint8_t byte);
  void Deliver(uint8_t byte);

  pc::Clock& clock_;
  pc::Scheduler& scheduler_;
  BoardLine& line_;
  const EventLog& log_;
  std::deque<std::pair<uint8_t, bool>> queue_;  // byte, abortable
  pc::EventId event_ = pc::kNoEvent;
  pc::Nanos lineFree_ = 0;   // when the last character scheduled ends
  bool continuing_ = false;  // Kick() from the end of the character before
  bool cts_ = false;
  bool muted_ = false;
  bool holding_ = false;
  uint8_t held_ = 0;
  int dropEvery_ = 0;
  uint64_t sent_ = 0;
  int baud_ = 9600;
  pc::LineFormat pc_;
  std::function<void()> characterDone_;
};

}  // namespace board
