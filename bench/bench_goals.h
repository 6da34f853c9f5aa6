// A benchmark's figures, each printed beside its goal. A figure that misses its goal makes the
// benchmark's exit status non-zero, so `make bench` fails; a figure without a goal is only
// printed.
#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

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
  // A figure against a peer's figure from the same run: at most `ratio` times theirs. A peer's
  // figure below `floor` counts as `floor`, so figures at the floor (0 % idle) compare equal.
  void AtMostTimes(const char* what, double value, const char* unit, const char* peer,
                   double theirs, double ratio, double floor) {
    const double limit = ratio * std::fmax(theirs, floor);
    const bool met = value <= limit;
    std::printf("  %-52s %10.4g %s, %s %.4g: %6.3gx  (goal <= %g x %s)  %s\n", what, value, unit,
                peer, theirs, theirs > 0 ? value / theirs : NAN, ratio, peer,
                met ? "ok" : "MISSED");
    if (!met) ++missed_;
  }
  // A figure against a reference's from the same run: at least `ratio` times theirs.
  void AtLeastTimes(const char* what, double value, const char* unit, const char* reference,
                    double theirs, double ratio) {
    const bool met = value >= ratio * theirs;
    std::printf("  %-52s %10.4g %s, %s %.4g: %6.3gx  (goal >= %g x %s)  %s\n", what, value, unit,
                reference, theirs, theirs > 0 ? value / theirs : NAN, ratio, reference,
                met ? "ok" : "MISSED");
    if (!met) ++missed_;
  }
  // An absolute goal where no peer could be measured, the host's load printed beside it: a
  // figure on a busy machine reads differently.
  void AtMostUnderLoad(const char* what, double value, double goal, const char* unit) {
    std::printf("  (no peer; the host's load is %s)\n", LoadAverage().c_str());
    AtMost(what, value, goal, unit);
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
  static std::string LoadAverage() {
    std::ifstream loadavg("/proc/loadavg");
    std::string one, five;
    loadavg >> one >> five;
    return one + " (1 min), " + five + " (5 min)";
  }
  void Report(const char* what, double value, double goal, const char* unit, const char* op,
              bool met) {
    std::printf("  %-52s %10.4g %s  (goal %s %g)  %s\n", what, value, unit, op, goal,
                met ? "ok" : "MISSED");
    if (!met) ++missed_;
  }
  int missed_ = 0;
};

}  // namespace bench
