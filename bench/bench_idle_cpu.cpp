// Idle CPU of a machine on the real clock: a program that waits in Idle() for ten seconds,
// with the timer reprogrammed to 100 Hz as vekmon runs it. Prints the share of one core used.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench_support.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  pc::Machine machine(std::make_unique<pc::RealClock>());
  const bench::IdleFigures idle = bench::IdleAtVekmonTicks(machine, seconds);
  std::printf(
      "idle in Idle() at 100 Hz ticks: %.2f s wall, %.4f s CPU, %.3f %% of a core (goal < 1 %%)\n",
      idle.wallSeconds, idle.cpuSeconds, idle.percentOfACore());
  return 0;
}
