// The board's 8088: the emulator's throughput in instructions per host-CPU second, and on the
// real clock a delay loop's time against its nominal 4.77 MHz time, the host CPU of a program
// in an endless loop, and the wake-ups of one waiting in INT 16h for a key.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "bench_support.h"
#include "board/board_line.h"
#include "board/cpu.h"
#include "board/program_runner.h"
#include "board/transmitter.h"
#include "host/poll_loop.h"
#include "host/real_clock.h"
#include "pc/core/clock.h"
#include "pc/core/scheduler.h"

namespace {

constexpr double kThroughputGoal = 20e6;  // some 40 times the board's own half a million

class NullLine final : public board::BoardLine {
 public:
  bool DeliverByte(uint8_t) override { return true; }
  void SetBoardOutputs(const board::BoardOutputs&) override {}
};

void Put(board::BoardMemory& memory, uint16_t at, const std::vector<uint8_t>& code) {
  std::copy(code.begin(), code.end(), memory.begin() + at);
}

// A copy-and-add loop with memory operands, a register loop and a call: a student's mix.
double InstructionsPerCpuSecond() {
  board::BoardMemory memory{};
  // 0100: mov si,1000h; mov di,2000h; mov cx,100h
  // 0109: lodsw; add ax,bx; stosw; inc bx; call 0120h; loop 0109h; jmp 0100h
  // 0120: xor dx,dx; shl ax,1; ret
  Put(memory, 0x0100, {0xBE, 0x00, 0x10, 0xBF, 0x00, 0x20, 0xB9, 0x00, 0x01, 0xAD, 0x01,
                       0xD8, 0xAB, 0x43, 0xE8, 0x0F, 0x00, 0xE2, 0xF6, 0xEB, 0xEB});
  Put(memory, 0x0120, {0x31, 0xD2, 0xD1, 0xE0, 0xC3});
  board::Cpu cpu(memory);
  cpu.Start({.sp = 0xFFFE, .ip = 0x0100}, 0x0000);
  // The best of many short rounds: on a shared host, the rounds another process's load leaves
  // alone show the emulator's own speed.
  double best = 0;
  for (int round = 0; round < 12; ++round) {
    const uint64_t before = cpu.instructions();
    const double cpuBefore = bench::CpuSeconds(RUSAGE_THREAD);
    cpu.Run(cpu.cycles() + 8 * board::kCpuHz);  // 8 s of board time
    const double seconds = bench::CpuSeconds(RUSAGE_THREAD) - cpuBefore;
    best = std::max(best, static_cast<double>(cpu.instructions() - before) / seconds);
  }
  return best;
}

// A program on the board's own timeline on the real clock, as vekboard runs it.
struct RealBoard {
  host::RealClock clock;
  pc::Scheduler scheduler;
  NullLine line;
  board::EventLog log;
  board::BoardMemory memory{};
  board::Transmitter out{clock, scheduler, line, log};
  board::ProgramRunner runner{{clock, scheduler, out, memory, log}};
  host::PollLoop loop{clock, scheduler};

  RealBoard() {
    out.SetCts(true);
    clock.AdvanceTo(clock.HostNow());
  }
  // Runs the loop until the program ends or `seconds` of host time have passed.
  void RunFor(double seconds) {
    bool over = false;
    const pc::EventId stop = scheduler.Schedule(
        clock.HostNow() + static_cast<pc::Nanos>(seconds * pc::kSecond), [&] { over = true; });
    while (!over && runner.running())
      loop.Wait();
    scheduler.Cancel(stop);
  }
};

}  // namespace

int main() {
  bench::Goals goals;
  std::printf("The board's 8088\n");
  goals.AtLeast("emulated instructions per host-CPU second", InstructionsPerCpuSecond(),
                kThroughputGoal, "instr/s");

  {
    // mov dx,10; l1: mov cx,0; l2: loop l2; dec dx; jnz l1; int 3: 655,360 LOOPs
    RealBoard board;
    Put(board.memory, 0x0100,
        {0xBA, 0x0A, 0x00, 0xB9, 0x00, 0x00, 0xE2, 0xFE, 0x4A, 0x75, 0xF8, 0xCC});
    std::string end;
    const pc::Nanos start = board.clock.HostNow();
    board.runner.Start(0x0100, [&](const std::string& text) { end = text; });
    board.RunFor(30);
    const double wall = static_cast<double>(board.clock.HostNow() - start) / pc::kSecond;
    if (end.empty()) {
      goals.Failed("delay loop on the real clock");
    } else {
      // The cycles the loop counted, from the start to the INT 3.
      const double boardSeconds = static_cast<double>(board.runner.cycles()) / board::kCpuHz;
      goals.Info("delay loop, nominal board time", boardSeconds, "s");
      goals.AtMost("delay loop, real time off its nominal time",
                   100.0 * std::abs(wall - boardSeconds) / boardSeconds, 2.0, "%");
    }
  }
  {
    RealBoard board;
    Put(board.memory, 0x0100, {0xEB, 0xFE});  // jmp $
    board.runner.Start(0x0100, [](const std::string&) {});
    const double cpuBefore = bench::CpuSeconds();
    const pc::Nanos start = board.clock.HostNow();
    board.RunFor(3);
    const double wall = static_cast<double>(board.clock.HostNow() - start) / pc::kSecond;
    goals.AtMost("endless loop at the board's pace, host CPU",
                 100.0 * (bench::CpuSeconds() - cpuBefore) / wall, 25.0, "% of a core");
    board.runner.Abort();
  }
  {
    RealBoard board;
    Put(board.memory, 0x0100, {0xB4, 0x00, 0xCD, 0x16, 0xEB, 0xFA});  // mov ah,0; int 16h; jmp
    board.runner.Start(0x0100, [](const std::string&) {});
    board.RunFor(0.2);  // the start settles
    const long sleepsBefore = bench::Sleeps();
    const double cpuBefore = bench::CpuSeconds();
    board.RunFor(3);  // one wake-up: the end of the measurement itself
    goals.AtMost("waiting in INT 16h, wake-ups per second",
                 (bench::Sleeps() - sleepsBefore - 1) / 3.0, 0.0, "/s");
    goals.Info("waiting in INT 16h, host CPU", bench::CpuSeconds() - cpuBefore, "s");
    board.runner.Abort();
  }
  return goals.Status();
}
