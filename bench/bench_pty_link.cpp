// Received bytes per second through the pseudo-terminal link, the UART and the monitor's
// receive handler at 115200 baud against the line rate, and the CPU time that costs per MiB.
// A writer thread plays the far end on the master at the line rate, as a board sending
// without pause would; the program takes each byte from the receive buffer as it comes.
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "bench_goals.h"
#include "bench_support.h"
#include "host/serial_device_link.h"
#include "pc/machine/machine.h"
#include "session/pc_assembly.h"
#include "vekmon/serial/port_setup.h"
#include "vekmon/serial/rx_buffer.h"
#include "vekmon/serial/uart_driver.h"

namespace {

constexpr uint32_t kBaud = 115200;
constexpr double kLineRate = kBaud / 10.0;  // bytes per second, 8N1

// Writes `total` bytes in steps of one millisecond on an absolute timeline, each step what
// the line carried since the last: the pace of a board sending without pause through an
// adapter that hands on what it received every millisecond.
void WriteAtLineRate(int master, size_t total) {
  std::vector<uint8_t> block(4096, 0x55);
  const auto start = std::chrono::steady_clock::now();
  auto step = start;
  for (size_t sent = 0; sent < total;) {
    step += std::chrono::milliseconds(1);
    std::this_thread::sleep_until(step);
    const double elapsed = std::chrono::duration<double>(step - start).count();
    const size_t due = std::min(total, static_cast<size_t>(elapsed * kLineRate));
    while (sent < due) {
      const ssize_t n = write(master, block.data(), std::min(block.size(), due - sent));
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }
}

struct Round {
  double seconds = 0;
  double cpu = 0;
  double wakeUpsPerByte = 0;
};

// One round: `total` bytes from a fresh pty through the link, the UART and the handler.
std::optional<Round> Receive(size_t total) {
  int master = -1, slave = -1;
  char name[64];
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return std::nullopt;
  close(slave);
  session::Pc virtualPc({.clock = session::PcClock::kReal});
  pc::Machine& machine = virtualPc.machine();
  std::string error;
  auto link = host::SerialDeviceLink::Open(machine, {name, "COM1", {}}, error);
  if (!link) {
    std::fprintf(stderr, "%s\n", error.c_str());
    close(master);
    return std::nullopt;
  }
  pc::Uart16550& uart = virtualPc.Connect(1, *link);
  const vekmon::SerialPortConfig port{vekmon::ComPortBase(machine, 1), 4};
  vekmon::RxBuffer rx;
  const pc::InterruptHandler saved = vekmon::SetUpMonitorPort(machine, port, kBaud, rx);

  std::thread writer(WriteAtLineRate, master, total);
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = bench::CpuSeconds(RUSAGE_THREAD);
  const uint64_t wakeUpsStart = machine.wakeUps();
  for (size_t taken = 0; taken < total;) {
    if (vekmon::TakeRxByte(machine, port, rx) >= 0)
      ++taken;
    else
      machine.Idle();
  }
  Round round;
  round.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  round.cpu = bench::CpuSeconds(RUSAGE_THREAD) - cpuStart;
  round.wakeUpsPerByte =
      static_cast<double>(machine.wakeUps() - wakeUpsStart) / static_cast<double>(total);
  writer.join();
  vekmon::UartUninstall(machine, port.base, port.irq, saved);
  uart.AttachLink(nullptr);
  close(master);
  return round;
}

}  // namespace

// Three rounds; the one with the least CPU counts, since what else runs on the machine only
// ever adds to a round's figure.
int main(int argc, char** argv) {
  const size_t total = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 128 * 1024;
  std::optional<Round> best;
  for (int i = 0; i < 3; ++i) {
    const std::optional<Round> round = Receive(total);
    if (!round) return 1;
    if (!best || round->cpu < best->cpu) best = round;
  }
  std::printf("pty link and receive handler at %u baud: %zu bytes in %.2f s (best of 3)\n", kBaud,
              total, best->seconds);
  bench::Goals goals;
  goals.AtLeast("received bytes against the line rate",
                100.0 * static_cast<double>(total) / best->seconds / kLineRate, 99, "%");
  // What receiving costs depends on the host's load; its goal is a ratio to picocom and tio
  // receiving beside vekmon in the same run (bench_side_by_side), so here it is a figure.
  goals.Info("receive CPU", best->cpu * (1 << 20) / static_cast<double>(total), "s per MiB");
  goals.Info("wake-ups per received byte", best->wakeUpsPerByte, "");
  return goals.Status();
}
