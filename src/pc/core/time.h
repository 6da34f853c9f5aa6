// Machine time: nanoseconds since the machine started, on whichever clock drives it.
// Used by the scheduler, the devices and the programs' waits.
#pragma once

#include <cstdint>

namespace pc {

using Nanos = int64_t;

constexpr Nanos kMicrosecond = 1'000;
constexpr Nanos kMillisecond = 1'000'000;
constexpr Nanos kSecond = 1'000'000'000;

// The 8253's input clock; every PIT period and the BIOS tick derive from it.
constexpr int64_t kPitHz = 1'193'182;

// Time of `count` input clocks of the PIT, exact to the nanosecond without drift.
constexpr Nanos PitClocksToNanos(int64_t count) {
  return count * kSecond / kPitHz;
}

}  // namespace pc
