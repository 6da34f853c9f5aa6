// The board's 8088 fed arbitrary programs: the input's first 28 bytes are the start registers
// (AX BX CX DX SP BP SI DI DS ES SS CS IP FL, little-endian), the rest the memory image from
// 0000. Each runs on the virtual clock for up to 100,000 instructions or 10 s of board time
// (a program may spend its time printing), then an ESC stops it.
// The host must neither crash nor hang, and the program must end with one of the board's end
// texts and a whole register line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/board_line.h"
#include "board/program_runner.h"
#include "board/transmitter.h"
#include "pc/chips/serial_link.h"
#include "pc/core/clock.h"
#include "pc/core/scheduler.h"

namespace {

constexpr uint64_t kInstructionLimit = 100'000;
constexpr pc::Nanos kBoardTimeLimit = 10 * pc::kSecond;
constexpr size_t kRegisterBytes = 28;

class NullLine final : public board::BoardLine {
 public:
  bool DeliverByte(uint8_t) override { return true; }
  void SetBoardOutputs(const board::BoardOutputs&) override {}
};

bool Documented(std::string_view reason) {
  for (std::string_view text : {"PROGRAMM ENDE", "*** UNGUELTIGER BEFEHL BEI ", "*** HALT BEI ",
                                "*** ABBRUCH BEI ", "*** INT "})
    if (reason.starts_with(text)) return true;
  return false;
}

void Check(bool ok, const char* what, const std::string& text) {
  if (ok) return;
  std::fprintf(stderr, "%s: %s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kRegisterBytes) return 0;
  uint16_t words[14];
  for (int i = 0; i < 14; ++i)
    words[i] = static_cast<uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
  const board::CpuRegisters start{.ax = words[0],
                                  .bx = words[1],
                                  .cx = words[2],
                                  .dx = words[3],
                                  .sp = words[4],
                                  .bp = words[5],
                                  .si = words[6],
                                  .di = words[7],
                                  .ds = words[8],
                                  .es = words[9],
                                  .ss = words[10],
                                  .cs = words[11],
                                  .ip = words[12],
                                  .flags = words[13]};
  pc::VirtualClock clock;
  pc::Scheduler scheduler;
  NullLine line;
  const board::EventLog log;
  board::Transmitter out(clock, scheduler, line, log);
  out.SetLine(115200, pc::LineFormat{.baud = 115200});
  out.SetCts(true);
  board::BoardMemory memory{};
  for (size_t i = kRegisterBytes; i < size && i - kRegisterBytes < memory.size(); ++i)
    memory[i - kRegisterBytes] = data[i];
  board::ProgramRunner runner({clock, scheduler, out, memory, log});
  std::string text;
  runner.Start(start, [&](const std::string& end) { text = end; });
  // Typed input for programs that read: a few bytes at the start.
  for (uint8_t byte : {'a', '\r', '.'})
    runner.Receive(byte);
  while (runner.running() && runner.instructions() < kInstructionLimit) {
    const std::optional<pc::Nanos> next = scheduler.NextDeadline();
    if (!next || *next > kBoardTimeLimit) break;  // a wait for a key, or time is up
    clock.AdvanceTo(*next);
    scheduler.RunDue(clock.Now());
  }
  if (runner.running()) text = runner.Abort();
  Check(text.starts_with("\r\n"), "end text", text);
  const size_t regs = text.find("\r\nAX=", 2);
  Check(regs != std::string::npos, "no register line", text);
  Check(Documented(std::string_view(text).substr(2, regs - 2)), "undocumented end", text);
  Check(text.size() - regs - 2 == 111, "register line", text);
  return 0;
}
