// The file picker over a directory of long host names, each of which needs an alias: the time
// to open the picker (listing, aliasing and sorting the directory) and the time one DOS open
// by a long name takes there, for 2,000 and 20,000 names. The directory is dated an hour back,
// as a directory that was there before the program started.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_goals.h"
#include "dosrt/exit_list.h"
#include "pc/machine/machine.h"
#include "session/pc_assembly.h"
#include "toolkit/file_picker.h"
#include "toolkit/toolkit.h"

namespace {

constexpr int kOpens = 200;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string LongName(int i) {
  char name[48];
  std::snprintf(name, sizeof name, "measurement series %05d.hex", i);
  return name;
}

class LongNames {
 public:
  explicit LongNames(int count) {
    char pattern[] = "/tmp/picker-bench-XXXXXX";
    dir_ = mkdtemp(pattern);
    for (int i = 0; i < count; ++i)
      close(open((dir_ + "/" + LongName(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    const timespec hourAgo{std::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    utimensat(AT_FDCWD, dir_.c_str(), times, 0);
  }
  ~LongNames() { std::filesystem::remove_all(dir_); }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// A machine with drive C: on the directory and the toolkit on it.
struct Platform {
  explicit Platform(const std::string& dir) : virtualPc({.startIn = dir}) {}
  session::Pc virtualPc;
  pc::Machine& machine = virtualPc.machine();
  dosrt::ExitList exits;
  toolkit::Toolkit tk{machine, exits};
};

double OpenPickerSeconds(Platform& p) {
  std::array<char, 160> path{};
  std::strcpy(path.data(), "C:\\*.*");
  toolkit::FilePickerParams params{};
  toolkit::FilePickerProc(p.tk, toolkit::FpInitParams, params);
  params.path = path.data();
  const auto start = std::chrono::steady_clock::now();
  toolkit::FilePickerProc(p.tk, toolkit::FpOpen, params);
  return SecondsSince(start);
}

// One DOS open and close of a file named by its long host name.
double OpenFileSeconds(Platform& p, int count) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kOpens; ++i) {
    std::string name = "C:\\" + LongName(i * 7919 % count);
    pc::Regs r;
    r.set_ah(0x3D);
    r.data = name.data();
    p.machine.Int86(0x21, r);
    if (r.carry()) return -1;
    pc::Regs close;
    close.set_ah(0x3E);
    close.bx = r.ax;
    p.machine.Int86(0x21, close);
  }
  return SecondsSince(start) / kOpens;
}

void Measure(bench::Goals& goals, int count, double pickerGoal) {
  const LongNames names(count);
  Platform p(names.dir());
  char what[64];
  std::snprintf(what, sizeof what, "picker open over %d long names", count);
  goals.AtMost(what, OpenPickerSeconds(p), pickerGoal, "s");
  if (p.tk.dir.dirCount == 0) goals.Failed("the picker's list");
  std::snprintf(what, sizeof what, "DOS open by long name among %d", count);
  const double open = OpenFileSeconds(p, count);
  if (open < 0) return goals.Failed(what);
  goals.AtMost(what, open * 1e3, 1.0, "ms");
}

}  // namespace

int main() {
  bench::Goals goals;
  std::printf("file picker over long names\n");
  Measure(goals, 2000, 0.2);
  Measure(goals, 20000, 1.0);
  return goals.Status();
}
