/*
 * Registers itself with the machine, which then asks it for limits and reports stalls to it. The
 * machine must outlive the guard, whose destructor unregisters it.
 */
#include "support/time_guard.h"

#include <cstdio>
#include <cstdlib>

namespace pc {

TimeGuard::TimeGuard(Machine& machine, uint64_t watchdogCalls)
    : machine_(machine), watchdogLimit_(watchdogCalls) {
  machine_.SetVirtualTimeGuard(this);
}

TimeGuard::~TimeGuard() {
  machine_.SetVirtualTimeGuard(nullptr);
}

void TimeGuard::SetWatchdogLimit(uint64_t calls) {
  watchdogLimit_ = calls;
  machine_.SetVirtualTimeGuard(this);  // the machine reads the limit when the guard is set
}

void TimeGuard::SetTimeLimit(std::optional<Nanos> limit, std::function<void()> onReached) {
  timeLimit_ = limit;
  onTimeLimit_ = std::move(onReached);
}

void TimeGuard::Stalled(const std::string& message) {
  if (stallHandler_) {
    // The handler may throw to unwind the program; if it returns, so does this call.
    stallHandler_(message);
    return;
  }
  std::fprintf(stderr, "virtual PC: %s\n", message.c_str());
  std::abort();
}

std::optional<Nanos> TimeGuard::LimitBefore(std::optional<Nanos> next) const {
  // An event exactly at the limit still runs: with limit 100, a next event at 100 gives nothing,
  // one at 101 gives 100.
  if (timeLimit_ && (!next || *next > *timeLimit_)) return timeLimit_;
  return std::nullopt;
}

void TimeGuard::LimitReached() {
  if (onTimeLimit_) onTimeLimit_();
}

}  // namespace pc
