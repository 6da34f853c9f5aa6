// The guards a test or a fuzzer puts around a machine on the virtual clock: a stall (a program
// that spins without waiting, or waits with nothing left to happen) reaches a handler instead
// of ending the process, the watchdog's call limit, and a virtual time the machine may not
// pass.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pc/machine/machine.h"
#include "pc/machine/virtual_time_guard.h"

namespace pc {

class TimeGuard final : public VirtualTimeGuard {
 public:
  // Guards `machine` while it lives, the watchdog allowing `watchdogCalls`.
  explicit TimeGuard(Machine& machine, uint64_t watchdogCalls = Machine::kWatchdogCalls);
  ~TimeGuard() override;
  TimeGuard(const TimeGuard&) = delete;
  TimeGuard& operator=(const TimeGuard&) = delete;

  // Called with a message when the program stalls. Default: print the message and abort.
  void SetStallHandler(std::function<void(const std::string&)> handler) {
    stallHandler_ = std::move(handler);
  }
  // Machine calls allowed without virtual time passing.
  void SetWatchdogLimit(uint64_t calls);
  // Virtual time the machine may not pass; `onReached` runs when Idle() would cross it.
  void SetTimeLimit(std::optional<Nanos> limit, std::function<void()> onReached = nullptr);

  uint64_t CallLimit() const override { return watchdogLimit_; }
  void Stalled(const std::string& message) override;
  std::optional<Nanos> LimitBefore(std::optional<Nanos> next) const override;
  void LimitReached() override;

 private:
  Machine& machine_;
  std::function<void(const std::string&)> stallHandler_;
  uint64_t watchdogLimit_;
  std::optional<Nanos> timeLimit_;
  std::function<void()> onTimeLimit_;
};

}  // namespace pc
