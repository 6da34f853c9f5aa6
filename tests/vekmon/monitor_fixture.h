// A monitor on a virtual-clock machine for tests: drive C: is a fresh temporary directory
// (with the language files when a test asks for them), the console, and the Monitor record.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "console/console.h"
#include "support/failing_file_io.h"
#include "support/test_machine.h"
#include "vekmon/core/monitor.h"

namespace vekmon {

class MonitorFixture {
 public:
  MonitorFixture() {
    m.setup = MonitorSetup{};
    std::snprintf(m.start.StartDirectory, kPathSize, "C:\\");
  }
  ~MonitorFixture() { std::filesystem::remove_all(dir_); }

  const std::string& dir() const { return dir_; }
  // The installed data (language folders, default vek.cfg) beneath C:, as the program has it.
  void UseDataOverlay(const std::string& hostDir) { tm.pc().drives().SetOverlay(hostDir); }
  std::string HostPath(const std::string& name) const { return dir_ + "/" + name; }
  void WriteHostFile(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(HostPath(name)).parent_path());
    std::ofstream(HostPath(name), std::ios::binary) << bytes;
  }
  std::string ReadHostFile(const std::string& name) const {
    std::ifstream in(HostPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A message file at C:\deutsch\deutsch.msg with these CR LF lines, and its path set.
  void UseMessages(const std::string& lines) {
    WriteHostFile("deutsch/deutsch.msg", lines);
    std::snprintf(m.start.messagePath, kPathSize, "C:\\deutsch\\deutsch.msg");
  }

  // The drives' file system: the real one until a test makes its writes or closes fail.
  pc::FailingFileIo io;

 private:
  static std::string MakeDir() {
    char pattern[] = "/tmp/vekmon-test-XXXXXX";
    return mkdtemp(pattern);
  }
  std::string dir_ = MakeDir();

 public:
  pc::TestMachine tm{session::PcOptions{.startIn = dir_, .fileIo = &io}};
  console::Console con{tm.machine()};
  Monitor m{tm.machine(), con};
};

}  // namespace vekmon
