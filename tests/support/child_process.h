// A helper program the end-to-end tests run beside the one under test (socat, ser2net): started
// with its arguments, its output into a log file, ended with SIGTERM when the test is done.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vek::testing {

class ChildProcess {
 public:
  // `args` starts with the program, found on PATH; standard output and error go to `logFile`.
  ChildProcess(std::vector<std::string> args, const std::string& logFile);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The program is on PATH (or is a path that exists).
  static bool Available(const std::string& program);
  bool running() const { return pid_ > 0; }
  // SIGTERM and wait; nothing when it is not running.
  void Stop();

 private:
  pid_t pid_ = -1;
};

// True once something accepts a TCP connection on 127.0.0.1:port, polling for `seconds`.
bool WaitForListener(int port, double seconds = 15);
// A TCP port on 127.0.0.1 that nothing listens on at the moment.
int FreeLoopbackPort();

}  // namespace vek::testing
