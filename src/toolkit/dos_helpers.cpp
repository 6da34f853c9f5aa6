/*
 * Wraps DOS interrupt 0x21: DosCall loads the registers, and Result turns a set carry flag into
 * the error code in AX. FindNext continues from the transfer area FindFirst set, so that area must
 * stay in place between them.
 */
#include "toolkit/dos_helpers.h"

#include "pc/dos/dos_functions.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

pc::Regs DosCall(Toolkit& tk, uint16_t ax, void* data = nullptr, uint16_t bx = 0, uint16_t cx = 0,
                 uint16_t dx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.data = data;
  tk.machine.Int86(0x21, r);
  return r;
}

int16_t Result(const pc::Regs& r) {
  return r.carry() ? static_cast<int16_t>(r.ax) : 0;
}

}  // namespace

int16_t FindFirst(Toolkit& tk, const char* pattern, uint8_t* record, uint16_t attributes) {
  DosCall(tk, pc::DosAx(pc::kDosSetTransferArea), record);
  return Result(
      DosCall(tk, pc::DosAx(pc::kDosFindFirst), const_cast<char*>(pattern), 0, attributes));
}

int16_t FindNext(Toolkit& tk) {
  return Result(DosCall(tk, pc::DosAx(pc::kDosFindNext)));
}

// DOS returns the path without drive or leading backslash, so it is written after the prefix at
// buffer + 3. The current drive counts from 0 but this call from 1: C: is 2, then 3.
int16_t GetCurrentDir(Toolkit& tk, char* buffer) {
  const uint8_t drive = DosCall(tk, pc::DosAx(pc::kDosGetCurrentDrive)).al();
  buffer[0] = static_cast<char>('A' + drive);
  buffer[1] = ':';
  buffer[2] = '\\';
  buffer[3] = '\0';
  return Result(DosCall(tk, pc::DosAx(pc::kDosGetCurrentDirectory), buffer + 3, 0, 0,
                        static_cast<uint16_t>(drive + 1)));
}

int16_t SelectLogicalDrive(Toolkit& tk, int16_t drive) {
  const pc::Regs version = DosCall(tk, pc::DosAx(pc::kDosVersion));
  // The drive map calls need DOS 3.20; the minor version is in hundredths, so 3.10 reads as 10 and
  // fails.
  if (version.al() < 3 || (version.al() == 3 && version.ah() < 20)) return -1;
  const uint16_t bx = static_cast<uint16_t>(drive & 0xFF);
  const pc::Regs map = DosCall(tk, pc::DosAx(pc::kDosIoctl, pc::kIoctlGetDriveMap), nullptr, bx);
  if (map.carry()) return -1;
  if (map.al() == 0 || map.al() == drive) return 0;
  return DosCall(tk, pc::DosAx(pc::kDosIoctl, pc::kIoctlSetDriveMap), nullptr, bx).carry() ? -1 : 0;
}

}  // namespace toolkit
