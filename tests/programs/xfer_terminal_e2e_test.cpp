// Both xfer editions on a real terminal in tmux: the mouse reporting they switch on by
// resetting the mouse driver, the main screen on an 80x24 terminal with its button bar in
// view, and clicks in the file manager on rows moved up by a hidden row.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_paths.h"
#include "support/tmux_session.h"

namespace {

using host::testing::ShellQuote;
using host::testing::TmuxSession;
using vek::testing::BinDir;

class XferTerminalTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    program_ = BinDir() + "/" + GetParam();
    if (!std::filesystem::exists(program_)) GTEST_SKIP() << GetParam() << " is not built";
  }
  // Up to the main screen: the port question answered with 1 (COM1).
  void StartOnMainScreen(int height) {
    tmux_.Start("cd /tmp && " + ShellQuote(program_) + "; echo EXIT=$?; sleep 60", 80, height);
    ASSERT_TRUE(tmux_.WaitForText("COM2")) << tmux_.ScreenText();
    tmux_.SendKeys("1");
    ASSERT_TRUE(tmux_.WaitForText("QUIT")) << tmux_.ScreenText();
  }
  std::string Row(size_t row) const {
    const std::vector<std::string> lines = tmux_.Capture();
    return row < lines.size() ? lines[row] : std::string();
  }
  void Quit() {
    tmux_.SendKeys("q");
    EXPECT_TRUE(tmux_.WaitForText("EXIT=1")) << tmux_.ScreenText();
    EXPECT_EQ(tmux_.Display("#{mouse_any_flag}"), "0");
  }

  // A click whose press and release come in one read, on the terminal cell (0-based).
  void Click(size_t col, size_t line) const {
    char report[64];
    std::snprintf(report, sizeof report, "\x1b[<0;%zu;%zuM\x1b[<0;%zu;%zum", col + 1, line + 1,
                  col + 1, line + 1);
    std::string hex;
    for (const char* c = report; *c; ++c) {
      char byte[4];
      std::snprintf(byte, sizeof byte, " %02x", static_cast<unsigned char>(*c));
      hex += byte;
    }
    tmux_.SendKeys("-H" + hex);
  }
  // The terminal line and column where `text` is drawn; false when it is not on the screen.
  bool Find(const std::string& text, size_t& line, size_t& col) const {
    const std::vector<std::string> lines = tmux_.Capture();
    for (line = 0; line < lines.size(); ++line) {
      const size_t at = lines[line].find(text);
      if (at == std::string::npos) continue;
      col = 0;  // count characters, not the UTF-8 bytes of the frame before it
      for (size_t i = 0; i < at; ++i)
        col += (static_cast<unsigned char>(lines[line][i]) & 0xC0) != 0x80;
      return true;
    }
    return false;
  }

  std::string program_;
  TmuxSession tmux_;
};

TEST_P(XferTerminalTest, ResettingTheMouseDriverSwitchesTheTerminalsMouseOn) {
  StartOnMainScreen(25);
  EXPECT_EQ(tmux_.Display("#{mouse_any_flag} #{mouse_sgr_flag}"), "1 1");
  Quit();
}

// xfer's row 25 is blank: it is the one left out, and the button bar stays the last row.
TEST_P(XferTerminalTest, MainScreenOnAnEightyByTwentyFourTerminal) {
  StartOnMainScreen(24);
  EXPECT_EQ(tmux_.Capture().size(), 24u);
  EXPECT_NE(Row(23).find("QUIT"), std::string::npos) << tmux_.ScreenText();
  EXPECT_NE(Row(23).find("HEX"), std::string::npos) << tmux_.ScreenText();
  EXPECT_NE(Row(0).find("VEK-CPU 8088"), std::string::npos) << tmux_.ScreenText();
  // Each edition speaks its own language there too.
  const std::string title =
      std::string(GetParam()) == "xfer"
          ? "Zeile 25 von 25 ausgeblendet: das Terminal auf 80x25 vergrößern, um alles zu sehen"
          : "row 25 of 25 hidden: enlarge the terminal to 80x25 to see all";
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return tmux_.Display("#{pane_title}") == title; }))
      << tmux_.Display("#{pane_title}");
  Quit();
}

// The file manager open when the terminal shrinks to 80x24: its blank top row is left out and
// every row below shows one line higher. A click lands on the row drawn under it: on LV03 it
// makes LV03 current (Enter then enters it), on CANCEL it closes the file manager.
TEST_P(XferTerminalTest, FileManagerClicksOnAnEightyByTwentyFourTerminal) {
  const std::string dir = std::filesystem::temp_directory_path() /
                          ("xfer-clicks-" + std::to_string(getpid()) + "-" + GetParam());
  std::filesystem::remove_all(dir);
  for (const char* sub : {"LV01", "LV02", "LV03"})
    std::filesystem::create_directories(dir + "/" + sub);
  tmux_.Start("cd " + ShellQuote(dir) + " && " + ShellQuote(program_) + "; echo EXIT=$?; sleep 60",
              80, 25);
  ASSERT_TRUE(tmux_.WaitForText("COM2")) << tmux_.ScreenText();
  tmux_.SendKeys("1");
  ASSERT_TRUE(tmux_.WaitForText("QUIT")) << tmux_.ScreenText();
  tmux_.SendKeys("d");
  ASSERT_TRUE(tmux_.WaitForText("<LV03")) << tmux_.ScreenText();
  tmux_.Resize(80, 24);
  const std::string hidden =
      std::string(GetParam()) == "xfer" ? "Zeile 1 von 25 ausgeblendet" : "row 1 of 25 hidden";
  ASSERT_TRUE(TmuxSession::WaitFor([&] {
    return tmux_.Display("#{pane_title}").starts_with(hidden);
  })) << tmux_.Display("#{pane_title}");
  size_t line = 0, col = 0;
  ASSERT_TRUE(Find("<LV03", line, col)) << tmux_.ScreenText();
  Click(col + 1, line);
  usleep(300'000);
  tmux_.SendKeys("Enter");
  EXPECT_TRUE(tmux_.WaitForText("C:\\LV03\\*.*")) << tmux_.ScreenText();
  ASSERT_TRUE(Find("CANCEL", line, col)) << tmux_.ScreenText();
  Click(col + 1, line);
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return !Find("CANCEL", line, col); }))
      << tmux_.ScreenText();
  EXPECT_TRUE(tmux_.WaitForText("EDIT")) << tmux_.ScreenText();
  Quit();
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Editions, XferTerminalTest, ::testing::Values("xfer", "xfer-en"),
                         [](const auto& info) {
                           return std::string(info.param) == "xfer" ? "German" : "English";
                         });

}  // namespace
