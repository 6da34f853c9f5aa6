// Fuzz target for the toolkit's file picker over a real directory tree on drive C: (files,
// subdirectories, a chain of directories that brings the path to its 159-character bound, a
// long host name), driven by arbitrary keys
// and mouse presses. No input crashes it, hangs it or writes past the caller's 160-byte path
// buffer, and the path stays at most 159 characters with zeros after it.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dosrt/exit_list.h"
#include "fuzz_pc.h"
#include "pc/machine/machine.h"
#include "toolkit/file_picker.h"
#include "toolkit/mouse.h"
#include "toolkit/toolkit.h"

namespace {

using namespace toolkit;

constexpr pc::Nanos kGap = 10 * pc::kMillisecond;
constexpr size_t kPathBytes = 160;
// Every key may read a directory: a bound keeps one input's run short.
constexpr size_t kMaxEvents = 300;

// The keys the picker's controls act on, and a few letters for the type-ahead and the line.
const uint16_t kKeys[] = {KeyEsc,  KeyBackspace, KeyTab, KeyShiftTab, KeyEnter, KeyPadEnter,
                          KeyHome, KeyEnd,       KeyUp,  KeyDown,     KeyLeft,  KeyRight,
                          KeyPgUp, KeyPgDn,      KeyDel, KeyIns,      0x333C,   0x1E61,
                          0x2B5C,  0x092A,       0x342E, 0x1F73,      0x2D78,   0x2E63};

// The first few places the picker's controls stand on (rows 5-17), and anywhere else.
const int kPlaces[][2] = {{6, 10}, {8, 4}, {9, 20}, {12, 60}, {13, 77}, {13, 2}, {15, 6}, {15, 20}};

struct LimitReached {};

// Built once for the whole run, and removed when the fuzzer exits: the tree the picker walks.
struct TreeDir {
  std::string path;
  TreeDir() {
    char pattern[] = "/tmp/vek-picker-fuzz-XXXXXX";
    path = mkdtemp(pattern);
    Write("A.COM");
    Write("B.TXT");
    Write("a long host name.bin");
    Write("SRC/X.COM");
    std::string deep = "SRC/";
    for (int i = 0; i < 16; ++i)
      deep += "ABCDEFGH/";
    Write(deep + "LONGNAME.TXT");
    std::filesystem::create_directories(path + "/" + deep + "ABCDEFGH.IJ");
  }
  ~TreeDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  void Write(const std::string& name) const {
    std::filesystem::create_directories(std::filesystem::path(path + "/" + name).parent_path());
    std::ofstream(path + "/" + name) << name;
  }
};

const std::string& Tree() {
  static const TreeDir tree;
  return tree.path;
}

const char* const kStarts[] = {"",
                               "C:\\*.*",
                               "C:\\SRC\\*.COM",
                               "*.*",
                               "..\\*.*",
                               "C:\\NOWHERE\\*.*",
                               "C:\\SRC\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH"
                               "\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH"
                               "\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\*.*",
                               "C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ"};

// The path buffer under test; a scheduled check has no other way to reach it.
const char* gPath = nullptr;

void CheckPath() {
  const size_t length = strnlen(gPath, kPathBytes);
  if (length > 159) __builtin_trap();
  for (size_t i = length; i < kPathBytes; ++i) {
    if (gPath[i] != 0) __builtin_trap();
  }
}

void Schedule(pc::Machine& m, pc::Nanos at, const uint8_t* event) {
  const uint8_t kind = event[0];
  if (kind < 0xC0) {
    const uint16_t key = kKeys[kind % std::size(kKeys)];
    m.scheduler().Schedule(at, [&m, key] {
      m.keyboard().PushKey(key);
      CheckPath();
    });
    return;
  }
  const int* place = kPlaces[event[1] % std::size(kPlaces)];
  const int row = event[1] & 0x80 ? event[2] % 25 : place[0];
  const int col = event[1] & 0x80 ? event[2] % 80 : place[1];
  // A press, held for 0-70 ms, and its release.
  const pc::Nanos held = (kind & 7) * kGap;
  m.scheduler().Schedule(at, [&m, col, row] { m.mouse().Report(col, row, pc::kMouseLeft); });
  m.scheduler().Schedule(at + held, [&m, col, row] { m.mouse().Report(col, row, 0); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  session::Pc virtualPc(
      fuzzing::FuzzPc({.drives = {{pc::kDriveC, Tree()}}, .startIn = Tree() + "/SRC"}));
  pc::Machine& machine = virtualPc.machine();
  pc::TimeGuard guard(machine, fuzzing::kWatchdogCalls);
  dosrt::ExitList exits;
  Toolkit tk(machine, exits);
  MouseInit(tk, 1);

  // Exactly 160 bytes on the heap, so a write past the buffer is caught.
  auto path = std::make_unique<char[]>(kPathBytes);
  std::memset(path.get(), 0, kPathBytes);
  std::strcpy(path.get(), kStarts[data[0] % std::size(kStarts)]);
  gPath = path.get();

  pc::Nanos at = machine.Now() + kGap;
  for (size_t i = 1; i + 3 <= size && i / 3 < kMaxEvents; i += 3, at += 8 * kGap)
    Schedule(machine, at, data + i);

  // Open the picker again whenever it closes, until the input is used up.
  const pc::Nanos until = at + pc::kSecond;
  const pc::EventId sentinel = machine.scheduler().Schedule(until + 1, [] {});
  guard.SetTimeLimit(until, [] { throw LimitReached{}; });
  try {
    while (machine.Now() < until) {
      const int16_t result = RunFilePicker(tk, 0x17, 0x70, path.get());
      CheckPath();
      if (result != 0 && result != -1) __builtin_trap();
      if (tk.picker.state.current < 0 || tk.picker.state.current > kPickerCancel) __builtin_trap();
      machine.Idle();
    }
  } catch (const LimitReached&) {
  }
  guard.SetTimeLimit(std::nullopt);
  machine.scheduler().Cancel(sentinel);
  CheckPath();
  return 0;
}
