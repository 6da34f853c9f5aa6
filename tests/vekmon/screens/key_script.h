// Drives a modal monitor screen with a script of keys on the virtual clock and keeps the screen
// as it stood just before each key arrived. Used by the screen tests of the monitor.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/bios/key_words.h"
#include "vekmon/monitor_fixture.h"

namespace vekmon {

// The 80x25 cells: characters and attributes, one string per row.
struct Shot {
  std::vector<std::string> text = std::vector<std::string>(25);
  std::vector<std::string> attr = std::vector<std::string>(25);

  // The text of `row` (1-based) from `column` (1-based) on, `length` characters.
  std::string At(int column, int row, size_t length) const {
    const std::string& line = text[row - 1];
    return column - 1 < static_cast<int>(line.size()) ? line.substr(column - 1, length) : "";
  }
  uint8_t Attr(int column, int row) const {
    const std::string& line = attr[row - 1];
    return column - 1 < static_cast<int>(line.size()) ? static_cast<uint8_t>(line[column - 1]) : 0;
  }
  bool Has(const std::string& needle) const {
    for (const std::string& line : text) {
      if (line.find(needle) != std::string::npos) return true;
    }
    return false;
  }
  std::string Dump() const {
    std::string all;
    for (const std::string& line : text)
      all += line + "|\n";
    return all;
  }
  // The 1-based row whose text starts with `prefix` at `column`, or 0.
  int RowWith(int column, const std::string& prefix) const {
    for (int row = 1; row <= 25; ++row) {
      if (At(column, row, prefix.size()) == prefix) return row;
    }
    return 0;
  }
};

inline Shot TakeShot(pc::TestMachine& tm) {
  Shot shot;
  for (int row = 0; row < 25; ++row) {
    shot.text[row] = tm.Row(row);
    std::string attributes;
    for (int col = 0; col < 80; ++col)
      attributes += static_cast<char>(tm.Attr(row, col));
    shot.attr[row] = attributes;
  }
  return shot;
}

// The key words for a text typed on the US layout.
inline std::vector<uint16_t> Typed(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char c : text)
    keys.push_back(pc::keys::ForChar(static_cast<uint8_t>(c)));
  return keys;
}

inline std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs `program` while `keys` arrive 50 ms apart. shots[i] is the screen just before key i
// arrived; the one after the last is the screen when the program had returned. The program
// must still be running when its last key arrives: a screen that closes early fails.
inline std::vector<Shot> RunWithKeys(MonitorFixture& f, const std::function<void()>& program,
                                     const std::vector<uint16_t>& keys) {
  constexpr pc::Nanos kGap = 50 * pc::kMillisecond;
  std::vector<Shot> shots(keys.size() + 1);
  std::vector<pc::EventId> events;
  const pc::Nanos start = f.tm.Now();
  for (size_t i = 0; i < keys.size(); ++i) {
    const pc::Nanos at = start + static_cast<pc::Nanos>(i + 1) * kGap - 1;
    events.push_back(
        f.tm->scheduler().Schedule(at, [&shots, &f, i] { shots[i] = TakeShot(f.tm); }));
  }
  f.tm.TypeKeys(keys, kGap, kGap);
  f.tm.RunProgram(program, static_cast<pc::Nanos>(keys.size() + 2) * kGap);
  for (pc::EventId event : events)
    f.tm->scheduler().Cancel(event);
  EXPECT_GE(f.tm.Now(), start + static_cast<pc::Nanos>(keys.size()) * kGap)
      << "the screen closed before its last key";
  shots.back() = TakeShot(f.tm);
  return shots;
}

}  // namespace vekmon
