// A machine with DOS file services on drive C: in a fresh temporary directory, for the tests
// of the file services and of the C runtime. Helpers call int 21h the way programs do.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/dos/dos_drives.h"
#include "pc/dos/dos_error_codes.h"
#include "pc/dos/dos_files.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"

namespace pc {

using vek::testing::TempDir;

// The result of one DOS call: the carry flag and AX.
struct DosResult {
  bool ok;
  uint16_t ax;
};

class DosFixture {
 public:
  explicit DosFixture(HostFileIo* io = nullptr)
      : tm(session::PcOptions{.startIn = root.path(), .fileIo = io}) {}

  DosResult Call(uint8_t ah, uint8_t al = 0, void* data = nullptr, uint16_t bx = 0, uint16_t cx = 0,
                 uint16_t dx = 0) {
    last = Regs{};
    last.set_ah(ah);
    last.set_al(al);
    last.data = data;
    last.bx = bx;
    last.cx = cx;
    last.dx = dx;
    tm->Int86(0x21, last);
    return {!last.carry(), last.ax};
  }
  DosResult Path(uint8_t ah, const std::string& path, uint8_t al = 0, uint16_t cx = 0) {
    std::string copy = path;
    return Call(ah, al, copy.data(), 0, cx);
  }
  DosResult Open(const std::string& path, uint8_t mode = 0) { return Path(0x3D, path, mode); }
  DosResult Create(const std::string& path) { return Path(0x3C, path); }
  DosResult Close(uint16_t handle) { return Call(0x3E, 0, nullptr, handle); }
  DosResult Write(uint16_t handle, const std::string& bytes) {
    std::string copy = bytes;
    return Call(0x40, 0, copy.data(), handle, static_cast<uint16_t>(copy.size()));
  }
  std::string ReadAll(uint16_t handle) {
    std::string out;
    char buffer[64];
    for (;;) {
      const DosResult r = Call(0x3F, 0, buffer, handle, sizeof buffer);
      if (!r.ok || r.ax == 0) return out;
      out.append(buffer, r.ax);
    }
  }
  // The whole of a DOS file, or "<error N>".
  std::string Contents(const std::string& path) {
    const DosResult opened = Open(path);
    if (!opened.ok) return "<error " + std::to_string(opened.ax) + ">";
    std::string text = ReadAll(opened.ax);
    Close(opened.ax);
    return text;
  }
  std::string CurrentDir(uint8_t drive = 0) {
    char buffer[64] = {};
    const DosResult r = Call(0x47, 0, buffer, 0, 0, drive);
    return r.ok ? std::string(buffer) : "<error " + std::to_string(r.ax) + ">";
  }

  TempDir root;  // outlives the machine whose drive C: it is
  TestMachine tm;
  DriveTable& drives = tm.pc().drives();
  Regs last;

  DosFileSystem& files() { return *tm.pc().files(); }
};

}  // namespace pc
