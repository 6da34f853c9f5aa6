// xfer's transfer and idle. A 32 KiB file sent at 9600 baud to the simulated board on the
// virtual clock: its time against the protocol's floor (the 2 s start signal, 11 bit times a
// byte at 8N2, 100 ms to the end signal, the 150 ms tone) and the CPU time against that time.
// The same on the real clock to `vekboard --rfc2217` in a process of its own: the time against
// the floor, xfer's share of a core (no peer does this work: an absolute goal, the host's load
// beside it), and its wake-ups, sleeps and socket writes a byte. Then the whole program at its
// main loop on the real clock: CPU share and wake-ups a second.
#include <stdlib.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench_goals.h"
#include "bench_support.h"
#include "board/in_process_link.h"
#include "console/console.h"
#include "dosrt/runtime.h"
#include "host/modem_line_filter.h"
#include "host/rfc2217_link.h"
#include "pc/bios/screen.h"
#include "pc/machine/machine.h"
#include "session/pc_assembly.h"
#include "transfer_board_ends.h"
#include "xfer/actions/transfer.h"
#include "xfer/core/xfer.h"
#include "xfer/screens/main_screen.h"

namespace {

constexpr int kFileBytes = 32768;
constexpr uint32_t kBaud = 9600;

using BoardEndMaker = std::function<std::unique_ptr<bench::BoardEnd>(
    pc::Machine&, const board::BoardMemory&, const std::string& dir)>;

std::unique_ptr<bench::BoardEnd> InProcessBoard(pc::Machine& machine,
                                                const board::BoardMemory& memory,
                                                const std::string&) {
  return std::make_unique<bench::InProcessEnd>(machine, memory);
}

// One machine with xfer's platform: drive C: in a fresh directory, the board on COM1.
class Platform {
 public:
  explicit Platform(session::PcClock clock, const BoardEndMaker& makeBoard = InProcessBoard)
      : pc_({.clock = clock, .startIn = dir, .biosSerial = true}),
        board_(makeBoard(machine, {}, dir)) {
    pc_.Connect(1, board_->link());
  }
  ~Platform() {
    pc_.uart(1).AttachLink(nullptr);
    std::filesystem::remove_all(dir);
  }
  bench::BoardEnd& board() { return *board_; }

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
  std::unique_ptr<bench::BoardEnd> board_;

 public:
  console::Console console{machine};
  dosrt::Runtime runtime{machine};
  xfer::Xfer x{machine, console, runtime, xfer::kGermanEdition};
};

std::string FileBytes() {
  std::string bytes(kFileBytes, '\0');
  for (int i = 0; i < kFileBytes; ++i)
    bytes[i] = static_cast<char>(i * 31 + 7);
  return bytes;
}

// The file DATA.BIN in the start directory, COM1 at 9600 baud, the current file chosen.
void PrepareTransfer(Platform& p, const std::string& bytes) {
  std::ofstream(p.dir + "/DATA.BIN", std::ios::binary) << bytes;
  p.x.PortNumber = xfer::kCom1;
  p.x.ModemControlPort = xfer::kCom1ModemControl;
  xfer::InitialisePort(p.x, xfer::kLine9600);
  std::snprintf(p.x.FileName, xfer::kFileNameSize, "DATA.BIN");
  p.x.UseCurrentFile = 1;
  // The board's monitor reaches its prompt (where its file receiver is armed) after power-up,
  // while a user is still at the start screen.
  p.machine.Sleep(2 * pc::kSecond);
}

// The board holds the file at 0100 and xfer counted it sent; else what went wrong.
std::string CheckArrived(Platform& p, const std::string& bytes) {
  if (p.x.sent.SentCount != kFileBytes || p.x.sent.TransferFailed) return "xfer failed to send";
  board::BoardMemory memory;
  const std::string error = p.board().MemoryAfter(memory);
  if (!error.empty()) return error;
  for (int i = 0; i < kFileBytes; ++i) {
    if (memory[0x0100 + i] != static_cast<uint8_t>(bytes[i]))
      return "the board does not hold the file";
  }
  return {};
}

double FloorSeconds() {
  return 2.0 + kFileBytes * 11.0 / kBaud + 0.100 + 0.150;
}

bool Transfer() {
  Platform p(session::PcClock::kVirtual);
  const std::string bytes = FileBytes();
  PrepareTransfer(p, bytes);

  const double cpuBefore = bench::CpuSeconds();
  const pc::Nanos start = p.machine.Now();
  xfer::TransferFile(p.x);
  const double seconds = static_cast<double>(p.machine.Now() - start) / pc::kSecond;
  const double cpu = bench::CpuSeconds() - cpuBefore;

  const double floor = FloorSeconds();
  const double over = 100.0 * (seconds - floor) / floor;
  const double cpuShare = 100.0 * cpu / seconds;
  const std::string error = CheckArrived(p, bytes);
  std::printf(
      "32 KiB to the board at 9600 baud (virtual clock): %.3f s, floor %.3f s, "
      "%+.2f %% (goal within 2 %%)%s%s\n",
      seconds, floor, over, error.empty() ? "" : " -- ", error.c_str());
  std::printf("  CPU %.3f s = %.2f %% of the transfer's time (goal < 2 %%)\n", cpu, cpuShare);
  return error.empty() && std::abs(over) <= 2.0 && cpuShare < 2.0;
}

std::unique_ptr<bench::BoardEnd> RemoteBoard(pc::Machine& machine, const board::BoardMemory& memory,
                                             const std::string& dir) {
  auto end = std::make_unique<bench::VekboardEnd>(machine, memory, dir,
                                                  std::vector<std::string>{"--rfc2217", "0"});
  if (!end->error().empty()) std::printf("  %s\n", end->error().c_str());
  return end;
}

// The same file over RFC 2217 to vekboard on the real clock. xfer runs on this thread; the
// board in its own process.
bool RemoteTransfer() {
  if (!vek::testing::VekboardProcess::Built()) {
    std::printf("32 KiB over RFC 2217: vekboard is not built, not measured\n");
    return false;
  }
  Platform p(session::PcClock::kReal, RemoteBoard);
  const auto* filter = dynamic_cast<const host::ModemLineFilter*>(&p.board().link());
  const auto* link = filter ? dynamic_cast<const host::Rfc2217Link*>(filter->line()) : nullptr;
  if (!link || !link->connected()) {
    std::printf("32 KiB over RFC 2217: no connection to vekboard\n");
    return false;
  }
  const std::string bytes = FileBytes();
  PrepareTransfer(p, bytes);

  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  const double cpuBefore = bench::CpuSeconds(RUSAGE_THREAD);
  const uint64_t wakeUpsBefore = p.machine.wakeUps();
  const uint64_t writesBefore = link->socketWrites();
  p.machine.clock().AdvanceTo(p.machine.clock().HostNow());
  const pc::Nanos start = p.machine.Now();
  xfer::TransferFile(p.x);
  p.machine.clock().AdvanceTo(p.machine.clock().HostNow());
  const double seconds = static_cast<double>(p.machine.Now() - start) / pc::kSecond;
  const double cpu = bench::CpuSeconds(RUSAGE_THREAD) - cpuBefore;
  getrusage(RUSAGE_THREAD, &after);
  const double perByte = 1.0 / kFileBytes;
  const double wakeUps = static_cast<double>(p.machine.wakeUps() - wakeUpsBefore) * perByte;
  const double sleeps = static_cast<double>(after.ru_nvcsw - before.ru_nvcsw) * perByte;
  const double writes = static_cast<double>(link->socketWrites() - writesBefore) * perByte;
  const std::string error = CheckArrived(p, bytes);

  std::printf("32 KiB to vekboard --rfc2217 at 9600 baud (real clock)%s%s\n",
              error.empty() ? "" : ": ", error.c_str());
  bench::Goals goals;
  goals.AtMost("transfer time against its floor", seconds / FloorSeconds(), 1.02, "x");
  goals.AtMostUnderLoad("xfer's CPU share during the transfer", 100.0 * cpu / seconds, 3.0,
                        "% of a core");
  goals.Info("xfer's wake-ups a byte", wakeUps, "");
  goals.Info("xfer's sleeps (voluntary context switches) a byte", sleeps, "");
  goals.Info("xfer's socket writes a byte", writes, "");
  return error.empty() && goals.Status() == 0;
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
  const bool remote = RemoteTransfer();
  const bool idle = Idle(idleSeconds);
  return transfer && remote && idle ? 0 : 1;
}
