// The board's 8088: the emulator library wrapped so that nothing else of the board sees it.
// It runs the program in the board's 64 KiB (seen at every segment), counts 8088 clock cycles,
// and stops at what the board's firmware must answer: a software interrupt or a fault whose
// vector the program did not set itself, an instruction the 8088 does not have, HLT, the
// return to the start frame, or the end of the cycles it was given. Owned by
// board::ProgramRunner.
//
// The library is libx86emu (Debian's libx86emu-dev): a small real-mode emulator made to run
// firmware, with hooks for every memory and I/O access, every interrupt and every instruction,
// which is what a board model needs and all it needs. The others looked at: unicorn (QEMU's
// CPU cores) is far larger, is not in this Debian release, and its JIT loses its speed to the
// per-instruction hook that counting 8088 cycles needs; bochs is a whole PC as a program, not a
// library. libx86emu is a 386-class core; the 8088 is kept by refusing the later instructions
// (board/cpu_timing) and by letting offsets wrap inside 64 KiB as the 8088 does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "board/board_memory.h"

namespace board {

struct CpuRegisters {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, sp = 0, bp = 0, si = 0, di = 0;
  uint16_t ds = 0, es = 0, ss = 0, cs = 0, ip = 0, flags = 0x0202;
  bool operator==(const CpuRegisters&) const = default;
};

constexpr uint16_t kFlagCarry = 0x0001;
constexpr uint16_t kFlagZero = 0x0040;
constexpr uint16_t kFlagInterrupt = 0x0200;

enum class CpuStop : uint8_t {
  kBudget,     // the cycles asked for are spent
  kInterrupt,  // INT n or a fault the program has no handler for; IP is past a software INT
  kInvalid,    // an instruction the 8088 does not have, at `at`
  kHalt,       // HLT at `at`; IP is past it
  kReturn,     // a near RET from the start frame
};

struct CpuEvent {
  CpuStop stop = CpuStop::kBudget;
  uint8_t vector = 0;
  uint16_t atCs = 0;  // where the instruction that stopped it starts
  uint16_t atIp = 0;
};

class Cpu {
 public:
  // `port`: every IN and OUT, with its port number (the board has none: reads give FF).
  using PortUse = std::function<void(uint16_t port, bool out)>;
  explicit Cpu(BoardMemory& memory, PortUse port = {});
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  // Empty where the emulator library could be opened (at the first call), else why not; no
  // program may be started then.
  static const std::string& LibraryProblem();

  // A new program: these registers, no vector set by it yet, and `returnIp` in the start's CS
  // as the start frame's return address, reached when SP is back above the frame.
  void Start(const CpuRegisters& registers, uint16_t returnIp);
  // Runs until the cycle count reaches `until` or something stops it first.
  CpuEvent Run(uint64_t until);

  CpuRegisters registers() const;
  void SetRegisters(const CpuRegisters& registers);
  uint64_t cycles() const;
  uint64_t instructions() const;
  // The program wrote this interrupt vector since Start().
  bool VectorSet(uint8_t vector) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace board
