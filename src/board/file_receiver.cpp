/*
 * Receives a file into board memory under the control of the PC's DTR and RTS lines. PcLines
 * compares each new line state with the one before to start, finish or break off a reception, and
 * Store places the bytes in between. outputsChanged_ is called after receiving_ or ackEvent_ has
 * changed, so holdsRts already gives the new answer.
 */
#include "board/file_receiver.h"

#include <algorithm>

#include "board/intel_hex.h"

namespace board {

FileReceiver::FileReceiver(pc::Clock& clock, pc::Scheduler& scheduler, BoardMemory& memory,
                           const BoardOptions& options, const EventLog& log,
                           std::function<void()> outputsChanged)
    : clock_(clock),
      scheduler_(scheduler),
      memory_(memory),
      options_(options),
      log_(log),
      outputsChanged_(std::move(outputsChanged)) {}

FileReceiver::~FileReceiver() {
  // The scheduled callback captures this, so it must not fire once the object is gone.
  scheduler_.Cancel(ackEvent_);
}

void FileReceiver::PcLines(const pc::ModemOutputs& pc, bool armed, uint16_t loadAddress) {
  const pc::ModemOutputs before = lines_;
  lines_ = pc;
  const bool dtrOnly = pc.dtr && !pc.rts;
  // The time is taken only on entering the state of DTR alone, so a repeated report of the same
  // lines does not restart it.
  if (dtrOnly && !(before.dtr && !before.rts)) dtrOnlySince_ = clock_.Now();
  const bool heldLongEnough = dtrOnlySince_ >= 0 && clock_.Now() - dtrOnlySince_ >= kStartSignal;
  if (!dtrOnly && !(pc.dtr && pc.rts)) dtrOnlySince_ = -1;
  if (receiving_) {
    // RTS alone ends the file and both lines down abandon it; with DTR up the reception goes on.
    if (!pc.dtr && pc.rts) return Finish();
    if (!pc.dtr && !pc.rts) {
      Log("reception broken off after " + std::to_string(count_) + " bytes");
      receiving_ = false;
      outputsChanged_();
    }
    return;
  }
  if (pc.dtr && pc.rts && before.dtr && !before.rts) {
    if (heldLongEnough && armed) Start(loadAddress);
    if (heldLongEnough && !armed)
      Log("start signal ignored: the monitor is not waiting at its prompt");
    dtrOnlySince_ = -1;
  }
}

void FileReceiver::Start(uint16_t address) {
  // Keeps the clearing inside the 64 KiB: from F000 at most 1000h bytes are left to fill.
  const int clear = std::min(kReceiveArea, 0x10000 - address);
  std::fill_n(memory_.begin() + address, clear, 0);
  receiving_ = true;
  start_ = next_ = address;
  count_ = 0;
  Log("file receiver: start at " + HexWord(address));
  outputsChanged_();
}

void FileReceiver::Store(uint8_t byte) {
  memory_[next_++] = byte;
  ++count_;
}

void FileReceiver::Finish() {
  receiving_ = false;
  Log("EMPFANGEN " + std::to_string(count_) + " BYTES ab " + HexWord(start_));
  if (options_.noAck) {
    Log("fault: no acknowledgement");
  } else {
    scheduler_.Cancel(ackEvent_);
    // ackEvent_ has to be set before the outputsChanged_ call below, because holdsRts reads it;
    // the callback resets it first for the same reason.
    ackEvent_ = scheduler_.Schedule(clock_.Now() + kAcknowledgement, [this] {
      ackEvent_ = pc::kNoEvent;
      outputsChanged_();
    });
  }
  outputsChanged_();
}

void FileReceiver::Abort() {
  if (!receiving_) return;
  Log("reception broken off after " + std::to_string(count_) + " bytes");
  receiving_ = false;
  outputsChanged_();
}

bool FileReceiver::holdsRts() const {
  return ackEvent_ != pc::kNoEvent || (receiving_ && options_.deaf);
}

void FileReceiver::Log(const std::string& line) const {
  if (log_) log_(line);
}

}  // namespace board
