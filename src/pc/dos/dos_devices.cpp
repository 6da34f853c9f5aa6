// The character devices of the DOS file services (CON through the BIOS keyboard and teletype,
// PRN through int 17h) and IOCTL 44h.
#include <algorithm>
#include <cstring>

#include "pc/bios/printer.h"
#include "pc/bios/video.h"
#include "pc/core/machine_services.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_error_codes.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_functions.h"

namespace pc {

namespace {

// Device information words of IOCTL 00h: bit 7 a device; CON is standard input and output.
constexpr uint16_t kInfoConsole = 0x80D3;
constexpr uint16_t kInfoPrinter = 0x80C0;
constexpr uint16_t kInfoNull = 0x8084;

// The critical-error code of a printer status that reports a failure, or -1.
int PrinterErrorCode(uint8_t status) {
  if (status & kPrinterPaperOut) return kCriticalPaperOut;
  if (status & kPrinterIoError) return kCriticalWriteFault;
  if (status & kPrinterTimeout) return kCriticalNotReady;
  return -1;
}

}  // namespace

// A read from CON is a line typed with DOS's line editing, handed out with its CR LF.
long DosFileSystem::ReadConsole(uint8_t* buffer, uint16_t count) {
  if (consoleInput_.empty()) {
    uint8_t line[2 + 128] = {128};
    Regs r;
    r.set_ah(0x0A);
    r.data = line;
    machine_.Int86(0x21, r);
    consoleInput_.assign(reinterpret_cast<const char*>(line + 2), line[1]);
    consoleInput_ += "\r\n";
    const uint8_t lf = '\n';
    WriteConsole(&lf, 1);
  }
  const size_t n = std::min<size_t>(count, consoleInput_.size());
  std::memcpy(buffer, consoleInput_.data(), n);
  consoleInput_.erase(0, n);
  return static_cast<long>(n);
}

long DosFileSystem::WriteConsole(const uint8_t* buffer, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    Regs r;
    r.set_ah(0x0E);
    r.set_al(buffer[i]);
    r.set_bh(dos_.video().activePage());
    machine_.Int86(0x10, r);
  }
  return count;
}

long DosFileSystem::WritePrinter(Handle& handle, const uint8_t* buffer, uint16_t count,
                                 uint16_t& error) {
  static constexpr const char* kNames[] = {"LPT1", "LPT2", "LPT3"};
  const CriticalPlace place{0, true, kAreaData, kNames[handle.printer]};
  uint16_t i = 0;
  while (i < count) {
    Regs r;
    r.set_ah(0x00);
    r.set_al(buffer[i]);
    r.dx = static_cast<uint16_t>(handle.printer);
    machine_.Int86(0x17, r);
    const int code = PrinterErrorCode(r.ah());
    if (code < 0) {
      ++i;
      continue;
    }
    switch (critical_.Raise(place, static_cast<uint16_t>(code), error)) {
      case CriticalErrors::Answer::Retry:
        break;
      case CriticalErrors::Answer::Ignore:
        ++i;
        break;
      case CriticalErrors::Answer::Fail:
        return -1;
    }
  }
  return count;
}

void DosFileSystem::Ioctl(Regs& r) {
  switch (r.al()) {
    case 0x00: {
      const Handle* h = HandleFor(r.bx);
      if (!h) return Fail(r, kDosInvalidHandle);
      r.dx = h->kind == Kind::Console   ? kInfoConsole
             : h->kind == Kind::Printer ? kInfoPrinter
             : h->kind == Kind::Null    ? kInfoNull
                                        : static_cast<uint16_t>(h->drive);
      return Succeed(r);
    }
    case 0x01:
      return HandleFor(r.bx) ? Succeed(r) : Fail(r, kDosInvalidHandle);
    case 0x08:
    case kIoctlGetDriveMap:
    case kIoctlSetDriveMap: {
      const int drive = r.bl() == 0 ? drives_.current() : r.bl() - 1;
      if (!drives_.IsMapped(drive)) return Fail(r, kDosInvalidDrive);
      // Every drive here has one letter of its own: the map reports 0 and setting it is a
      // no-op. 08h: not removable.
      r.ax = r.al() == 0x08 ? 1 : 0;
      return Succeed(r);
    }
    default:
      return Fail(r, kDosInvalidFunction);
  }
}

}  // namespace pc
