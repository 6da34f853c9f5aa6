// The built vekmon as a lab uses it, in tmux: the prefix keys for terminals that keep F1 and
// F10, the screens without colour, the run log.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/program_paths.h"
#include "support/tmux_session.h"

namespace {

using host::testing::ShellQuote;
using host::testing::TmuxSession;
using vek::testing::BinDir;

class VekmonLabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    if (!std::filesystem::exists(BinDir() + "/vekmon")) GTEST_SKIP() << "vekmon is not built";
    char pattern[] = "/tmp/vekmon-lab-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    tmux_.Tmux("kill-server");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // `environment`: assignments before the command, such as NO_COLOR=1.
  void Start(const std::string& options, const std::string& environment = "", int height = 26) {
    tmux_.Start("cd " + ShellQuote(dir_) + " && LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 " +
                    environment + " " + ShellQuote(BinDir() + "/vekmon") + " " + options +
                    "; echo EXIT=$?; sleep 60",
                80, height);
  }
  std::string Screen() const { return tmux_.ScreenText(); }
  bool WaitForText(const std::string& text) const { return tmux_.WaitForText(text); }
  // One key at a time, as a typist: the monitor drops keys that come within 30 ms.
  void Key(const std::string& name) const {
    tmux_.SendKeys(name);
    std::this_thread::sleep_for(std::chrono::milliseconds(90));
  }
  void Type(const std::string& text) const {
    for (char c : text)
      Key(c == '\r' ? std::string("Enter") : "-l " + ShellQuote(std::string(1, c)));
  }
  // Start screen, key, greeting, and the prompt after the CASIN/CASOUT patch: keys typed while
  // the patch runs would be lost.
  void ReachGreeting() {
    ASSERT_TRUE(WaitForText("F10")) << Screen();
    Key("Enter");
    ASSERT_TRUE(TmuxSession::WaitFor([&] {
      const std::vector<std::string> lines = tmux_.Capture();
      const int row = std::atoi(tmux_.Display("#{cursor_y}").c_str());
      return row < static_cast<int>(lines.size()) && lines[row] == "KMD >" &&
             Screen().find("CASIN/CASOUT") != std::string::npos;
    })) << Screen();
  }

  TmuxSession tmux_;
  std::string dir_;
};

// The start hint names the prefix; Ctrl+P 1 opens the help as F1 does, Ctrl+P 0 quits as F10.
TEST_F(VekmonLabTest, PrefixKeysReachTheFunctionKeys) {
  Start("");
  ASSERT_TRUE(WaitForText("Strg+P, dann 1 ... 0 gibt F1 ... F10")) << Screen();
  ReachGreeting();
  Key("C-p");
  Key("1");
  ASSERT_TRUE(WaitForText("Hilfe")) << Screen();
  Key("Escape");
  ASSERT_TRUE(WaitForText("KMD >")) << Screen();
  Key("C-p");
  Key("0");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
}

// The run log of a short session against the simulated board: what was typed, what the board
// answered, each line with the time of day.
TEST_F(VekmonLabTest, RunLogHasBothDirectionsWithTheirTimes) {
  Start("--log run.log");
  ReachGreeting();
  Type("D 0100\r");
  ASSERT_TRUE(WaitForText("0100  BE 20 01")) << Screen();
  Key("F10");
  ASSERT_TRUE(WaitForText("EXIT=0")) << Screen();
  std::ifstream in(dir_ + "/run.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(== vekmon started \d{4}-\d\d-\d\d .*)")))
      << lines[0];
  const auto has = [&](const std::string& pattern) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return std::regex_match(line, std::regex(R"(\d\d:\d\d:\d\d\.\d{3} )" + pattern));
    });
  };
  EXPECT_TRUE(has(R"(COM1 > .*D 0100)"));
  EXPECT_TRUE(has(R"(COM1 < 0100  BE 20 01 .*)"));
  EXPECT_TRUE(has(R"(COM1 > \\x1b)"));  // F10's ESC, the last byte
}

// A setup file whose name starts with a dash is named ./-x: read, not refused as an option.
TEST_F(VekmonLabTest, SetupFileStartingWithADashIsNamedWithItsDirectory) {
  std::ofstream(dir_ + "/-x.cfg") << std::ifstream(BinDir() + "/../share/vek/vek.cfg").rdbuf();
  Start("./-x.cfg");
  ReachGreeting();
  EXPECT_EQ(Screen().find("setupfile not found"), std::string::npos) << Screen();
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
}

struct NoColorCase {
  const char* environment;
  const char* options;
};

class NoColorTest : public VekmonLabTest, public ::testing::WithParamInterface<NoColorCase> {};

// Without colours the status line and the settings editor's current field are reverse, the
// other fields and the board's text plain, and no cell carries a colour.
TEST_P(NoColorTest, HighlightAndStatusLineStayApart) {
  Start(GetParam().options, GetParam().environment);
  ReachGreeting();
  Key("F5");
  ASSERT_TRUE(WaitForText("COM 1 - 4")) << Screen();
  auto styled = host::testing::ParseStyledLines(tmux_.Capture(true));
  ASSERT_GE(styled.size(), 25u);
  const auto look = [&](int row, int col) {
    const host::testing::StyledCell& cell = styled.at(row).at(col);
    EXPECT_EQ(cell.fg, -1) << row << "," << col;
    EXPECT_EQ(cell.bg, -1) << row << "," << col;
    return std::string(cell.reverse ? "R" : "") + (cell.bold ? "B" : "");
  };
  EXPECT_EQ(look(1, 2), "B") << Screen();  // the heading
  EXPECT_EQ(look(2, 3), "R") << Screen();  // the current field's label
  EXPECT_EQ(look(3, 3), "") << Screen();   // the next field's
  Key("Escape");
  ASSERT_TRUE(WaitForText("KMD >")) << Screen();
  styled = host::testing::ParseStyledLines(tmux_.Capture(true));
  ASSERT_GE(styled.size(), 25u);
  EXPECT_EQ(look(24, 3), "R") << Screen();  // the status line
  EXPECT_EQ(look(0, 3), "") << Screen();    // the board's greeting
}

INSTANTIATE_TEST_SUITE_P(Ways, NoColorTest,
                         ::testing::Values(NoColorCase{"NO_COLOR=1", ""},
                                           NoColorCase{"", "--color=never"}));

}  // namespace
