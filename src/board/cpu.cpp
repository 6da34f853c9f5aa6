#include "board/cpu.h"

#include <dlfcn.h>
#include <x86emu.h>

#include <bitset>
#include <cstdlib>
#include <utility>

#include "board/cpu_timing.h"

namespace board {

namespace {

constexpr uint32_t kAddressMask = 0xFFFF;  // A16-A19 are not decoded
constexpr int kVectorTableEnd = 0x400;
// A segment limit past 64 KiB: the 386 core would fault on a word at offset FFFF where the
// 8088 reads its second byte from offset 0000; with the limit raised the access goes through
// and the memory hook wraps it.
constexpr uint32_t kWrapLimit = 0x1FFFF;

// The emulator library, opened when the first program runs rather than by the loader at every
// start: most sessions never run one, and a start that maps one shared library less shows its
// first screen a fifth of a millisecond sooner.
class EmulatorLibrary {
 public:
  static const EmulatorLibrary& Get() {
    static const EmulatorLibrary library;
    return library;
  }

  const std::string& problem() const { return problem_; }

  decltype(&x86emu_new) New = nullptr;
  decltype(&x86emu_done) Done = nullptr;
  decltype(&x86emu_reset) Reset = nullptr;
  decltype(&x86emu_run) Run = nullptr;
  decltype(&x86emu_stop) Stop = nullptr;
  decltype(&x86emu_set_memio_handler) SetMemioHandler = nullptr;
  decltype(&x86emu_set_code_handler) SetCodeHandler = nullptr;
  decltype(&x86emu_set_intr_handler) SetIntrHandler = nullptr;
  decltype(&x86emu_set_seg_register) SetSegRegister = nullptr;

 private:
  EmulatorLibrary() {
    // Kept open for the life of the process: boards come and go, the library stays.
    void* handle = dlopen(VEK_X86EMU_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      problem_ = dlerror();
      return;
    }
    Find(handle, "x86emu_new", New);
    Find(handle, "x86emu_done", Done);
    Find(handle, "x86emu_reset", Reset);
    Find(handle, "x86emu_run", Run);
    Find(handle, "x86emu_stop", Stop);
    Find(handle, "x86emu_set_memio_handler", SetMemioHandler);
    Find(handle, "x86emu_set_code_handler", SetCodeHandler);
    Find(handle, "x86emu_set_intr_handler", SetIntrHandler);
    Find(handle, "x86emu_set_seg_register", SetSegRegister);
  }

  template <typename Function>
  void Find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function && problem_.empty()) problem_ = std::string(VEK_X86EMU_SONAME ": no ") + name;
  }

  std::string problem_;
};

const EmulatorLibrary& Library() {
  return EmulatorLibrary::Get();
}

// The emulator of the last board a thread let go, taken again by the next one there: a
// runner that makes a board per run (vekrun's workers) spares the set-up of its port tables.
struct SpareEmulator {
  x86emu_t* emu = nullptr;
  ~SpareEmulator() {
    if (emu) Library().Done(emu);
  }
};
thread_local SpareEmulator spareEmulator;

}  // namespace

struct Cpu::State {
  BoardMemory& memory;
  PortUse port;
  x86emu_t* emu = nullptr;
  std::bitset<256> vectorsSet;
  uint16_t returnIp = 0;
  uint16_t returnSp = 0;
  uint16_t returnCs = 0;
  uint64_t cycles = 0;
  uint64_t instructions = 0;
  uint64_t until = 0;
  // What the instruction before left to be charged once its outcome shows.
  bool repeated = false;
  uint16_t perRepeat = 0;
  uint16_t cxBefore = 0;
  uint16_t taken = 0;
  uint16_t fallThrough = 0;
  bool stopped = false;
  CpuEvent event;

  State(BoardMemory& m, PortUse p) : memory(m), port(std::move(p)) {}

  static State& Of(x86emu_t* emu) { return *static_cast<State*>(emu->_private); }

  // The emulator is made when it is first needed: a board whose monitor never starts a
  // program (most sessions) spends neither its set-up nor its tables.
  x86emu_t* Emulator() {
    if (emu) return emu;
    emu = std::exchange(spareEmulator.emu, nullptr);
    const EmulatorLibrary& library = Library();
    // ProgramRunner starts no program where the library is missing (Cpu::LibraryProblem).
    if (!library.problem().empty()) std::abort();
    if (!emu) emu = library.New(X86EMU_PERM_RWX, X86EMU_PERM_RW);
    emu->_private = this;
    library.SetMemioHandler(emu, [](x86emu_t* e, u32 address, u32* value, unsigned type) {
      return Of(e).Access(address, value, type);
    });
    library.SetCodeHandler(emu, [](x86emu_t* e) { return Of(e).BeforeInstruction(); });
    library.SetIntrHandler(
        emu, [](x86emu_t* e, u8 vector, unsigned type) { return Of(e).Interrupt(vector, type); });
    return emu;
  }

  void Stop(CpuStop stop, uint8_t vector, uint16_t cs, uint16_t ip) {
    stopped = true;
    event = {stop, vector, cs, ip};
  }

  // The outcome of the instruction before: a taken branch, a repeated string's iterations.
  void Settle() {
    if (taken != 0 && emu->x86.R_IP != fallThrough) cycles += taken;
    if (repeated)
      cycles += static_cast<uint64_t>(static_cast<uint16_t>(cxBefore - emu->x86.R_CX)) * perRepeat;
    taken = 0;
    repeated = false;
  }

  // The operand of a ModR/M byte, a byte or a word, read from its register or from memory.
  uint16_t Operand(const uint8_t* code, const Prefixes& prefixes, bool word) const {
    const x86emu_regs_t& x = emu->x86;
    const uint8_t modrm = code[prefixes.count + 1];
    const uint8_t mod = modrm >> 6;
    const uint8_t rm = modrm & 7;
    if (mod == 3) {
      const uint16_t words[8] = {x.R_AX, x.R_CX, x.R_DX, x.R_BX, x.R_SP, x.R_BP, x.R_SI, x.R_DI};
      const uint8_t bytes[8] = {x.R_AL, x.R_CL, x.R_DL, x.R_BL, x.R_AH, x.R_CH, x.R_DH, x.R_BH};
      return word ? words[rm] : bytes[rm];
    }
    const uint8_t* disp = code + prefixes.count + 2;
    const uint16_t bases[8] = {static_cast<uint16_t>(x.R_BX + x.R_SI),
                               static_cast<uint16_t>(x.R_BX + x.R_DI),
                               static_cast<uint16_t>(x.R_BP + x.R_SI),
                               static_cast<uint16_t>(x.R_BP + x.R_DI),
                               x.R_SI,
                               x.R_DI,
                               x.R_BP,
                               x.R_BX};
    uint16_t offset =
        mod == 0 && rm == 6 ? static_cast<uint16_t>(disp[0] | disp[1] << 8) : bases[rm];
    if (mod == 1) offset = static_cast<uint16_t>(offset + static_cast<int8_t>(disp[0]));
    if (mod == 2) offset = static_cast<uint16_t>(offset + (disp[0] | disp[1] << 8));
    const bool stack = (rm == 2 || rm == 3 || (rm == 6 && mod != 0));
    const int segment = prefixes.segment >= 0 ? prefixes.segment : stack ? 2 : 3;
    const uint32_t base = x.seg[segment].base;
    const uint8_t low = memory[(base + offset) & kAddressMask];
    if (!word) return low;
    return static_cast<uint16_t>(
        low | memory[(base + static_cast<uint16_t>(offset + 1)) & kAddressMask] << 8);
  }

  // Whether DIV, IDIV or AAM raises the 8088's divide error (a zero divisor, or a quotient too
  // large for its register), and the instruction's length then. The board takes the error
  // itself: the 386 core underneath would restart the instruction from the handler where the
  // 8088 goes on after it, would allow an IDIV quotient of -128, and would divide on the
  // host's own divider for AAM 0 and IDIV of 80000000h by FFFFh, which traps the host.
  int DivideFaults(const uint8_t* code) const {
    const x86emu_regs_t& x = emu->x86;
    const Prefixes prefixes = ReadPrefixes(code);
    const uint8_t op = code[prefixes.count];
    const uint8_t modrm = code[prefixes.count + 1];
    if (op == 0xD4) return modrm == 0 ? prefixes.count + 2 : 0;
    const uint8_t reg = (modrm >> 3) & 7;
    if ((op != 0xF6 && op != 0xF7) || reg < 6) return 0;
    const bool word = op == 0xF7;
    const int64_t divisor = Operand(code, prefixes, word);
    bool faults = divisor == 0;
    if (!faults && reg == 6) {
      const uint64_t dividend =
          word ? (static_cast<uint64_t>(x.R_DX) << 16 | x.R_AX) : static_cast<uint64_t>(x.R_AX);
      faults = dividend / static_cast<uint64_t>(divisor) > (word ? 0xFFFFu : 0xFFu);
    } else if (!faults) {
      const int64_t dividend =
          word ? static_cast<int32_t>(static_cast<uint32_t>(x.R_DX) << 16 | x.R_AX)
               : static_cast<int16_t>(x.R_AX);
      const int64_t signedDivisor =
          word ? static_cast<int16_t>(divisor) : static_cast<int8_t>(divisor);
      const int64_t quotient = dividend / signedDivisor;
      const int64_t limit = word ? 0x7FFF : 0x7F;
      faults = quotient > limit || quotient < -limit;
    }
    if (!faults) return 0;
    return prefixes.count + 2 + DisplacementLength(modrm);
  }

  // The divide error as the 8088 takes it: through the program's own vector, returning after
  // the instruction, or, with none, the end of the program.
  int DivideError(int length) {
    x86emu_regs_t& x = emu->x86;
    if (!vectorsSet.test(0)) {
      Stop(CpuStop::kInterrupt, 0, x.R_CS, x.R_IP);
      return 1;
    }
    auto push = [&](uint16_t value) {
      x.R_SP = static_cast<uint16_t>(x.R_SP - 2);
      const uint32_t at = x.R_SS_BASE + x.R_SP;
      memory[at & kAddressMask] = static_cast<uint8_t>(value);
      memory[(at + 1) & kAddressMask] = static_cast<uint8_t>(value >> 8);
    };
    push(static_cast<uint16_t>((x.R_FLG & 0x0FD5) | 0x0002));
    push(x.R_CS);
    push(static_cast<uint16_t>(x.R_IP + length));
    x.R_FLG &= ~static_cast<uint32_t>(FB_IF | FB_TF);
    x.R_EIP = memory[0] | memory[1] << 8;
    Library().SetSegRegister(emu, x.R_CS_SEL, static_cast<uint16_t>(memory[2] | memory[3] << 8));
    cycles += 80;
    return 1;  // the run goes on at the handler, from a fresh look at its first instruction
  }

  int BeforeInstruction() {
    Settle();
    x86emu_regs_t& x = emu->x86;
    if (x.R_CS == returnCs && x.R_IP == returnIp && x.R_SP == returnSp) {
      Stop(CpuStop::kReturn, 0, x.R_CS, x.R_IP);
      return 1;
    }
    if (cycles >= until) return 1;
    for (int seg = R_ES_INDEX; seg <= R_DS_INDEX; ++seg)
      x.seg[seg].limit = kWrapLimit;
    uint8_t wrapped[8];
    const uint32_t base = (x.R_CS_BASE + x.R_IP) & kAddressMask;
    const uint8_t* code = memory.data() + base;
    if (base > memory.size() - sizeof wrapped) {
      for (uint32_t i = 0; i < sizeof wrapped; ++i)
        wrapped[i] = memory[(base + i) & kAddressMask];
      code = wrapped;
    }
    const InstructionTiming timing = TimeInstruction(code, x.R_CL);
    if (timing.invalid) {
      Stop(CpuStop::kInvalid, 0, x.R_CS, x.R_IP);
      return 1;
    }
    if (timing.opcode == 0xD4 || timing.opcode == 0xF6 || timing.opcode == 0xF7)
      if (const int length = DivideFaults(code)) return DivideError(length);
    cycles += timing.cycles;
    ++instructions;
    taken = timing.taken;
    fallThrough = static_cast<uint16_t>(x.R_IP + timing.length);
    repeated = timing.repeated;
    perRepeat = timing.perRepeat;
    cxBefore = x.R_CX;
    return 0;
  }

  int Interrupt(uint8_t vector, unsigned type) {
    if (vectorsSet.test(vector)) return 0;  // the program's own handler runs
    const bool fault = (type & 0xFF) == INTR_TYPE_FAULT;
    const auto ip = static_cast<uint16_t>(emu->x86.saved_eip);
    if (fault && vector == 6) {
      Stop(CpuStop::kInvalid, 0, emu->x86.saved_cs, ip);
    } else {
      Stop(CpuStop::kInterrupt, vector, emu->x86.saved_cs, ip);
      if (fault) emu->x86.R_IP = ip;
    }
    Library().Stop(emu);
    return 1;
  }

  unsigned Access(uint32_t address, uint32_t* value, unsigned type) {
    const unsigned kind = type & ~0xFFu;
    const unsigned size = type & 0xFF;
    const unsigned bytes = size == X86EMU_MEMIO_32 ? 4 : size == X86EMU_MEMIO_16 ? 2 : 1;
    if (kind == X86EMU_MEMIO_I || kind == X86EMU_MEMIO_O) {
      if (port) port(static_cast<uint16_t>(address), kind == X86EMU_MEMIO_O);
      if (kind == X86EMU_MEMIO_I) *value = 0xFFFFFFFF >> (32 - 8 * bytes);
      return 0;
    }
    if (kind == X86EMU_MEMIO_W) {
      for (unsigned i = 0; i < bytes; ++i) {
        const uint32_t at = (address + i) & kAddressMask;
        memory[at] = static_cast<uint8_t>(*value >> (8 * i));
        if (at < kVectorTableEnd) vectorsSet.set(at / 4);
      }
      return 0;
    }
    const uint32_t at = address & kAddressMask;
    if (bytes == 1) {
      *value = memory[at];
      return 0;
    }
    uint32_t read = 0;
    for (unsigned i = 0; i < bytes; ++i)
      read |= static_cast<uint32_t>(memory[(at + i) & kAddressMask]) << (8 * i);
    *value = read;
    return 0;
  }
};

const std::string& Cpu::LibraryProblem() {
  return Library().problem();
}

Cpu::Cpu(BoardMemory& memory, PortUse port)
    : state_(std::make_unique<State>(memory, std::move(port))) {}

Cpu::~Cpu() {
  if (!state_->emu) return;
  // Every program starts with x86emu_reset, so a reused emulator starts as a new one does.
  if (!spareEmulator.emu)
    spareEmulator.emu = state_->emu;
  else
    Library().Done(state_->emu);
}

void Cpu::Start(const CpuRegisters& registers, uint16_t returnIp) {
  Library().Reset(state_->Emulator());
  SetRegisters(registers);
  state_->vectorsSet.reset();
  state_->returnIp = returnIp;
  state_->returnSp = static_cast<uint16_t>(registers.sp + 2);
  state_->returnCs = registers.cs;
  state_->cycles = 0;
  state_->instructions = 0;
  state_->repeated = false;
  state_->taken = 0;
}

CpuEvent Cpu::Run(uint64_t until) {
  State& s = *state_;
  s.Emulator();
  s.until = until;
  s.stopped = false;
  s.event = {};
  s.emu->x86.mode &= ~_MODE_HALTED;
  Library().Run(s.emu, 0);
  if (s.stopped) return s.event;
  // HLT ends the library's run by itself; the budget stops it from the code hook.
  if ((s.emu->x86.mode & _MODE_HALTED) != 0)
    return {CpuStop::kHalt, 0, s.emu->x86.saved_cs, static_cast<uint16_t>(s.emu->x86.saved_eip)};
  return {};
}

CpuRegisters Cpu::registers() const {
  const x86emu_regs_t& x = state_->Emulator()->x86;
  return {.ax = x.R_AX,
          .bx = x.R_BX,
          .cx = x.R_CX,
          .dx = x.R_DX,
          .sp = x.R_SP,
          .bp = x.R_BP,
          .si = x.R_SI,
          .di = x.R_DI,
          .ds = x.R_DS,
          .es = x.R_ES,
          .ss = x.R_SS,
          .cs = x.R_CS,
          .ip = x.R_IP,
          .flags = static_cast<uint16_t>((x.R_FLG & 0x0FD5) | 0x0002)};
}

void Cpu::SetRegisters(const CpuRegisters& r) {
  x86emu_t* emu = state_->Emulator();
  x86emu_regs_t& x = emu->x86;
  x.R_EAX = r.ax;
  x.R_EBX = r.bx;
  x.R_ECX = r.cx;
  x.R_EDX = r.dx;
  x.R_ESP = r.sp;
  x.R_EBP = r.bp;
  x.R_ESI = r.si;
  x.R_EDI = r.di;
  x.R_EIP = r.ip;
  x.R_EFLG = (r.flags & 0x0FD5) | 0x0002;
  Library().SetSegRegister(emu, x.R_DS_SEL, r.ds);
  Library().SetSegRegister(emu, x.R_ES_SEL, r.es);
  Library().SetSegRegister(emu, x.R_SS_SEL, r.ss);
  Library().SetSegRegister(emu, x.R_CS_SEL, r.cs);
}

uint64_t Cpu::cycles() const {
  return state_->cycles;
}

uint64_t Cpu::instructions() const {
  return state_->instructions;
}

bool Cpu::VectorSet(uint8_t vector) const {
  return state_->vectorsSet.test(vector);
}

}  // namespace board
