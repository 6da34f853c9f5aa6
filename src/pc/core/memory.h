// The first megabyte of the PC's address space as the programs see it: the BIOS data area at
// 0040:0000 and text video memory at B800/B000. Addresses are segment:offset.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace pc {

class Memory {
 public:
  static constexpr uint32_t kSize = 0x100000;

  // Zeroed by the kernel, page by page as first touched: the programs use a few pages of the
  // megabyte, so the rest never becomes resident (a megabyte is mapped, not taken from the heap).
  Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
    if (!bytes_) throw std::bad_alloc();
  }

  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return ((static_cast<uint32_t>(segment) << 4) + offset) & (kSize - 1);
  }
  uint8_t ReadByte(uint16_t segment, uint16_t offset) const {
    return bytes_[Linear(segment, offset)];
  }
  void WriteByte(uint16_t segment, uint16_t offset, uint8_t value) {
    bytes_[Linear(segment, offset)] = value;
  }
  uint16_t ReadWord(uint16_t segment, uint16_t offset) const {
    return static_cast<uint16_t>(ReadByte(segment, offset) |
                                 (ReadByte(segment, static_cast<uint16_t>(offset + 1)) << 8));
  }
  void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
    WriteByte(segment, offset, value & 0xFF);
    WriteByte(segment, static_cast<uint16_t>(offset + 1), value >> 8);
  }
  uint32_t ReadDword(uint16_t segment, uint16_t offset) const {
    return ReadWord(segment, offset) |
           (static_cast<uint32_t>(ReadWord(segment, static_cast<uint16_t>(offset + 2))) << 16);
  }
  void WriteDword(uint16_t segment, uint16_t offset, uint32_t value) {
    WriteWord(segment, offset, value & 0xFFFF);
    WriteWord(segment, static_cast<uint16_t>(offset + 2), value >> 16);
  }
  // Direct access for the video adapter and the renderer.
  uint8_t* At(uint16_t segment, uint16_t offset) { return &bytes_[Linear(segment, offset)]; }
  const uint8_t* At(uint16_t segment, uint16_t offset) const {
    return &bytes_[Linear(segment, offset)];
  }

 private:
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
};

}  // namespace pc
