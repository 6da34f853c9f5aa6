// What the benchmarks share: CPU time, and a machine idling with vekmon's 100 Hz tick.
#pragma once

#include <sys/resource.h>

#include "pc/machine/machine.h"
#include "vekmon/serial/tick_timer.h"

namespace bench {

// CPU seconds of the whole process, or of the calling thread only.
inline double CpuSeconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// How often the process has slept so far: its voluntary context switches, one a wake-up.
inline long Sleeps() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

struct IdleFigures {
  double wallSeconds;
  double cpuSeconds;
  uint64_t wakeUps;
  double percentOfACore() const { return 100.0 * cpuSeconds / wallSeconds; }
  double wakeUpsPerSecond() const { return static_cast<double>(wakeUps) / wallSeconds; }
};

// vekmon's tick on (channel 0 at 100 Hz, its TickHandler chaining to the BIOS), the countdown
// counters at zero as in its terminal loop; then the program only waits for `seconds`. The
// CPU time is the calling thread's, the program's: not that of a bench's far end thread.
inline IdleFigures IdleAtVekmonTicks(pc::Machine& machine, double seconds) {
  vekmon::TickCounters counters;
  vekmon::TickState state;
  vekmon::SetTickTimer(machine, counters, state, true);
  const double cpuBefore = CpuSeconds(RUSAGE_THREAD);
  const uint64_t wakeUpsBefore = machine.wakeUps();
  const pc::Nanos start = machine.Now();
  machine.Sleep(static_cast<pc::Nanos>(seconds * pc::kSecond));
  IdleFigures figures{static_cast<double>(machine.Now() - start) / pc::kSecond,
                      CpuSeconds(RUSAGE_THREAD) - cpuBefore, machine.wakeUps() - wakeUpsBefore};
  vekmon::SetTickTimer(machine, counters, state, false);
  return figures;
}

}  // namespace bench
