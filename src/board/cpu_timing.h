// What one 8088 instruction costs in clock cycles, and whether the 8088 has it at all, read
// from its first bytes. The emulator underneath is a 386-class one, so this table is also where
// the board refuses the later processors' instructions, and an instruction of more than four
// prefixes, which no program needs and the emulator cannot hold. Used by board::Cpu before
// each step.
#pragma once

#include <cstdint>

namespace board {

struct InstructionTiming {
  bool invalid = false;    // not an 8088 instruction
  uint32_t cycles = 0;     // charged before it runs (a branch as not taken)
  uint16_t taken = 0;      // added when a short branch goes elsewhere than `fallThrough`
  uint16_t perRepeat = 0;  // a REP string instruction: cycles per iteration, CX counts them
  bool repeated = false;
  uint16_t length = 0;  // prefixes and the short branch's two bytes: where it falls through
  uint8_t opcode = 0;   // the byte after the prefixes
};

// `code`: at least six bytes from CS:IP; `cl`: the CL register, for shifts by CL.
InstructionTiming TimeInstruction(const uint8_t* code, uint8_t cl);

// The prefixes an instruction starts with, and the segment register its memory operand uses
// instead of the default (0 ES, 1 CS, 2 SS, 3 DS; -1 none).
struct Prefixes {
  int count = 0;
  int segment = -1;
};
Prefixes ReadPrefixes(const uint8_t* code);
// The displacement bytes that follow a ModR/M byte.
int DisplacementLength(uint8_t modrm);

}  // namespace board
