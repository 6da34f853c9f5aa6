// Both xfer editions on a real terminal in tmux: the mouse reporting they switch on by
// resetting the mouse driver, and the main screen on an 80x24 terminal with its button bar in
// view.
#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Editions, XferTerminalTest, ::testing::Values("xfer", "xfer-en"),
                         [](const auto& info) {
                           return std::string(info.param) == "xfer" ? "German" : "English";
                         });

}  // namespace
