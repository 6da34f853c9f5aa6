/*
 * Runs a program on the emulated 8088 and ties its cycles to board time. Slice runs the CPU ahead
 * for up to 10 ms, then schedules what stopped it for the time its cycle count stands for; only
 * one such event is pending at a time. Interrupts that just look at state are answered within the
 * slice, while input, output and program ends go through TimedService, Halt or End. A program
 * waiting for a key or for transmitter room has no event: Receive or the transmitter's callback
 * continues it through Resume, which restarts the timeline.
 */
#include "board/program_runner.h"

#include <cstdio>

#include "board/intel_hex.h"

namespace board {

namespace {

// A slice of 10 ms of board time: an ESC or a byte from the PC is seen within one.
constexpr uint64_t kSliceCycles = kCpuHz / 100;
// The timer the tick count of INT 1Ah follows: 1,193,182 Hz divided by 65536.
constexpr int64_t kTimerHz = 1'193'182;
// 1,193,182 / 65536 gives about 18.2 ticks a second, one every 54.9 ms.
constexpr int64_t kTickDivisor = 65536;
// A "$"-ended text of INT 21h/09h ends after this many bytes if it has no "$".
constexpr size_t kMaxText = 0x10000;

std::string Hex2(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

std::string Address(uint16_t segment, uint16_t offset) {
  return HexWord(segment) + ":" + HexWord(offset);
}

// The 14 fields of 7 characters and the 13 spaces between them make 111 characters, which fit the
// buffer with its terminator.
std::string RegisterLine(const CpuRegisters& r) {
  char text[160];
  std::snprintf(text, sizeof text,
                "AX=%04X BX=%04X CX=%04X DX=%04X SP=%04X BP=%04X SI=%04X DI=%04X DS=%04X "
                "ES=%04X SS=%04X CS=%04X IP=%04X FL=%04X",
                r.ax, r.bx, r.cx, r.dx, r.sp, r.bp, r.si, r.di, r.ds, r.es, r.ss, r.cs, r.ip,
                r.flags);
  return text;
}

}  // namespace

// The tick count of INT 1Ah runs from this moment, not from a program's start, so it carries on
// across several programs.
ProgramRunner::ProgramRunner(const ProgramContext& context)
    : context_(context),
      cpu_(context.memory, [this](uint16_t port, bool out) { PortUse(port, out); }),
      powerUp_(context.clock.Now()) {}

// The pending event and the transmitter's callback both hold `this`, so neither may outlive the
// runner.
ProgramRunner::~ProgramRunner() {
  context_.scheduler.Cancel(event_);
  context_.out.SetCharacterDone({});
}

void ProgramRunner::Start(uint16_t address, Ended ended) {
  Start(CpuRegisters{.sp = kStartSp, .ip = address}, std::move(ended));
}

void ProgramRunner::Start(const CpuRegisters& registers, Ended ended) {
  // Without the library `ended` is called from within Start, before any state of the runner has
  // changed.
  if (const std::string& problem = Cpu::LibraryProblem(); !problem.empty()) {
    Log("program not started: the 8088 emulator library is missing (" + problem + ")");
    return ended(Text("*** KEIN 8088-EMULATOR"));
  }
  ended_ = std::move(ended);
  running_ = true;
  wait_ = Wait::kNone;
  input_.clear();
  lost_ = 0;
  pending_.clear();
  pendingAt_ = 0;
  // The physical address is segment * 16 + offset, cut to the board's 64 KB. With SS 0000 and SP
  // FFFE the return address takes FFFE and FFFF, low byte first; a final RET pops it and leaves SP
  // at 0000.
  const uint32_t frame = static_cast<uint32_t>(registers.ss) * 16 + registers.sp;
  context_.memory[frame & 0xFFFF] = kReturnAddress & 0xFF;
  context_.memory[(frame + 1) & 0xFFFF] = kReturnAddress >> 8;
  cpu_.Start(registers, kReturnAddress);
  base_ = context_.clock.Now();
  baseCycles_ = 0;
  context_.out.SetCharacterDone([this] {
    // The transmitter reports every character, including ones the program did not send, so the
    // callback acts only while the program waits for output.
    if (wait_ == Wait::kOutput) Drain();
  });
  Log("program start at " + Address(registers.cs, registers.ip));
  Slice();
}

void ProgramRunner::Receive(uint8_t byte) {
  if (!running_) return;
  if (input_.size() >= kReceiveQueue) {
    // Only the first lost byte is logged here; Finish reports the total.
    if (lost_++ == 0) Log("program input: receive queue full, bytes are lost");
    return;
  }
  input_.push_back(byte);
  // A program waiting in a read has no event scheduled, so this byte must complete the read
  // itself. The wait is cleared first, and ReadKey then finds the byte in the queue.
  if (wait_ == Wait::kKey || wait_ == Wait::kKeyEcho) {
    const bool echo = wait_ == Wait::kKeyEcho;
    wait_ = Wait::kNone;
    base_ = context_.clock.Now();
    baseCycles_ = cpu_.cycles();
    ReadKey(echo);
  }
}

// The end text goes back to the caller and `ended_` is not called, unlike when the program ends by
// itself. With no program running the text is empty.
std::string ProgramRunner::Abort(const std::string& why) {
  if (!running_) return {};
  const CpuRegisters r = cpu_.registers();
  Finish(why + " at " + Address(r.cs, r.ip));
  return Text("*** ABBRUCH BEI " + Address(r.cs, r.ip));
}

// Runs the CPU for one slice from where it stands. Services that only look (INT 16h/01h,
// INT 1Ah) are answered inside the slice; everything the outside world sees is done at the
// board time it happens, as its own event.
void ProgramRunner::Slice() {
  event_ = pc::kNoEvent;
  if (!running_) return;
  // 4,770,000 / 100 gives 47,700 cycles a slice. The limit is fixed once, so a program that polls
  // for a key in a loop still gives way to the scheduler, which lets new bytes arrive.
  const uint64_t until = cpu_.cycles() + kSliceCycles;
  for (;;) {
    const CpuEvent event = cpu_.Run(until);
    switch (event.stop) {
      case CpuStop::kBudget:
        return At(cpu_.cycles(), [this] { Slice(); });
      case CpuStop::kInterrupt:
        if (InlineService(event.vector)) {
          if (cpu_.cycles() >= until) return At(cpu_.cycles(), [this] { Slice(); });
          continue;
        }
        // The CPU has run ahead of the clock, so the service waits until board time reaches the
        // instruction. The CPU does not run meanwhile, and its registers still hold the call's
        // arguments.
        return At(cpu_.cycles(), [this, event] { TimedService(event); });
      case CpuStop::kHalt:
        return At(cpu_.cycles(), [this, event] { Halt(event); });
      case CpuStop::kInvalid:
      case CpuStop::kReturn:
        return At(cpu_.cycles(), [this, event] { End(event); });
    }
  }
}

// The CPU goes on now, after a wait or a service: its timeline restarts here.
void ProgramRunner::Resume() {
  base_ = context_.clock.Now();
  baseCycles_ = cpu_.cycles();
  // Cancelling first keeps to one pending event; two would run the CPU twice over.
  context_.scheduler.Cancel(event_);
  event_ = context_.scheduler.Schedule(base_, [this] { Slice(); });
}

void ProgramRunner::At(uint64_t cycles, std::function<void()> action) {
  const pc::Nanos when = context_.unpaced ? context_.clock.Now() : TimeOf(cycles);
  event_ = context_.scheduler.Schedule(when, [this, action = std::move(action)] {
    // Cleared before the action, not after it: the action may schedule the next event, whose id
    // must stay in `event_` for a later Cancel.
    event_ = pc::kNoEvent;
    action();
  });
}

// Returns true when the CPU can go on at once, and false when the interrupt needs TimedService at
// its own board time.
bool ProgramRunner::InlineService(uint8_t vector) {
  CpuRegisters r = cpu_.registers();
  const uint8_t function = r.ax >> 8;
  if (vector == 0x16 && function == 0x01) {
    // The zero flag set means no key is waiting. Otherwise AX gets the oldest byte with AH 0, and
    // the byte stays queued for the read that takes it.
    r.flags = input_.empty() ? (r.flags | kFlagZero) : (r.flags & ~kFlagZero);
    if (!input_.empty()) r.ax = input_.front();
    cpu_.SetRegisters(r);
    return true;
  }
  if (vector == 0x1A && function == 0x00) {
    // The time comes from the cycle count and not the clock, because inside a slice the CPU is
    // ahead of the clock.
    const uint32_t ticks = Ticks(TimeOf(cpu_.cycles()));
    r.cx = static_cast<uint16_t>(ticks >> 16);
    r.dx = static_cast<uint16_t>(ticks);
    r.ax &= 0xFF00;  // no midnight has passed
    cpu_.SetRegisters(r);
    return true;
  }
  // These calls are left to TimedService. Other functions of the four service interrupts are
  // logged and skipped so that the program goes on, while any other vector returns false and ends
  // the program in End.
  const bool known = (vector == 0x10 && function == 0x0E) || (vector == 0x16 && function == 0x00) ||
                     (vector == 0x21 && (function == 0x01 || function == 0x02 || function == 0x09 ||
                                         function == 0x4C));
  const bool service = vector == 0x10 || vector == 0x16 || vector == 0x1A || vector == 0x21;
  if (service && !known) {
    Ignored(vector, function);
    return true;
  }
  return false;
}

void ProgramRunner::TimedService(const CpuEvent& event) {
  const CpuRegisters r = cpu_.registers();
  const uint8_t function = r.ax >> 8;
  switch (event.vector) {
    case 0x10:
      return Output(std::string(1, static_cast<char>(r.ax & 0xFF)));
    case 0x16:
      return ReadKey(false);
    case 0x21:
      if (function == 0x01) return ReadKey(true);
      if (function == 0x02) return Output(std::string(1, static_cast<char>(r.dx & 0xFF)));
      if (function == 0x09) {
        std::string text;
        const uint32_t base = static_cast<uint32_t>(r.ds) * 16;
        // The text starts at DS:DX, with addresses wrapping at 64 KB: DS 0010 and DX 0100 read
        // from 0200 on. The "$" is not sent.
        for (uint32_t at = r.dx; text.size() < kMaxText; ++at) {
          const auto byte = static_cast<char>(context_.memory[(base + at) & 0xFFFF]);
          if (byte == '$') break;
          text += byte;
        }
        return Output(std::move(text));
      }
      return End(event);  // 4Ch
    default:
      return End(event);
  }
}

void ProgramRunner::ReadKey(bool echo) {
  if (input_.empty()) {
    wait_ = echo ? Wait::kKeyEcho : Wait::kKey;  // no event: the next byte resumes it
    return;
  }
  CpuRegisters r = cpu_.registers();
  const uint8_t byte = input_.front();
  input_.pop_front();
  // INT 21h/01h changes AL alone, while INT 16h/00h also clears AH: for 'A', AX 0100 becomes 0141
  // with echo and 0041 without.
  r.ax = echo ? static_cast<uint16_t>((r.ax & 0xFF00) | byte) : byte;
  cpu_.SetRegisters(r);
  // With echo the program resumes from Drain, once the echoed byte has been taken.
  if (echo) return Output(std::string(1, static_cast<char>(byte)));
  Resume();
}

// The board's UART takes the next byte once the one before has started on the line; until
// then the program waits, as it would in its output call.
void ProgramRunner::Output(std::string bytes) {
  pending_ += bytes;
  // Set before Drain, which resumes the program only in this state. An empty text passes straight
  // through and resumes at once.
  wait_ = Wait::kOutput;
  Drain();
}

void ProgramRunner::Drain() {
  // Bytes are handed over one at a time, and only when none is queued. For "ABC" on an idle line
  // with CTS high, A goes onto the line, B is queued, and C follows when A has ended and B has
  // started. Being abortable, a queued byte can still be flushed.
  while (pendingAt_ < pending_.size() && context_.out.Queued() == 0)
    context_.out.Send(std::string_view(pending_).substr(pendingAt_++, 1), true);
  if (pendingAt_ < pending_.size() || wait_ != Wait::kOutput) return;
  pending_.clear();
  pendingAt_ = 0;
  pendingAt_ = 0;
  wait_ = Wait::kNone;
  Resume();
}

void ProgramRunner::Halt(const CpuEvent& event) {
  const CpuRegisters r = cpu_.registers();
  // With interrupts off nothing could wake the CPU, so HLT ends the program.
  if ((r.flags & kFlagInterrupt) == 0) {
    ShowAt(event);
    Finish("HLT at " + Address(event.atCs, event.atIp));
    return ended_(Text("*** HALT BEI " + Address(event.atCs, event.atIp)));
  }
  // With interrupts on, HLT waits for the next timer tick, the only interrupt the board has.
  const pc::Nanos now = context_.clock.Now();
  const int64_t next = static_cast<int64_t>(Ticks(now)) + 1;
  // This is the inverse of Ticks. The division rounds down, which would land just before the tick,
  // so one unit is added: for tick 1 the wake-up comes just after 54.9 ms, when Ticks already
  // gives 1.
  const pc::Nanos when =
      powerUp_ +
      static_cast<pc::Nanos>(static_cast<__int128>(next) * kTickDivisor * pc::kSecond / kTimerHz) +
      1;
  event_ = context_.scheduler.Schedule(when, [this] {
    event_ = pc::kNoEvent;
    Resume();
  });
}

void ProgramRunner::End(const CpuEvent& event) {
  const std::string at = Address(event.atCs, event.atIp);
  std::string reason = "PROGRAMM ENDE";
  std::string why;
  switch (event.stop) {
    case CpuStop::kReturn:
      why = "RET to the monitor";
      break;
    case CpuStop::kInvalid:
      reason = "*** UNGUELTIGER BEFEHL BEI " + at;
      why = "invalid instruction at " + at;
      ShowAt(event);
      break;
    case CpuStop::kInterrupt: {
      // The CPU has not run since the interrupt, so AH still holds the function it asked for.
      const uint8_t function = cpu_.registers().ax >> 8;
      // INT 20h, INT 3 and INT 21h/4Ch are regular ends and keep the plain reason. Another vector
      // such as 13h gives "*** INT 13 OHNE BEHANDLUNG".
      if (event.vector == 0x20 || event.vector == 0x03 ||
          (event.vector == 0x21 && function == 0x4C)) {
        why = event.vector == 0x21 ? "INT 21h/4Ch" : "INT " + Hex2(event.vector) + "h";
        why += " at " + at;
      } else {
        reason = "*** INT " + Hex2(event.vector) + " OHNE BEHANDLUNG";
        why = "INT " + Hex2(event.vector) + "h without a handler at " + at;
      }
      ShowAt(event);
      break;
    }
    default:
      break;
  }
  // Finish comes before the callback, so the monitor is told only when `running_` is false and no
  // event is left.
  Finish(why);
  ended_(Text(reason));
}

// The register line shows where the program stopped: at the instruction that ended it.
void ProgramRunner::ShowAt(const CpuEvent& event) {
  // This changes the CPU's own registers, so it must come before Text, which reads them.
  CpuRegisters r = cpu_.registers();
  r.cs = event.atCs;
  r.ip = event.atIp;
  cpu_.SetRegisters(r);
}

// Shared by Abort, Halt and End; telling the monitor is left to them. Output not yet handed to the
// transmitter is dropped, and the cancelled event keeps another slice from running.
void ProgramRunner::Finish(const std::string& why) {
  running_ = false;
  wait_ = Wait::kNone;
  pending_.clear();
  pendingAt_ = 0;
  context_.scheduler.Cancel(event_);
  event_ = pc::kNoEvent;
  std::string line = "program end: " + why + " after " + std::to_string(cpu_.instructions()) +
                     " instructions, " + std::to_string(cpu_.cycles()) + " cycles";
  if (lost_ > 0) line += ", " + std::to_string(lost_) + " received bytes lost";
  Log(line);
}

void ProgramRunner::Ignored(uint8_t vector, uint8_t function) {
  // insert reports true only for a new pair, so a call in a loop is logged once. The set is not
  // cleared by Start and holds for later programs too.
  if (ignoredSeen_.insert({vector, function}).second)
    Log("program: INT " + Hex2(vector) + "h function " + Hex2(function) +
        "h is not a board service, ignored");
}

void ProgramRunner::PortUse(uint16_t port, bool out) {
  // One bit per port serves both directions: after an IN from a port, an OUT to it is not logged.
  if (portsSeen_.test(port)) return;
  portsSeen_.set(port);
  Log("program: " + std::string(out ? "OUT to" : "IN from") + " port " + HexWord(port) +
      ", which the board does not have");
}

std::string ProgramRunner::Text(const std::string& reason) const {
  return "\r\n" + reason + "\r\n" + RegisterLine(cpu_.registers());
}

pc::Nanos ProgramRunner::TimeOf(uint64_t cycles) const {
  // Counts only the cycles since the last restart: 47,700 of them add 10 ms to `base_`. `cycles`
  // must not be below `baseCycles_`, as the difference is unsigned. The product is formed in 128
  // bits so that a long run cannot overflow it.
  return base_ +
         static_cast<pc::Nanos>(static_cast<__int128>(cycles - baseCycles_) * pc::kSecond / kCpuHz);
}

uint32_t ProgramRunner::Ticks(pc::Nanos when) const {
  // Multiplying before dividing keeps the fraction until the end: one second after power-up gives
  // 18 whole ticks.
  return static_cast<uint32_t>(static_cast<__int128>(when - powerUp_) * kTimerHz /
                               (kTickDivisor * pc::kSecond));
}

void ProgramRunner::Log(const std::string& line) const {
  if (context_.log) context_.log(line);
}

}  // namespace board
