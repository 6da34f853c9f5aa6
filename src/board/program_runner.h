// A program started by the monitor's G: the 8088 on the board's own timeline, the firmware
// services its interrupts ask for, the receive queue for what the PC sends meanwhile, and the
// texts it ends with. Owned by board::Board; the monitor starts it and hands it the PC's bytes.
//
// The CPU runs in slices of board time. On the virtual clock that is deterministic; on the real
// clock each slice is run when its time has come, so the program keeps the board's 4.77 MHz
// pace and a host that waits between slices spends nothing. Whatever the outside world sees
// (a byte sent, a byte read, the end) happens at the board time of the instruction that did it.
#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "board/board_memory.h"
#include "board/cpu.h"
#include "board/event_log.h"
#include "board/transmitter.h"
#include "pc/core/clock.h"
#include "pc/core/scheduler.h"

namespace board {

struct ProgramContext {
  pc::Clock& clock;
  pc::Scheduler& scheduler;
  Transmitter& out;
  BoardMemory& memory;
  const EventLog& log;
  bool unpaced = false;  // slices follow each other at once (a batch run on the real clock)
};

constexpr int64_t kCpuHz = 4'770'000;
// Bytes the PC sends while a program runs wait here for its reads; more are lost.
constexpr size_t kReceiveQueue = 256;
// Where the start frame's return address leads: CS 0000, IP 0000, with SP back at 0000.
constexpr uint16_t kReturnAddress = 0x0000;
constexpr uint16_t kStartSp = 0xFFFE;

class ProgramRunner {
 public:
  // The text the monitor prints before its prompt: CR LF, the reason, CR LF, the registers.
  using Ended = std::function<void(const std::string& text)>;

  explicit ProgramRunner(const ProgramContext& context);
  ~ProgramRunner();
  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;

  // G: the start registers at `address`, with the return address on the stack.
  void Start(uint16_t address, Ended ended);
  // Any start registers; the return address is put at SS:SP.
  void Start(const CpuRegisters& registers, Ended ended);
  // A byte from the PC (never the ESC, which the board answers itself).
  void Receive(uint8_t byte);
  // ESC or reset (`why`, for the log): the program stops where it is; returns its end text.
  std::string Abort(const std::string& why = "ESC");
  bool running() const { return running_; }
  uint64_t instructions() const { return cpu_.instructions(); }
  uint64_t cycles() const { return cpu_.cycles(); }

 private:
  enum class Wait : uint8_t { kNone, kKey, kKeyEcho, kOutput };

  void Slice();
  void Resume();
  void At(uint64_t cycles, std::function<void()> action);
  bool InlineService(uint8_t vector);
  void TimedService(const CpuEvent& event);
  void ReadKey(bool echo);
  void Output(std::string bytes);
  void Drain();
  void Halt(const CpuEvent& event);
  void End(const CpuEvent& event);
  void ShowAt(const CpuEvent& event);
  void Finish(const std::string& why);
  void Ignored(uint8_t vector, uint8_t function);
  void PortUse(uint16_t port, bool out);
  std::string Text(const std::string& reason) const;
  pc::Nanos TimeOf(uint64_t cycles) const;
  uint32_t Ticks(pc::Nanos when) const;
  void Log(const std::string& line) const;

  ProgramContext context_;
  Cpu cpu_;
  Ended ended_;
  bool running_ = false;
  pc::Nanos powerUp_;
  pc::Nanos base_ = 0;  // board time at cycle `baseCycles_`: the timeline restarts after a wait
  uint64_t baseCycles_ = 0;
  pc::EventId event_ = pc::kNoEvent;
  Wait wait_ = Wait::kNone;
  std::deque<uint8_t> input_;
  uint64_t lost_ = 0;
  std::string pending_;  // output waiting for room in the transmitter, from `pendingAt_`
  size_t pendingAt_ = 0;
  std::bitset<0x10000> portsSeen_;
  std::set<std::pair<uint8_t, uint8_t>> ignoredSeen_;
};

}  // namespace board
