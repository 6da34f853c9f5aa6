// Idle CPU of a machine on the real clock: a program that waits in Idle() for ten seconds with
// vekmon's 100 Hz tick installed and its countdowns at zero. Prints the share of one core used
// and the wake-ups per second beside their goals.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench_goals.h"
#include "bench_support.h"
#include "session/pc_assembly.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  session::Pc virtualPc({.clock = session::PcClock::kReal});
  const bench::IdleFigures idle = bench::IdleAtVekmonTicks(virtualPc.machine(), seconds);
  std::printf("idle in Idle() with vekmon's 100 Hz tick for %.2f s:\n", idle.wallSeconds);
  bench::Goals goals;
  goals.AtMost("CPU", idle.percentOfACore(), 0.05, "% of a core");
  goals.AtMost("wake-ups", idle.wakeUpsPerSecond(), 1.0, "per second");
  return goals.Status();
}
