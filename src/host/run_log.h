// The run log (--log FILE, VEK_LOG): every byte the board sent and every byte that went to the
// board, one line of the file per line of each, with the time the line ended. Written
// and flushed line by line, so a teacher can follow a student's session as it runs or read it
// after a crash. The session opens one and puts a logged link in front of every COM port.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pc/core/time.h"

namespace host {

enum class LogTime { None, Wall, Relative };

class RunLog {
 public:
  struct Clocks {
    std::function<pc::Nanos()> machine;  // the machine's clock, for relative times
    std::function<pc::Nanos()> wall;     // nanoseconds since the epoch, for wall times
  };
  // Appends to `path`, beginning with a line that names the program and the date. Null, with
  // `error` set, when the file cannot be opened.
  static std::unique_ptr<RunLog> Open(const std::string& path, LogTime time, Clocks clocks,
                                      const std::string& program, std::string& error);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // "COM1 < KMD >": `mark` '<' for what the board sent, '>' for what went to it.
  void WriteLine(pc::Nanos when, std::string_view port, char mark, std::string_view text);
  pc::Nanos Now() const { return clocks_.machine(); }

 private:
  RunLog(FILE* file, LogTime time, Clocks clocks);
  std::string Stamp(pc::Nanos when) const;

  FILE* file_;
  LogTime time_;
  Clocks clocks_;
  pc::Nanos start_ = 0;      // the machine's time at Open
  pc::Nanos wallStart_ = 0;  // the wall time at Open
};

// "none", "wall" or "relative".
bool ParseLogTime(std::string_view text, LogTime& time);

}  // namespace host
