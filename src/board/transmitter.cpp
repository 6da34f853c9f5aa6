#include "board/transmitter.h"

#include <algorithm>

#include "board/line_rate.h"
#include "pc/chips/serial_link.h"

namespace board {

Transmitter::Transmitter(pc::Clock& clock, pc::Scheduler& scheduler, BoardLine& line,
                         const EventLog& log)
    : clock_(clock), scheduler_(scheduler), line_(line), log_(log) {}

Transmitter::~Transmitter() {
  scheduler_.Cancel(event_);
}

void Transmitter::Send(std::string_view bytes, bool abortable) {
  if (muted_) return;
  for (char c : bytes)
    queue_.emplace_back(static_cast<uint8_t>(c), abortable);
  Kick();
}

// Echoes and answers to what came before the ESC stay: the firmware had written them before
// it read the ESC.
void Transmitter::Flush(bool all) {
  std::erase_if(queue_, [all](const auto& entry) { return all || entry.second; });
}

bool Transmitter::Idle() const {
  return queue_.empty() && event_ == pc::kNoEvent && !holding_;
}

void Transmitter::SetCts(bool cts) {
  cts_ = cts;
  Kick();
}

void Transmitter::SetLine(int boardBaud, const pc::LineFormat& pc) {
  baud_ = boardBaud;
  pc_ = pc;
}

void Transmitter::LineRoom() {
  if (!holding_) return;
  if (!line_.DeliverByte(held_)) return;
  holding_ = false;
  Kick();
}

void Transmitter::Kick() {
  if (event_ != pc::kNoEvent || holding_ || queue_.empty() || !cts_) return;
  line_.RefreshPcFormat();  // may change baud_ and pc_ through Board::SetPcLineFormat
  const uint8_t byte = queue_.front().first;
  queue_.pop_front();
  const pc::LineFormat frame{.baud = static_cast<uint32_t>(baud_)};
  // On an absolute timeline: a character that was waiting follows the previous one's end,
  // not the moment that end's callback ran, so late wake-ups on the real clock do not
  // stretch the line; after a pause the line starts again now.
  const pc::Nanos start = continuing_ ? lineFree_ : std::max(clock_.Now(), lineFree_);
  lineFree_ = start + pc::CharacterTime(frame);
  event_ = scheduler_.Schedule(lineFree_, [this, byte] { EndOfCharacter(byte); });
}

void Transmitter::EndOfCharacter(uint8_t byte) {
  event_ = pc::kNoEvent;
  ++sent_;
  if (dropEvery_ > 0 && sent_ % dropEvery_ == 0) {
    if (log_) log_("fault: byte " + std::to_string(sent_) + " lost on the line");
  } else {
    Deliver(byte);
  }
  continuing_ = true;
  Kick();
  continuing_ = false;
  if (characterDone_) characterDone_();
}

void Transmitter::Deliver(uint8_t byte) {
  if (!LineMatches(baud_, pc_))
    byte = Resample(byte, baud_, static_cast<int>(pc_.baud), pc_.dataBits);
  if (!line_.DeliverByte(byte)) {
    holding_ = true;
    held_ = byte;
  }
}

}  // namespace board
