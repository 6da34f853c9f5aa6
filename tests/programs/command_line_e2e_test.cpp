// The built programs' command lines as a Linux user types them: -h and -V, the project's
// version beside the DOS program's, a --drive that does not exist, and a terminal that cannot
// show the screen.
#include <fcntl.h>
#include <stdlib.h>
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

// VEK_VERSION is joined to its neighbours at compile time, so it must be a string literal. The
// first three programs also report a DOS program version; the last two have none.
const ProgramCase kPrograms[] = {
    {"vekmon", "Usage: vekmon [host options] [setup file]",
     "vekmon (vek) " VEK_VERSION ", DOS program version 3.4\n"},
    {"xfer", "Usage: xfer [host options]", "xfer (vek) " VEK_VERSION ", DOS program version 1.0\n"},
    {"xfer-en", "Usage: xfer-en [host options]",
     "xfer-en (vek) " VEK_VERSION ", DOS program version 1.0\n"},
    {"vekboard", "usage: vekboard [--pty | --device PATH | --rfc2217 PORT] [options]",
     "vekboard (vek) " VEK_VERSION "\n"},
    {"vekrun", "usage: vekrun [options] SCRIPT [SUBMISSION...]", "vekrun (vek) " VEK_VERSION "\n"},
};

std::string Program(const std::string& name) {
  return BinDir() + "/" + name;
}

TEST(CommandLine, ShortAndLongHelpAndVersion) {
  for (const ProgramCase& p : kPrograms) {
    // A program that was not built is passed over, so a partial build still checks the others.
    if (!std::filesystem::exists(Program(p.name))) continue;
    for (const char* option : {"-h", "--help"}) {
      const auto run = RunCommand(ShellQuote(Program(p.name)) + " " + option + " </dev/null");
      EXPECT_EQ(run.status, 0) << p.name << " " << option;
      // Help is searched for one line, so the rest of its text may change freely; the version
      // below is compared whole, newline included.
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
  // The process id keeps the name distinct between test runs going on at once; the directory is
  // never created.
  const std::string missing = "/tmp/vek-no-such-dir-" + std::to_string(getpid());
  // Both spellings, the value as a separate word and joined with "=", must give the same message,
  // which always quotes the drive as D=path.
  for (const std::string& how : {"--drive D=" + missing, "--drive=D=" + missing}) {
    const auto run = RunCommand(ShellQuote(Program("vekmon")) + " " + how + " </dev/null");
    EXPECT_EQ(run.status, 2) << how;
    EXPECT_EQ(run.output, "vekmon: --drive D=" + missing + ": no such directory: " + missing +
                              "\nTry 'vekmon --help'.\n")
        << how;
  }
  // The same refusal has to come when the drive is set by a VEK_DRIVE_ variable. The assignment
  // stands before the command, so it applies to that one run and does not leak into later tests.
  const auto fromEnvironment =
      RunCommand("VEK_DRIVE_E=" + missing + " " + ShellQuote(Program("vekmon")) + " </dev/null");
  EXPECT_EQ(fromEnvironment.status, 2);
  EXPECT_NE(fromEnvironment.output.find("E=" + missing + ": no such directory"), std::string::npos)
      << fromEnvironment.output;
}

// A command line the program cannot run with ends with status 2 and a message naming the
// fault, before any screen starts (standard input is not a terminal here).
TEST(CommandLine, EveryUsageErrorExitsTwo) {
  // Each message is searched for as a part of the output, so an entry may hold the full text or
  // just its telling piece. With "--com1=none -q" a valid option comes first and the bad one is
  // still found; with "a b" the first surplus argument is the one named.
  const struct {
    const char* program;
    const char* args;
    const char* message;
  } cases[] = {
      {"vekmon", "-x.cfg", "vekmon: -x.cfg: unknown option\nTry 'vekmon --help'.\n"},
      {"vekmon", "--com1=none -q", "vekmon: -q: unknown option\nTry 'vekmon --help'.\n"},
      {"vekmon", "--board-drop-every=x", "Try 'vekmon --help'."},
      {"xfer", "--board-no-such-fault", "Try 'xfer --help'."},
      {"xfer", "extra", "xfer: unexpected argument \"extra\"\nTry 'xfer --help'.\n"},
      {"xfer-en", "--com1=none a b", "xfer-en: unexpected argument \"a\"\nTry 'xfer-en --help'.\n"},
      {"vekboard", "--pty --rfc2217 0", "--pty and --rfc2217 exclude each other"},
      {"vekboard", "--rfc2217=0 --device=/dev/null", "--rfc2217 and --device exclude each other"},
      {"vekboard", "--no-such-option", "unknown option --no-such-option"},
  };
  for (const auto& c : cases) {
    if (!std::filesystem::exists(Program(c.program))) continue;
    // The arguments go in unquoted so that the shell splits them: "--pty --rfc2217 0" arrives as
    // three words. Quoting them would pass a single unknown option.
    const auto run =
        RunCommand("cd /tmp && " + ShellQuote(Program(c.program)) + " " + c.args + " </dev/null");
    EXPECT_EQ(run.status, 2) << c.program << " " << c.args << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.program << " " << c.args << "\n"
                                                             << run.output;
  }
}

// --list-ports names a pseudo terminal given as a COM port with its state, and exits 0 before
// any screen starts.
TEST(CommandLine, ListPortsShowsANamedDeviceAndItsState) {
  if (!std::filesystem::exists(Program("xfer"))) GTEST_SKIP() << "xfer is not built";
  // O_NOCTTY keeps the pseudo terminal from becoming the test's controlling terminal, and
  // O_CLOEXEC keeps the programs started below from inheriting the master side.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  // The slave side can be opened only after grantpt and unlockpt, so both come before its name is
  // handed to a program.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  for (const char* program : {"vekmon", "xfer"}) {
    const auto run =
        RunCommand(ShellQuote(Program(program)) + " --com2=" + slave + " --list-ports </dev/null");
    EXPECT_EQ(run.status, 0) << program;
    EXPECT_NE(run.output.find(slave + ": free\n"), std::string::npos) << program << "\n"
                                                                      << run.output;
  }
  // The master stays open until both programs have run, since closing it hangs up the slave they
  // are asked to list.
  close(master);
}

// The refusal comes before the screen starts: the terminal stays on its normal screen and
// the message is the last thing on it.
TEST(CommandLine, TerminalThatCannotPlaceTheCursorIsRefused) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  if (!std::filesystem::exists(Program("vekmon"))) GTEST_SKIP() << "vekmon is not built";
  // Two separate refusals: "dumb" is a known type that lacks cursor movement, while the other name
  // has no terminal description at all.
  const struct {
    std::string term;
    std::string message;
  } cases[] = {
      {"dumb", "vekmon: the terminal \"dumb\" cannot move the cursor: run the program in a"},
      {"vek-no-such-terminal", "vekmon: unknown terminal type \"vek-no-such-terminal\": run"},
  };
  for (const auto& c : cases) {
    TmuxSession tmux;
    // TERM is set inside the pane, for the program alone, because tmux gives its panes a TERM of
    // its own. The echo puts the exit status on the screen, where the test can read it, and the
    // sleep keeps the pane open for the capture. At 100 columns the expected texts fit on one
    // line, so wrapping does not split them.
    tmux.Start("cd /tmp && TERM=" + c.term + " " + ShellQuote(Program("vekmon")) +
                   "; echo EXIT=$?; sleep 60",
               100, 24);
    ASSERT_TRUE(tmux.WaitForText("EXIT=")) << c.term << "\n" << tmux.ScreenText();
    const std::string screen = tmux.ScreenText();
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.term << "\n" << screen;
    // Status 1 sets an unusable terminal apart from a usage error, which ends with 2.
    EXPECT_NE(screen.find("EXIT=1"), std::string::npos) << c.term << "\n" << screen;
    // tmux reports 1 here while a program holds the alternate screen.
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "0") << c.term;
  }
}

}  // namespace
