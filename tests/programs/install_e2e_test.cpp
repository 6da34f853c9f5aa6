// `make install` as a packager stages it: the build installed under a DESTDIR, the installed
// vekmon started from a directory of its own reaching the greeting with the installed data,
// and every installed man page rendering without a warning.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/command_output.h"
#include "support/tmux_session.h"

namespace {

using host::testing::ShellQuote;
using host::testing::TmuxSession;
using vek::testing::RunCommand;

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-install-XXXXXX";
    root_ = mkdtemp(pattern);
    const auto install =
        RunCommand("DESTDIR=" + ShellQuote(root_ + "/stage") + " " + ShellQuote(VEK_CMAKE_COMMAND) +
                   " --install " + ShellQuote(VEK_BUILD_DIR) + " --prefix /opt/vek");
    ASSERT_EQ(install.status, 0) << install.output;
    prefix_ = root_ + "/stage/opt/vek";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string root_;
  std::string prefix_;
};

TEST_F(InstallTest, LaysOutProgramsDataAndManPages) {
  for (const char* file :
       {"bin/vekmon", "bin/vekboard", "bin/vekrun", "share/vek/deutsch/deutsch.msg",
        "share/vek/english/english.hlp", "share/vek/vek.cfg", "share/vek/defaults/english/vek.cfg",
        "share/man/man1/vekmon.1", "share/man/man1/vekboard.1", "share/man/man1/vekrun.1",
        "share/doc/vek/LICENSE", "share/bash-completion/completions/vekmon",
        "share/bash-completion/completions/vekboard", "share/bash-completion/completions/vekrun"})
    EXPECT_TRUE(std::filesystem::exists(prefix_ + "/" + file)) << file;
}

TEST_F(InstallTest, InstalledVekmonStartsFromAnotherDirectory) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const std::string work = root_ + "/work";
  std::filesystem::create_directory(work);
  TmuxSession tmux;
  tmux.Start("cd " + ShellQuote(work) + " && LANG=de_DE.UTF-8 " +
                 ShellQuote(prefix_ + "/bin/vekmon") + "; echo EXIT=$?; sleep 60",
             80, 26);
  ASSERT_TRUE(tmux.WaitForText("F10")) << tmux.ScreenText();
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitForText("KMD >")) << tmux.ScreenText();
  EXPECT_NE(tmux.ScreenText().find("4800"), std::string::npos) << tmux.ScreenText();
  tmux.SendKeys("F10");
  EXPECT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.ScreenText();
  // The start directory holds only what the session wrote: no copy of the data.
  EXPECT_FALSE(std::filesystem::exists(work + "/deutsch"));
}

// groff's warnings (-ww) go to standard error; man -l renders the page as a reader sees it,
// from the manual's root so that a page that includes another finds it.
TEST_F(InstallTest, ManPagesRenderWithoutWarnings) {
  const std::string man = prefix_ + "/share/man";
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(man + "/man1")) {
    const std::string page = "man1/" + entry.path().filename().string();
    ++pages;
    const auto warnings = RunCommand("cd " + ShellQuote(man) + " && groff -man -ww -z -Tutf8 " +
                                     ShellQuote(page) + " 2>&1 >/dev/null");
    EXPECT_EQ(warnings.output, "") << page;
    EXPECT_EQ(warnings.status, 0) << page;
    const auto shown = RunCommand("cd " + ShellQuote(man) + " && MANWIDTH=80 man --warnings -l " +
                                  ShellQuote(page) + " 2>&1 >/dev/null");
    EXPECT_EQ(shown.output, "") << page;
    const auto text = RunCommand("cd " + ShellQuote(man) + " && MANWIDTH=80 man -l " +
                                 ShellQuote(page) + " 2>/dev/null | col -b");
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                                "FILES", "ENVIRONMENT", "EXAMPLES", "SEE ALSO"})
      EXPECT_NE(text.output.find("\n" + std::string(section) + "\n"), std::string::npos)
          << page << " lacks " << section;
    EXPECT_NE(text.output.find(VEK_VERSION), std::string::npos) << page;
  }
  EXPECT_GE(pages, 2);
}

// The installed completion as bash runs it for a line typed up to its end: the options, their
// values, and the options after a value given with "=".
TEST_F(InstallTest, ShellCompletionOffersOptionsAndValues) {
  const std::string library = "/usr/share/bash-completion/bash_completion";
  if (!std::filesystem::exists(library)) GTEST_SKIP() << "bash-completion is not installed";
  const struct {
    const char* line;
    const char* function;
    std::vector<std::string> offered;
  } cases[] = {
      {"vekmon --col", "_vek_programs", {"--color="}},
      {"vekmon --color=", "_vek_programs", {"auto", "always", "never"}},
      {"vekmon --color ", "_vek_programs", {"auto", "always", "never"}},
      {"xfer --log-time=r", "_vek_programs", {"relative"}},
      {"vekmon --com1=n", "_vek_programs", {"none"}},
      {"vekmon --list", "_vek_programs", {"--list-ports"}},
      {"vekboard --rf", "_vek_board", {"--rfc2217"}},
      {"vekrun --tr", "_vek_run", {"--transcript"}},
      {"vekrun --com1=b", "_vek_run", {"board"}},
  };
  for (const auto& c : cases) {
    const std::string script =
        "source " + library + "; source " +
        ShellQuote(prefix_ + "/share/bash-completion/completions/vekmon") +
        "; COMP_LINE=\"$1\"; COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<< \"$1\";"
        " [[ $1 == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); " +
        c.function + "; printf '%s\\n' \"${COMPREPLY[@]}\"";
    // compopt complains outside a real completion, on standard error.
    const auto run =
        RunCommand("bash --norc -c " + ShellQuote(script) + " vek " + ShellQuote(c.line), false);
    std::vector<std::string> offered;
    for (size_t at = 0; at < run.output.size();) {
      const size_t end = run.output.find('\n', at);
      offered.push_back(run.output.substr(at, end - at));
      at = end == std::string::npos ? run.output.size() : end + 1;
    }
    EXPECT_EQ(offered, c.offered) << c.line << "\n" << run.output;
  }
}

}  // namespace
