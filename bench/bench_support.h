// What the benchmarks share: CPU time, and a machine idling at vekmon's 100 Hz tick.
#pragma once

#include <sys/resource.h>

#include "pc/machine.h"

namespace bench {

// CPU seconds of the whole process, or of the calling thread only.
inline double CpuSeconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct IdleFigures {
  double wallSeconds;
  double cpuSeconds;
  double percentOfACore() const { return 100.0 * cpuSeconds / wallSeconds; }
};

// Channel 0 at 100 Hz, as vekmon programs it; then the program only waits for `seconds`. The
// CPU time is the calling thread's, the program's: not that of a bench's far end thread.
inline IdleFigures IdleAtVekmonTicks(pc::Machine& machine, double seconds) {
  machine.PortOut(0x43, 0x34);
  machine.PortOut(0x40, 0x9C);
  machine.PortOut(0x40, 0x2E);
  const double cpuBefore = CpuSeconds(RUSAGE_THREAD);
  const pc::Nanos start = machine.Now();
  machine.Sleep(static_cast<pc::Nanos>(seconds * pc::kSecond));
  return {static_cast<double>(machine.Now() - start) / pc::kSecond,
          CpuSeconds(RUSAGE_THREAD) - cpuBefore};
}

}  // namespace bench
