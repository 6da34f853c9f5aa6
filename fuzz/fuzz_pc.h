// The PC of the fuzz targets that run a program: on the virtual clock, its machine guarded with
// the watchdog set so that a program spinning without waiting is reported (by aborting) long
// before libFuzzer's own time-out would: pc::TimeGuard guard(machine, kWatchdogCalls).
#pragma once

#include <cstdint>

#include "session/pc_assembly.h"
#include "support/time_guard.h"

namespace fuzzing {

constexpr uint64_t kWatchdogCalls = 1'000'000;

inline session::PcOptions FuzzPc(session::PcOptions options = {}) {
  options.clock = session::PcClock::kVirtual;
  return options;
}

}  // namespace fuzzing
