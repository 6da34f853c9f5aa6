// The command interpreter on the real terminal: a program wired as every program is runs a
// command line through DOS; the command runs in the host directory of the current DOS
// directory with the terminal handed to it, and the program's screen is back afterwards.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/tmux_session.h"

namespace {

using host::testing::ShellQuote;
using host::testing::TmuxSession;

class DosShellE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no end-to-end test";
    char pattern[] = "/tmp/vek-shell-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directory(dir_ + "/Work");
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // Starts the demo in DIR/Work with C: mapped to DIR, so that C:\WORK is current.
  void Start(const std::string& command) {
    tmux_.Start("cd " + ShellQuote(dir_ + "/Work") + " && " + ShellQuote(VEK_DOS_SHELL_DEMO) +
                    " --drive C=" + ShellQuote(dir_) + " " + ShellQuote(command) +
                    "; echo EXIT=$?; sleep 60",
                80, 25);
  }
  std::string Screen() const { return tmux_.ScreenText(); }
  bool WaitForText(const std::string& text, double seconds = 15) const {
    return tmux_.WaitForText(text, seconds);
  }

  std::string dir_;
  TmuxSession tmux_;
};

TEST_F(DosShellE2eTest, CommandRunsOnTheRealTerminalInTheCurrentDirectory) {
  Start("echo child in $(pwd); read line; exit 3");
  ASSERT_TRUE(WaitForText("DOS shell demo in \\WORK")) << Screen();
  tmux_.SendKeys("r");
  ASSERT_TRUE(WaitForText("child in " + dir_ + "/Work")) << Screen();
  EXPECT_EQ(tmux_.Display("#{alternate_on}"), "0");
  tmux_.SendKeys("Enter");
  // The program's line follows the child's output on the normal screen until its next key.
  ASSERT_TRUE(WaitForText("back, status 3")) << Screen();
  EXPECT_EQ(tmux_.Display("#{alternate_on}"), "0");
  EXPECT_NE(Screen().find("child in " + dir_ + "/Work"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("DOS shell demo in \\WORK"), std::string::npos) << Screen();
  tmux_.SendKeys("x");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return tmux_.Display("#{alternate_on}") == "1"; }));
  EXPECT_NE(Screen().find("DOS shell demo in \\WORK"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("child in "), std::string::npos) << Screen();
  tmux_.SendKeys("q");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
}

TEST_F(DosShellE2eTest, UnknownCommandReturnsAfterTheShellsMessageWasSeen) {
  Start("no-such-command-here");
  ASSERT_TRUE(WaitForText("DOS shell demo")) << Screen();
  tmux_.SendKeys("r");
  ASSERT_TRUE(WaitForText("not found")) << Screen();
  tmux_.SendKeys("Enter");
  ASSERT_TRUE(WaitForText("back, status")) << Screen();
  tmux_.SendKeys("x");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return tmux_.Display("#{alternate_on}") == "1"; }));
}

}  // namespace
