/*
 * Wraps the DOS drive and directory calls: each fills a fresh register set, puts the function
 * number in AH and raises interrupt 21h.
 */
#include "vekmon/files/current_directory.h"

#include <cstdio>

namespace vekmon {

uint8_t CurrentDrive(Monitor& m) {
  pc::Regs r;
  r.set_ah(0x19);
  m.machine.Int86(0x21, r);
  return r.al();
}

int SelectDrive(Monitor& m, uint8_t drive) {
  pc::Regs r;
  r.set_ah(0x0E);
  r.set_dl(drive);
  m.machine.Int86(0x21, r);
  return r.al();
}

void CurrentDirectory(Monitor& m, char* out, size_t size) {
  const char drive = static_cast<char>('A' + CurrentDrive(m));
  char directory[68] = "";
  pc::Regs r;
  r.set_ah(0x47);
  // Here 0 means the current drive, not A: as in the other calls.
  r.set_dl(0);
  r.data = directory;
  m.machine.Int86(0x21, r);
  if (r.carry()) directory[0] = 0;
  // DOS gives the path without drive and leading backslash, so both are added: drive 2 with "VEK"
  // becomes C:\VEK, and a failed call leaves the root.
  std::snprintf(out, size, "%c:\\%s", drive, directory);
}

uint16_t ChangeCurrentDirectory(Monitor& m, const char* path) {
  pc::Regs r;
  r.set_ah(0x3B);
  r.data = const_cast<char*>(path);
  m.machine.Int86(0x21, r);
  return r.carry() ? r.ax : 0;
}

void AnchorInstalledData(Monitor& m) {
  m.machine.dos().AnchorInstalledData();
}

}  // namespace vekmon
