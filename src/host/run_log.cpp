/*
 * Writes a text log with an optional time before each line. Open() opens the file and the
 * constructor reads both clocks once; Stamp() measures each line from those two readings, so wall
 * times advance with the `when` passed in and not with a new reading of the wall clock. `when`
 * must therefore come from the same clock as Now().
 */
#include "host/run_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace host {

namespace {

// Local time as "2026-12-25 14:03:07.250", or without the date.
std::string WallText(pc::Nanos epochNanos, bool withDate) {
  const std::time_t seconds = static_cast<std::time_t>(epochNanos / pc::kSecond);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  std::strftime(text, sizeof text, withDate ? "%Y-%m-%d %H:%M:%S" : "%H:%M:%S", &local);
  char millis[8];
  // The remainder drops the whole seconds before the division: 7.250 s leaves 250. The fraction is
  // cut, not rounded, so it cannot reach 1000.
  std::snprintf(millis, sizeof millis, ".%03d",
                static_cast<int>(epochNanos % pc::kSecond / pc::kMillisecond));
  return std::string(text) + millis;
}

}  // namespace

bool ParseLogTime(std::string_view text, LogTime& time) {
  if (text == "none") {
    time = LogTime::None;
  } else if (text == "wall") {
    time = LogTime::Wall;
  } else if (text == "relative") {
    time = LogTime::Relative;
  } else {
    return false;
  }
  return true;
}

RunLog::RunLog(FILE* file, LogTime time, Clocks clocks)
    : file_(file), time_(time), clocks_(std::move(clocks)) {
  start_ = clocks_.machine();
  wallStart_ = clocks_.wall();
}

std::unique_ptr<RunLog> RunLog::Open(const std::string& path, LogTime time, Clocks clocks,
                                     const std::string& program, std::string& error) {
  // Append mode keeps the earlier runs in the file; 'e' closes the descriptor on exec, so a child
  // program does not inherit it.
  FILE* file = std::fopen(path.c_str(), "ae");
  if (file == nullptr) {
    error = "--log " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<RunLog> log(new RunLog(file, time, std::move(clocks)));
  std::fprintf(file, "== %s started %s\n", program.c_str(),
               WallText(log->wallStart_, true).c_str());
  std::fflush(file);
  return log;
}

RunLog::~RunLog() {
  std::fclose(file_);
}

std::string RunLog::Stamp(pc::Nanos when) const {
  const pc::Nanos since = when - start_;
  switch (time_) {
    case LogTime::Wall:
      return WallText(wallStart_ + since, false) + " ";
    case LogTime::Relative: {
      char text[32];
      std::snprintf(text, sizeof text, "%10.3f ", static_cast<double>(since) / pc::kSecond);
      return text;
    }
    case LogTime::None:
      break;
  }
  return {};
}

void RunLog::WriteLine(pc::Nanos when, std::string_view port, char mark, std::string_view text) {
  const std::string line = Stamp(when) + std::string(port) + " " + mark + " " + std::string(text);
  // Passing the line through "%s" prints a percent sign in the text as it is.
  std::fprintf(file_, "%s\n", line.c_str());
  std::fflush(file_);
}

}  // namespace host
