#include "board/cpu_timing.h"

#include <array>

namespace board {

namespace {

// Register-form cycles of each one-byte opcode on the 8088 (the documented 8086 figures, a
// word that crosses the 8-bit bus costing 4 more); a memory form adds the operand's address
// calculation and transfer (MemoryCost). Where a figure depends on the data (MUL, DIV) the
// middle of its range is taken. 0: not an 8088 instruction, or a prefix.
constexpr uint8_t kRegister[256] = {
    // 00-0F: ADD, PUSH/POP ES, OR, PUSH CS, (0F)
    3,
    3,
    3,
    3,
    4,
    4,
    14,
    12,
    3,
    3,
    3,
    3,
    4,
    4,
    14,
    0,
    // 10-1F: ADC, PUSH/POP SS, SBB, PUSH/POP DS
    3,
    3,
    3,
    3,
    4,
    4,
    14,
    12,
    3,
    3,
    3,
    3,
    4,
    4,
    14,
    12,
    // 20-2F: AND, ES:, DAA, SUB, CS:, DAS
    3,
    3,
    3,
    3,
    4,
    4,
    0,
    4,
    3,
    3,
    3,
    3,
    4,
    4,
    0,
    4,
    // 30-3F: XOR, SS:, AAA, CMP, DS:, AAS
    3,
    3,
    3,
    3,
    4,
    4,
    0,
    8,
    3,
    3,
    3,
    3,
    4,
    4,
    0,
    8,
    // 40-4F: INC, DEC reg
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    // 50-5F: PUSH, POP reg
    15,
    15,
    15,
    15,
    15,
    15,
    15,
    15,
    12,
    12,
    12,
    12,
    12,
    12,
    12,
    12,
    // 60-6F: the 80186's additions
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 70-7F: Jcc, not taken
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    // 80-8F: ALU imm, TEST, XCHG, MOV, MOV sreg, LEA, POP r/m
    4,
    4,
    4,
    4,
    3,
    3,
    4,
    4,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    12,
    // 90-9F: XCHG AX, CBW, CWD, CALL far, WAIT, PUSHF, POPF, SAHF, LAHF
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    2,
    5,
    36,
    3,
    14,
    12,
    4,
    4,
    // A0-AF: MOV acc/mem, string instructions once, TEST acc
    10,
    14,
    10,
    14,
    18,
    26,
    22,
    30,
    4,
    4,
    11,
    15,
    12,
    16,
    15,
    19,
    // B0-BF: MOV reg, imm
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    // C0-CF: (C0, C1), RET imm, RET, LES, LDS, MOV r/m imm, (C8, C9), RETF imm, RETF, INT 3,
    // INT, INTO, IRET
    0,
    0,
    24,
    20,
    24,
    24,
    10,
    14,
    0,
    0,
    33,
    34,
    72,
    71,
    4,
    44,
    // D0-DF: shifts by 1 and by CL, AAM, AAD, (D6), XLAT, (ESC: there is no 8087)
    2,
    2,
    8,
    8,
    83,
    60,
    0,
    11,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // E0-EF: LOOPNZ, LOOPZ, LOOP, JCXZ (not taken), IN/OUT imm, CALL, JMP near/far/short,
    // IN/OUT DX
    5,
    6,
    5,
    6,
    10,
    14,
    10,
    14,
    23,
    15,
    15,
    15,
    8,
    12,
    8,
    12,
    // F0-FF: LOCK, (F1), REPNZ, REP, HLT, CMC, group 3, CLC..STD, group 4, group 5
    2,
    0,
    2,
    2,
    2,
    2,
    0,
    0,
    2,
    2,
    2,
    2,
    2,
    2,
    0,
    0,
};

// The extra cycles of a taken short branch (Jcc, LOOP family, JCXZ).
constexpr uint16_t TakenCycles(uint8_t op) {
  if (op >= 0x70 && op <= 0x7F) return 12;
  if (op >= 0xE0 && op <= 0xE3) return 12;
  return 0;
}

constexpr bool IsPrefix(uint8_t op) {
  return op == 0x26 || op == 0x2E || op == 0x36 || op == 0x3E || op == 0xF0 || op == 0xF2 ||
         op == 0xF3;
}

constexpr bool HasModRm(uint8_t op) {
  if (op < 0x40) return (op & 0x04) == 0;
  return (op >= 0x80 && op <= 0x8F) || op == 0xC4 || op == 0xC5 || op == 0xC6 || op == 0xC7 ||
         (op >= 0xD0 && op <= 0xD3) || op == 0xF6 || op == 0xF7 || op == 0xFE || op == 0xFF;
}

// The address calculation of a memory operand, and the transfer of a word over the 8-bit bus.
uint32_t MemoryCost(uint8_t op, uint8_t modrm) {
  const uint8_t mod = modrm >> 6;
  const uint8_t rm = modrm & 7;
  uint32_t ea = 0;
  if (mod == 0 && rm == 6) {
    ea = 6;
  } else {
    ea = rm < 4 ? (rm == 0 || rm == 3 ? 7 : 8) : 5;
    if (mod != 0) ea += 4;
  }
  const bool word = (op & 1) != 0 || op == 0x8C || op == 0x8E || op == 0x8F || op == 0xC4 ||
                    op == 0xC5 || op == 0x8D;
  const bool readModifyWrite = op < 0x40 && (op & 0x02) == 0 && (op & 0x38) != 0x38;
  return ea + 6 + (word ? 4 : 0) + (readModifyWrite ? 7 : 0);
}

// The instructions of a group that the 8088 does not decode, or the 8088's cost of the
// one that the reg field names.
bool GroupInvalid(uint8_t op, uint8_t reg) {
  switch (op) {
    case 0x8C:
    case 0x8E:
      return reg > 3;  // FS and GS came with the 80386
    case 0x8F:
    case 0xC6:
    case 0xC7:
      return reg != 0;
    case 0xFE:
      return reg > 1;
    case 0xFF:
      return reg == 7;
    default:
      return false;
  }
}

uint32_t GroupCycles(uint8_t op, uint8_t reg) {
  if (op == 0xF6 || op == 0xF7) {
    const bool word = op == 0xF7;
    switch (reg) {
      case 0:
      case 1:
        return 5;  // TEST
      case 2:
      case 3:
        return 3;  // NOT, NEG
      case 4:
        return word ? 126 : 74;  // MUL
      case 5:
        return word ? 141 : 89;  // IMUL
      case 6:
        return word ? 153 : 85;  // DIV
      default:
        return word ? 175 : 107;  // IDIV
    }
  }
  if (op == 0xFF) {
    static constexpr uint8_t kGroup5[8] = {3, 3, 21, 37, 11, 24, 15, 0};
    return kGroup5[reg];
  }
  return 0;
}

// Cycles per iteration of a REP string instruction.
constexpr uint16_t RepeatCycles(uint8_t op) {
  switch (op) {
    case 0xA4:
      return 17;
    case 0xA5:
      return 25;
    case 0xA6:
      return 22;
    case 0xA7:
      return 30;
    case 0xAA:
      return 10;
    case 0xAB:
      return 14;
    case 0xAC:
      return 13;
    case 0xAD:
      return 17;
    case 0xAE:
      return 15;
    case 0xAF:
      return 19;
    default:
      return 0;
  }
}

// What decoding needs of each first byte, looked up once per instruction.
struct OpInfo {
  uint8_t base = 0;
  bool prefix = false;
  bool modrm = false;
  bool group = false;  // the reg field names the instruction, or is checked
  uint8_t taken = 0;
  uint8_t repeat = 0;
};

constexpr std::array<OpInfo, 256> BuildOps() {
  std::array<OpInfo, 256> ops{};
  for (int op = 0; op < 256; ++op) {
    const auto byte = static_cast<uint8_t>(op);
    ops[op] = {kRegister[op],
               IsPrefix(byte),
               HasModRm(byte),
               op == 0x8C || op == 0x8E || op == 0x8F || op == 0xC6 || op == 0xC7 || op >= 0xFE ||
                   op == 0xF6 || op == 0xF7,
               static_cast<uint8_t>(TakenCycles(byte)),
               static_cast<uint8_t>(RepeatCycles(byte))};
  }
  return ops;
}

constexpr std::array<OpInfo, 256> kOps = BuildOps();

}  // namespace

Prefixes ReadPrefixes(const uint8_t* code) {
  Prefixes prefixes;
  while (prefixes.count < 4 && IsPrefix(code[prefixes.count])) {
    const uint8_t op = code[prefixes.count];
    if ((op & 0xE7) == 0x26) prefixes.segment = (op >> 3) & 3;
    ++prefixes.count;
  }
  return prefixes;
}

int DisplacementLength(uint8_t modrm) {
  const uint8_t mod = modrm >> 6;
  if (mod == 0) return (modrm & 7) == 6 ? 2 : 0;
  return mod == 3 ? 0 : mod;
}

InstructionTiming TimeInstruction(const uint8_t* code, uint8_t cl) {
  InstructionTiming timing;
  int at = 0;
  bool rep = false;
  // The emulator reads the prefixes as part of the instruction.
  while (at < 4 && kOps[code[at]].prefix) {
    rep = rep || code[at] == 0xF2 || code[at] == 0xF3;
    timing.cycles += 2;
    ++at;
  }
  const uint8_t op = code[at];
  const OpInfo& info = kOps[op];
  // More prefixes than any program needs: the emulator keeps an instruction's bytes in a small
  // buffer and would write past it.
  if (info.prefix) {
    timing.invalid = true;
    return timing;
  }
  const uint8_t modrm = code[at + 1];
  timing.opcode = op;
  uint32_t base = info.base;
  if (info.group) {
    const uint8_t reg = (modrm >> 3) & 7;
    if (op == 0xF6 || op == 0xF7 || op == 0xFF) base = GroupCycles(op, reg);
    if (op == 0xFE) base = 3;
    if (GroupInvalid(op, reg)) base = 0;
  }
  if (base == 0) {
    timing.invalid = true;
    return timing;
  }
  if (op == 0xD2 || op == 0xD3) base += 4u * cl;
  if (info.modrm && (modrm >> 6) != 3) base += MemoryCost(op, modrm);
  const uint32_t prefixes = timing.cycles;
  timing.cycles += base;
  timing.taken = info.taken;
  timing.length = static_cast<uint16_t>(at + 2);
  if (rep && info.repeat != 0) {
    timing.repeated = true;
    timing.perRepeat = info.repeat;
    timing.cycles = prefixes + 9;  // the set-up; the iterations are counted from CX afterwards
  }
  return timing;
}

}  // namespace board
