// Received bytes per second through the pseudo-terminal link at 115200 baud against the line
// rate, and the CPU time the link costs per MiB. A writer thread plays the far end on the
// master as fast as the pty takes bytes; the port takes bytes at one per character time, as a
// UART at 115200 8N1 receives them.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/serial_device_link.h"
#include "pc/machine.h"

namespace {

constexpr uint32_t kBaud = 115200;
constexpr pc::Nanos kCharacterTime = pc::kSecond * 10 / kBaud;

// A 16-byte receive FIFO emptied at the line rate: byte n may arrive once n - 16 bytes have
// had their character time since the start, so late wake-ups do not slow the line down.
class PacedPort : public pc::SerialPort {
 public:
  static constexpr size_t kFifo = 16;
  PacedPort(pc::Machine& machine, pc::SerialLink& link) : machine_(machine), link_(link) {}
  bool ReceiveByte(uint8_t) override {
    if (count_ == 0) start_ = machine_.Now();
    if (count_ >= kFifo &&
        start_ + static_cast<pc::Nanos>(count_ - kFifo) * kCharacterTime > machine_.Now()) {
      if (!machine_.scheduler().IsPending(wake_)) {
        // Like a receiver interrupt at a trigger level, offer more once half the FIFO is free.
        wake_ = machine_.scheduler().Schedule(
            start_ + static_cast<pc::Nanos>(count_ - kFifo / 2) * kCharacterTime,
            [this] { link_.RoomAvailable(); });
      }
      return false;
    }
    ++count_;
    return true;
  }
  void SetModemInputs(const pc::ModemInputs&) override {}
  size_t count() const { return count_; }

 private:
  pc::Machine& machine_;
  pc::SerialLink& link_;
  pc::Nanos start_ = 0;
  size_t count_ = 0;
  pc::EventId wake_ = pc::kNoEvent;
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t total = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 128 * 1024;
  int master = -1, slave = -1;
  char name[64];
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
  close(slave);
  pc::Machine machine(std::make_unique<pc::RealClock>());
  std::string error;
  auto link = host::SerialDeviceLink::Open(machine, {name, "COM1", {}}, error);
  if (!link) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  link->SetLineFormat({kBaud, 8, 'N', 1});
  PacedPort port(machine, *link);
  link->Connect(&port);

  std::thread writer([&] {
    std::vector<uint8_t> block(4096, 0x55);
    for (size_t sent = 0; sent < total;) {
      const ssize_t n = write(master, block.data(), std::min(block.size(), total - sent));
      if (n > 0) sent += static_cast<size_t>(n);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  while (port.count() < total)
    machine.Idle();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuStart;
  writer.join();

  const double lineRate = kBaud / 10.0;
  std::printf("pty link at %u baud: %zu bytes in %.2f s = %.0f B/s, %.1f %% of the line rate\n",
              kBaud, total, seconds, total / seconds, 100.0 * total / seconds / lineRate);
  std::printf("pty link CPU: %.3f s per MiB\n", cpu * (1 << 20) / total);
  close(master);
  return 0;
}
