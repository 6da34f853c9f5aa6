// The board's receiver for raw files sent under the modem-line handshake. The PC holds DTR
// alone for at least 0.5 s and then raises RTS: reception starts at the load address. Every
// byte is stored; DTR dropping with RTS kept ends it, and the board acknowledges by holding
// its RTS low for 1 s. Owned by board::Board, which routes bytes and modem lines to it.
#pragma once

#include <cstdint>
#include <functional>

#include "board/board_memory.h"
#include "board/board_options.h"
#include "board/event_log.h"
#include "pc/chips/serial_link.h"
#include "pc/core/clock.h"
#include "pc/core/scheduler.h"

namespace board {

constexpr pc::Nanos kStartSignal = 500 * pc::kMillisecond;
constexpr pc::Nanos kAcknowledgement = 1 * pc::kSecond;
// The part of memory cleared when a reception starts.
constexpr int kReceiveArea = 0x1000;

class FileReceiver {
 public:
  FileReceiver(pc::Clock& clock, pc::Scheduler& scheduler, BoardMemory& memory,
               const BoardOptions& options, const EventLog& log,
               std::function<void()> outputsChanged);
  ~FileReceiver();
  FileReceiver(const FileReceiver&) = delete;
  FileReceiver& operator=(const FileReceiver&) = delete;

  // The PC's DTR and RTS changed. `armed`: the monitor waits at its prompt with all of it
  // sent and nothing received since.
  void PcLines(const pc::ModemOutputs& pc, bool armed, uint16_t loadAddress);
  void Store(uint8_t byte);
  // Reset or ESC: reception ends without an acknowledgement.
  void Abort();

  bool receiving() const { return receiving_; }
  // The board's RTS is held low: acknowledging, or deaf while bytes come.
  bool holdsRts() const;

 private:
  void Start(uint16_t address);
  void Finish();
  void Log(const std::string& line) const;

  pc::Clock& clock_;
  pc::Scheduler& scheduler_;
  BoardMemory& memory_;
  const BoardOptions& options_;
  const EventLog& log_;
  std::function<void()> outputsChanged_;
  pc::ModemOutputs lines_;
  pc::Nanos dtrOnlySince_ = -1;
  bool receiving_ = false;
  uint16_t start_ = 0;
  uint16_t next_ = 0;
  int count_ = 0;
  pc::EventId ackEvent_ = pc::kNoEvent;
};

}  // namespace board
