// Idle CPU of a machine on the real clock: a program that waits in Idle() for ten seconds,
// with the timer reprogrammed to 100 Hz as vekmon runs it. Prints the share of one core used.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "pc/machine.h"

namespace {
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  pc::Machine machine(std::make_unique<pc::RealClock>());
  // Channel 0 at 100 Hz, as vekmon programs it.
  machine.PortOut(0x43, 0x34);
  machine.PortOut(0x40, 0x9C);
  machine.PortOut(0x40, 0x2E);
  const double cpuBefore = CpuSeconds();
  const pc::Nanos start = machine.Now();
  machine.Sleep(static_cast<pc::Nanos>(seconds * pc::kSecond));
  const double wall = static_cast<double>(machine.Now() - start) / pc::kSecond;
  const double cpu = CpuSeconds() - cpuBefore;
  std::printf("idle in Idle() at 100 Hz ticks: %.2f s wall, %.4f s CPU, %.3f %% of a core (goal < 1 %%)\n",
              wall, cpu, 100.0 * cpu / wall);
  return 0;
}
