/*
 * Checks the number DirWatch::Changes gives for a directory: it must differ once names in the
 * directory have changed and stay the same when only a file's contents have. Zero means there is
 * no watch to rely on. The tests take a number, change a real temporary directory and ask again,
 * with one DirWatch kept through each test. The function passed along decides whether a path may
 * be watched.
 */
#include "host/dir_watch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/temp_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

bool Always(const std::string&) {
  return true;
}
bool Never(const std::string&) {
  return false;
}

class DirWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = temp_.path();
    dir_ = temp_.At("watched");
    temp_.Write("watched/A.TXT", "a");
  }

  // Declared before watch_, so the directory is removed only after the watch on it is gone.
  vek::testing::TempDir temp_;
  std::string base_, dir_;
  DirWatch watch_;
};

TEST_F(DirWatchTest, EveryChangeOfTheNamesMovesTheNumberAndAFilesContentsDoNot) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir, const std::string& base)> change;
    bool moves;
  };
  // The order matters, since rows build on what earlier ones left: A.TXT becomes C.TXT, leaves the
  // directory and comes back as A.TXT, which the last row then writes to without making a new
  // name.
  const Case cases[] = {
      {"a file made", [](auto& d, auto&) { std::ofstream(d + "/B.TXT") << "b"; }, true},
      {"a file removed", [](auto& d, auto&) { fs::remove(d + "/B.TXT"); }, true},
      {"a file renamed", [](auto& d, auto&) { fs::rename(d + "/A.TXT", d + "/C.TXT"); }, true},
      {"a file moved out", [](auto& d, auto& b) { fs::rename(d + "/C.TXT", b + "/C.TXT"); }, true},
      {"a file moved in", [](auto& d, auto& b) { fs::rename(b + "/C.TXT", d + "/A.TXT"); }, true},
      {"a subdirectory made", [](auto& d, auto&) { fs::create_directory(d + "/SUB"); }, true},
      {"the directory's permissions", [](auto& d, auto&) { chmod(d.c_str(), 0700); }, true},
      {"a file written", [](auto& d, auto&) { std::ofstream(d + "/A.TXT") << "more"; }, false},
  };
  for (const Case& c : cases) {
    // Asked again for each row, so that only this row's change lies between the two numbers.
    const uint64_t before = watch_.Changes(dir_, Always);
    ASSERT_NE(before, 0u);
    c.change(dir_, base_);
    EXPECT_EQ(watch_.Changes(dir_, Always) != before, c.moves) << c.what;
  }
}

// A directory made where a watched one was is another directory: its changes count too.
TEST_F(DirWatchTest, ADirectoryMadeAgainUnderTheNameOfAMovedOrRemovedOneIsWatchedAnew) {
  for (const bool moved : {true, false}) {
    const uint64_t first = watch_.Changes(dir_, Always);
    if (moved)
      fs::rename(dir_, base_ + "/elsewhere");
    else
      fs::remove_all(dir_);
    fs::create_directory(dir_);
    // This call also has to set a watch on the new directory; without one the file made next would
    // go unnoticed.
    const uint64_t second = watch_.Changes(dir_, Always);
    EXPECT_NE(second, first);
    std::ofstream(dir_ + "/NEW.TXT") << "n";
    EXPECT_NE(watch_.Changes(dir_, Always), second) << (moved ? "moved" : "removed");
    // Frees the name "elsewhere"; after the removed case there is nothing there, which remove_all
    // accepts.
    fs::remove_all(base_ + "/elsewhere");
  }
}

// Past the directories it keeps watching it lets all go together: every number then moves,
// so no listing is trusted on a watch that is gone.
TEST_F(DirWatchTest, AWatchLetGoForOthersCountsAsAChange) {
  const uint64_t first = watch_.Changes(dir_, Always);
  for (int i = 0; i < 200; ++i) {
    const std::string other = base_ + "/d" + std::to_string(i);
    fs::create_directory(other);
    ASSERT_NE(watch_.Changes(other, Always), 0u);
  }
  // The call that reports the lost watch must also set a new one, or the file made next would not
  // move the number.
  const uint64_t again = watch_.Changes(dir_, Always);
  EXPECT_NE(again, first);
  std::ofstream(dir_ + "/B.TXT") << "b";
  EXPECT_NE(watch_.Changes(dir_, Always), again);
}

TEST_F(DirWatchTest, WhatMayNotBeWatchedOrIsNotThereCountsNothing) {
  // The directory exists, so this zero comes from the refusal alone.
  EXPECT_EQ(watch_.Changes(dir_, Never), 0u);
  EXPECT_EQ(watch_.Changes(base_ + "/missing", Always), 0u);
  EXPECT_EQ(watch_.Changes(dir_ + "/A.TXT", Always), 0u) << "a file";
}

}  // namespace
}  // namespace host
