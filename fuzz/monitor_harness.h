// What the monitor's fuzz targets share: a monitor on a fresh virtual-clock machine for every
// input, drive C: on a scratch directory made once per process and emptied for every input,
// keys typed at virtual times, and program runs cut off at a virtual time limit.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "fuzz_pc.h"
#include "pc/machine/machine.h"
#include "session/pc_assembly.h"
#include "vekmon/core/monitor.h"

namespace fuzzing {

// The start directory of every input. libFuzzer gives the target no context to keep it in,
// so it is the one process-wide object; it goes with the process.
class ScratchDirectory {
 public:
  static ScratchDirectory& Get() {
    static ScratchDirectory directory;
    return directory;
  }
  const std::string& path() const { return path_; }
  // Empties the directory for the next input.
  const ScratchDirectory& Emptied() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      std::filesystem::remove_all(entry.path());
    return *this;
  }

 private:
  ScratchDirectory() {
    char pattern[] = "/tmp/vekmon-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) __builtin_trap();
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string path_;
};

class MonitorHarness {
 public:
  MonitorHarness() {
    monitor_.start.StartDirectory[0] = 'C';
    monitor_.start.StartDirectory[1] = ':';
    monitor_.start.StartDirectory[2] = '\\';
    monitor_.start.StartDirectory[3] = 0;
  }

  pc::Machine& machine() { return machine_; }
  session::Pc& pc() { return pc_; }
  console::Console& console() { return console_; }
  vekmon::Monitor& monitor() { return monitor_; }

  // --- Files of drive C: ----------------------------------------------------------------------
  std::string HostPath(const std::string& name) const { return dir_.path() + "/" + name; }
  void WriteFile(const std::string& name, std::string_view bytes) const {
    std::ofstream(HostPath(name), std::ios::binary).write(bytes.data(), bytes.size());
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(HostPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // --- Keys and runs --------------------------------------------------------------------------
  // Key words arrive `delay` from now, each `gap` after the one before; a key that finds the
  // type-ahead buffer full is lost, as on the real keyboard.
  void TypeKeys(const std::vector<uint16_t>& words, pc::Nanos delay, pc::Nanos gap) {
    pc::Nanos at = machine_.Now() + delay;
    for (uint16_t word : words) {
      machine_.scheduler().Schedule(at, [this, word] { machine_.keyboard().PushKey(word); });
      at += gap;
    }
  }
  // Runs `program` for at most `limit` of virtual time; false when the limit cut it off.
  bool Run(const std::function<void()>& program, pc::Nanos limit) {
    struct LimitReached {};
    const pc::Nanos until = machine_.Now() + limit;
    // A program that waits for a key nobody types waits until the limit, not for nothing.
    const pc::EventId sentinel = machine_.scheduler().Schedule(until + 1, [] {});
    guard_.SetTimeLimit(until, [] { throw LimitReached{}; });
    bool finished = true;
    try {
      program();
    } catch (const LimitReached&) {
      finished = false;
    }
    guard_.SetTimeLimit(std::nullopt);
    machine_.scheduler().Cancel(sentinel);
    return finished;
  }

 private:
  const ScratchDirectory& dir_ = ScratchDirectory::Get().Emptied();
  session::Pc pc_{FuzzPc({.startIn = dir_.path()})};
  pc::Machine& machine_ = pc_.machine();
  pc::TimeGuard guard_{machine_, kWatchdogCalls};
  console::Console console_{machine_};
  vekmon::Monitor monitor_{machine_, console_};
};

// A check of the target failed: libFuzzer keeps the input as a crash.
inline void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// The text of a fixed-size character field ends inside the field.
inline bool Terminated(const char* field, size_t size) {
  return std::char_traits<char>::find(field, size, '\0') != nullptr;
}

}  // namespace fuzzing
