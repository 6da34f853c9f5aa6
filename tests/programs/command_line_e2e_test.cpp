// The built programs' command lines as a Linux user types them: -h and -V, the project's
// version beside the DOS program's, a --drive that does not exist, and a terminal that cannot
// show the screen.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/command_output.h"
#include "support/program_paths.h"
#include "support/tmux_session.h"

namespace {

using host::testing::ShellQuote;
using host::testing::TmuxSession;
using vek::testing::BinDir;
using vek::testing::RunCommand;

struct ProgramCase {
  const char* name;
  const char* helpText;     // a line of its --help
  const char* versionText;  // its --version, whole
};

const ProgramCase kPrograms[] = {
    {"vekmon", "Usage: vekmon [host options] [setup file]",
     "vekmon (vek) " VEK_VERSION ", DOS program version 3.4\n"},
    {"xfer", "Usage: xfer [host options]", "xfer (vek) " VEK_VERSION ", DOS program version 1.0\n"},
    {"xfer-en", "Usage: xfer-en [host options]",
     "xfer-en (vek) " VEK_VERSION ", DOS program version 1.0\n"},
    {"vekboard", "usage: vekboard [--pty | --device PATH | --rfc2217 PORT] [options]",
     "vekboard (vek) " VEK_VERSION "\n"},
};

std::string Program(const std::string& name) {
  return BinDir() + "/" + name;
}

TEST(CommandLine, ShortAndLongHelpAndVersion) {
  for (const ProgramCase& p : kPrograms) {
    if (!std::filesystem::exists(Program(p.name))) continue;
    for (const char* option : {"-h", "--help"}) {
      const auto run = RunCommand(ShellQuote(Program(p.name)) + " " + option + " </dev/null");
      EXPECT_EQ(run.status, 0) << p.name << " " << option;
      EXPECT_NE(run.output.find(p.helpText), std::string::npos) << p.name << " " << option << "\n"
                                                                << run.output;
    }
    for (const char* option : {"-V", "--version"}) {
      const auto run = RunCommand(ShellQuote(Program(p.name)) + " " + option + " </dev/null");
      EXPECT_EQ(run.status, 0) << p.name << " " << option;
      EXPECT_EQ(run.output, p.versionText) << p.name << " " << option;
    }
  }
}

TEST(CommandLine, DriveWhoseDirectoryIsMissingIsRefusedByName) {
  if (!std::filesystem::exists(Program("vekmon"))) GTEST_SKIP() << "vekmon is not built";
  const std::string missing = "/tmp/vek-no-such-dir-" + std::to_string(getpid());
  for (const std::string& how : {"--drive D=" + missing, "--drive=D=" + missing}) {
    const auto run = RunCommand(ShellQuote(Program("vekmon")) + " " + how + " </dev/null");
    EXPECT_EQ(run.status, 1) << how;
    EXPECT_EQ(run.output, "vekmon: --drive D=" + missing + ": no such directory: " + missing + "\n")
        << how;
  }
  const auto fromEnvironment =
      RunCommand("VEK_DRIVE_E=" + missing + " " + ShellQuote(Program("vekmon")) + " </dev/null");
  EXPECT_EQ(fromEnvironment.status, 1);
  EXPECT_NE(fromEnvironment.output.find("E=" + missing + ": no such directory"), std::string::npos)
      << fromEnvironment.output;
}

// The refusal comes before the screen starts: the terminal stays on its normal screen and
// the message is the last thing on it.
TEST(CommandLine, TerminalThatCannotPlaceTheCursorIsRefused) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  if (!std::filesystem::exists(Program("vekmon"))) GTEST_SKIP() << "vekmon is not built";
  const struct {
    std::string term;
    std::string message;
  } cases[] = {
      {"dumb", "vekmon: the terminal \"dumb\" cannot move the cursor: run the program in a"},
      {"vek-no-such-terminal", "vekmon: unknown terminal type \"vek-no-such-terminal\": run"},
  };
  for (const auto& c : cases) {
    TmuxSession tmux;
    tmux.Start("cd /tmp && TERM=" + c.term + " " + ShellQuote(Program("vekmon")) +
                   "; echo EXIT=$?; sleep 60",
               100, 24);
    ASSERT_TRUE(tmux.WaitForText("EXIT=")) << c.term << "\n" << tmux.ScreenText();
    const std::string screen = tmux.ScreenText();
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.term << "\n" << screen;
    EXPECT_NE(screen.find("EXIT=1"), std::string::npos) << c.term << "\n" << screen;
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "0") << c.term;
  }
}

}  // namespace
