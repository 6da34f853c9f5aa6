// A benchmark's figures, each printed beside its goal. A figure that misses its goal makes the
// benchmark's exit status non-zero, so `make bench` fails; a figure without a goal is only
// printed.
#pragma once

#include <cstdio>

namespace bench {

class Goals {
 public:
  // A figure that must not exceed `goal`.
  void AtMost(const char* what, double value, double goal, const char* unit) {
    Report(what, value, goal, unit, "<=", value <= goal);
  }
  // A figure that must reach `goal`.
  void AtLeast(const char* what, double value, double goal, const char* unit) {
    Report(what, value, goal, unit, ">=", value >= goal);
  }
  void Info(const char* what, double value, const char* unit) {
    std::printf("  %-52s %10.4g %s\n", what, value, unit);
  }
  // A figure that could not be measured counts as missed.
  void Failed(const char* what) {
    std::printf("  %-52s not measured: MISSED\n", what);
    ++missed_;
  }
  int missed() const { return missed_; }
  int Status() const { return missed_ == 0 ? 0 : 1; }

 private:
  void Report(const char* what, double value, double goal, const char* unit, const char* op,
              bool met) {
    std::printf("  %-52s %10.4g %s  (goal %s %g)  %s\n", what, value, unit, op, goal,
                met ? "ok" : "MISSED");
    if (!met) ++missed_;
  }
  int missed_ = 0;
};

}  // namespace bench
