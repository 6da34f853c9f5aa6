// xfer's transfer and idle. A 32 KiB file sent at 9600 baud to the simulated board on the
// virtual clock: its time against the protocol's floor (the 2 s start signal, 11 bit times a
// byte at 8N2, 100 ms to the end signal, the 150 ms tone) and the CPU time against that time.
// Then the whole program at its main loop on the real clock: CPU share and wake-ups a second.
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_support.h"
#include "board/in_process_link.h"
#include "console/console.h"
#include "dosrt/runtime.h"
#include "pc/machine.h"
#include "pc/screen.h"
#include "session/pc_assembly.h"
#include "xfer/actions/transfer.h"
#include "xfer/core/xfer.h"
#include "xfer/screens/main_screen.h"

namespace {

constexpr int kFileBytes = 32768;
constexpr uint32_t kBaud = 9600;

// One machine with xfer's platform: drive C: in a fresh directory, the board on COM1.
class Platform {
 public:
  explicit Platform(session::PcClock clock)
      : pc_({.clock = clock, .startIn = dir, .biosSerial = true}),
        board_(pc_.Attach<board::InProcessLink>(1, machine.clock(), machine.scheduler(),
                                                board::BoardOptions{})) {}
  ~Platform() { std::filesystem::remove_all(dir); }
  board::Board& board() { return board_.board(); }

  std::string dir = MakeDir();

 private:
  static std::string MakeDir() {
    char pattern[] = "/tmp/xfer-bench-XXXXXX";
    return mkdtemp(pattern);
  }
  session::Pc pc_;

 public:
  pc::Machine& machine = pc_.machine();

 private:
  board::InProcessLink& board_;

 public:
  console::Console console{machine};
  dosrt::Runtime runtime{machine};
  xfer::Xfer x{machine, console, runtime, xfer::kGermanEdition};
};

bool Transfer() {
  Platform p(session::PcClock::kVirtual);
  std::string bytes(kFileBytes, '\0');
  for (int i = 0; i < kFileBytes; ++i)
    bytes[i] = static_cast<char>(i * 31 + 7);
  std::ofstream(p.dir + "/DATA.BIN", std::ios::binary) << bytes;
  p.x.PortNumber = xfer::kCom1;
  p.x.ModemControlPort = xfer::kCom1ModemControl;
  xfer::InitialisePort(p.x, xfer::kLine9600);
  std::snprintf(p.x.FileName, xfer::kFileNameSize, "DATA.BIN");
  p.x.UseCurrentFile = 1;
  // The board's monitor reaches its prompt (where its file receiver is armed) after power-up,
  // while a user is still at the start screen.
  p.machine.Sleep(2 * pc::kSecond);

  const double cpuBefore = bench::CpuSeconds();
  const pc::Nanos start = p.machine.Now();
  xfer::TransferFile(p.x);
  const double seconds = static_cast<double>(p.machine.Now() - start) / pc::kSecond;
  const double cpu = bench::CpuSeconds() - cpuBefore;

  const double floor = 2.0 + kFileBytes * 11.0 / kBaud + 0.100 + 0.150;
  const double over = 100.0 * (seconds - floor) / floor;
  const double cpuShare = 100.0 * cpu / seconds;
  bool arrived = p.x.sent.SentCount == kFileBytes && !p.x.sent.TransferFailed;
  for (int i = 0; i < kFileBytes; ++i)
    arrived = arrived && p.board().memory()[0x0100 + i] == static_cast<uint8_t>(bytes[i]);
  std::printf(
      "32 KiB to the board at 9600 baud (virtual clock): %.3f s, floor %.3f s, "
      "%+.2f %% (goal within 2 %%)%s\n",
      seconds, floor, over, arrived ? "" : " -- the board does not hold the file!");
  std::printf("  CPU %.3f s = %.2f %% of the transfer's time (goal < 2 %%)\n", cpu, cpuShare);
  return arrived && std::abs(over) <= 2.0 && cpuShare < 2.0;
}

// Counts the machine's waits: each Show comes just before the machine blocks.
class CountingScreen : public pc::Screen {
 public:
  void Show(const pc::VideoView&) override { ++waits; }
  void Bell() override {}
  void Tone(unsigned) override {}
  long waits = 0;
};

bool Idle(double seconds) {
  Platform p(session::PcClock::kReal);
  CountingScreen screen;
  p.machine.SetScreen(&screen);
  p.machine.keyboard().PushKey(0x0231);  // '1': COM1
  double cpuAtLoop = 0;
  long waitsAtLoop = 0;
  pc::Nanos loopStart = 0;
  // Once the start-up is over (the credit's 600 ms), measure; then QUIT.
  p.machine.scheduler().Schedule(p.machine.Now() + pc::kSecond, [&] {
    cpuAtLoop = bench::CpuSeconds(RUSAGE_THREAD);
    waitsAtLoop = screen.waits;
    loopStart = p.machine.Now();
  });
  const pc::Nanos quitAt =
      p.machine.Now() + pc::kSecond + static_cast<pc::Nanos>(seconds * pc::kSecond);
  double cpu = 0;
  long waits = 0;
  double wall = 0;
  p.machine.scheduler().Schedule(quitAt, [&] {
    cpu = bench::CpuSeconds(RUSAGE_THREAD) - cpuAtLoop;
    waits = screen.waits - waitsAtLoop;
    wall = static_cast<double>(p.machine.Now() - loopStart) / pc::kSecond;
    p.machine.keyboard().PushKey(0x1071);  // 'q'
  });
  const int status = xfer::RunXfer(p.x);
  p.machine.SetScreen(nullptr);
  const double share = 100.0 * cpu / wall;
  const double wakeups = waits / wall;
  std::printf(
      "xfer idle at its main loop (real clock, %.1f s): %.4f s CPU = %.4f %% of a core "
      "(goal <= 0.05 %%), %.2f wake-ups a second (goal <= 1)\n",
      wall, cpu, share, wakeups);
  return status == xfer::kQuitStatus && share <= 0.05 && wakeups <= 1.0;
}

}  // namespace

int main(int argc, char** argv) {
  const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const bool transfer = Transfer();
  const bool idle = Idle(idleSeconds);
  return transfer && idle ? 0 : 1;
}
