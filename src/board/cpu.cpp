#include "board/cpu.h"

#include <x86emu.h>

#include <bitset>

#include "board/cpu_timing.h"

namespace board {

namespace {

constexpr uint32_t kAddressMask = 0xFFFF;  // A16-A19 are not decoded
constexpr int kVectorTableEnd = 0x400;
// A segment limit past 64 KiB: the 386 core would fault on a word at offset FFFF where the
// 8088 reads its second byte from offset 0000; with the limit raised the access goes through
// and the memory hook wraps it.
constexpr uint32_t kWrapLimit = 0x1FFFF;

}  // namespace

struct Cpu::State {
  BoardMemory& memory;
  PortUse port;
  x86emu_t* emu = nullptr;
  std::bitset<256> vectorsSet;
  uint16_t returnIp = 0;
  uint16_t returnSp = 0;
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

  int BeforeInstruction() {
    Settle();
    x86emu_regs_t& x = emu->x86;
    if (x.R_CS == 0 && x.R_IP == returnIp && x.R_SP == returnSp) {
      Stop(CpuStop::kReturn, 0, 0, x.R_IP);
      return 1;
    }
    if (cycles >= until) return 1;
    for (sel_t& seg : x.seg)
      seg.limit = kWrapLimit;
    uint8_t code[8];
    const uint32_t base = x.R_CS_BASE + x.R_IP;
    for (uint32_t i = 0; i < sizeof code; ++i)
      code[i] = memory[(base + i) & kAddressMask];
    const InstructionTiming timing = TimeInstruction(code, x.R_CL);
    if (timing.invalid) {
      Stop(CpuStop::kInvalid, 0, x.R_CS, x.R_IP);
      return 1;
    }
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
    x86emu_stop(emu);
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
    uint32_t read = 0;
    for (unsigned i = 0; i < bytes; ++i)
      read |= static_cast<uint32_t>(memory[(address + i) & kAddressMask]) << (8 * i);
    *value = read;
    return 0;
  }
};

Cpu::Cpu(BoardMemory& memory, PortUse port)
    : state_(std::make_unique<State>(memory, std::move(port))) {
  x86emu_t* emu = x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW);
  emu->_private = state_.get();
  x86emu_set_memio_handler(emu, [](x86emu_t* e, u32 address, u32* value, unsigned type) {
    return State::Of(e).Access(address, value, type);
  });
  x86emu_set_code_handler(emu, [](x86emu_t* e) { return State::Of(e).BeforeInstruction(); });
  x86emu_set_intr_handler(emu, [](x86emu_t* e, u8 vector, unsigned type) {
    return State::Of(e).Interrupt(vector, type);
  });
  state_->emu = emu;
}

Cpu::~Cpu() {
  x86emu_done(state_->emu);
}

void Cpu::Start(const CpuRegisters& registers, uint16_t returnIp) {
  x86emu_reset(state_->emu);
  SetRegisters(registers);
  state_->vectorsSet.reset();
  state_->returnIp = returnIp;
  state_->returnSp = static_cast<uint16_t>(registers.sp + 2);
  state_->cycles = 0;
  state_->instructions = 0;
  state_->repeated = false;
  state_->taken = 0;
}

CpuEvent Cpu::Run(uint64_t until) {
  State& s = *state_;
  s.until = until;
  s.stopped = false;
  s.event = {};
  s.emu->x86.mode &= ~_MODE_HALTED;
  x86emu_run(s.emu, 0);
  if (s.stopped) return s.event;
  // HLT ends the library's run by itself; the budget stops it from the code hook.
  if ((s.emu->x86.mode & _MODE_HALTED) != 0)
    return {CpuStop::kHalt, 0, s.emu->x86.saved_cs, static_cast<uint16_t>(s.emu->x86.saved_eip)};
  return {};
}

CpuRegisters Cpu::registers() const {
  const x86emu_regs_t& x = state_->emu->x86;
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
  x86emu_t* emu = state_->emu;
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
  x86emu_set_seg_register(emu, x.R_DS_SEL, r.ds);
  x86emu_set_seg_register(emu, x.R_ES_SEL, r.es);
  x86emu_set_seg_register(emu, x.R_SS_SEL, r.ss);
  x86emu_set_seg_register(emu, x.R_CS_SEL, r.cs);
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
