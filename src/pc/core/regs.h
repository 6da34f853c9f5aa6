// The register block of a BIOS or DOS call (int86 style), and the handler type of the vector
// table. Far pointers that a DOS program passed as segment:offset pairs are host pointers here.
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

struct Regs;

// What a vector holds. An empty handler is a vector nobody installed (an IRET).
using InterruptHandler = std::function<void(Regs&)>;

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;
constexpr uint16_t kInterruptFlag = 0x0200;

struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
  uint16_t flags = 0;
  // The far data pointer of the call (DS:DX, DS:SI or ES:BX, as the function defines it).
  void* data = nullptr;
  // The far code pointer of the call (int 21h 25h/35h vectors, int 33h 0Ch event routine).
  InterruptHandler code;

  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }

  bool carry() const { return flags & kCarryFlag; }
  void set_carry(bool on) { flags = on ? (flags | kCarryFlag) : (flags & ~kCarryFlag); }
  bool zero() const { return flags & kZeroFlag; }
  void set_zero(bool on) { flags = on ? (flags | kZeroFlag) : (flags & ~kZeroFlag); }
};

}  // namespace pc
