// The built vekboard as a child process for the tests; its first line of standard output is
// where to connect (a pty's device, an RFC 2217 address). Stopped with SIGTERM at the end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vek::testing {

class VekboardProcess {
 public:
  // `logPath`: where the board's event log (its standard error) goes; none when empty.
  explicit VekboardProcess(std::vector<std::string> args, const std::string& logPath = "");
  ~VekboardProcess();
  VekboardProcess(const VekboardProcess&) = delete;
  VekboardProcess& operator=(const VekboardProcess&) = delete;

  static bool Built();
  // Empty when the program did not start or said nothing within 15 s.
  const std::string& address() const { return address_; }
  void Signal(int signal) const;
  // SIGTERM; the exit status, -1 when it did not exit by itself.
  int Stop();

 private:
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace vek::testing
