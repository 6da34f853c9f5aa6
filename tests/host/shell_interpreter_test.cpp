// The command interpreter's host side, without a terminal: commands run through /bin/sh in
// the directory given, "edit" finds the user's editor, the terminal handover wraps the run.
#include "host/shell_interpreter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace host {
namespace {

class Shell : public ::testing::Test {
 protected:
  Shell() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vekshell.XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  ~Shell() override { std::filesystem::remove_all(dir_); }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  ShellInterpreter::EnvironmentLookup Env() {
    return [this](const char* name) -> const char* {
      auto found = env_.find(name);
      return found == env_.end() ? nullptr : found->second.c_str();
    };
  }
  std::string dir_;
  std::map<std::string, std::string> env_;
};

TEST_F(Shell, RunsTheLineInTheDirectoryAndReturnsTheExitStatus) {
  ShellInterpreter shell;
  EXPECT_EQ(shell.Run("pwd > where.txt; exit 3", dir_), 3);
  EXPECT_EQ(Read("where.txt"), std::filesystem::canonical(dir_).string() + "\n");
  EXPECT_EQ(shell.Run("no-such-command-here 2>/dev/null", dir_), 127);
  EXPECT_EQ(shell.Run("true", dir_ + "/missing"), 127);
}

// What follows the command to keep a shell's message readable must not change what the line
// means: an empty line is an empty command, "&" and ";" may end it, a comment may close it.
TEST_F(Shell, ALineRunsAsTypedWhateverItEndsWith) {
  const struct {
    std::string line;
    int status;
  } cases[] = {
      {"", 0}, {"   ", 0}, {"true &", 0}, {"exit 4;", 4}, {"exit 6 # leave with six", 6},
  };
  ShellInterpreter shell;
  for (const auto& c : cases)
    EXPECT_EQ(shell.Run(c.line, dir_), c.status) << "line: \"" << c.line << "\"";
}

TEST_F(Shell, EditRunsTheUsersEditorWithTheArguments) {
  const struct {
    std::map<std::string, std::string> env;
    std::string command;
  } cases[] = {
      {{{"VISUAL", "vis"}, {"EDITOR", "ed"}}, "vis prog.asm"},
      {{{"VISUAL", ""}, {"EDITOR", "ed"}}, "ed prog.asm"},
      {{{"PATH", "/nonexistent"}}, "vi prog.asm"},
  };
  for (const auto& c : cases) {
    env_ = c.env;
    ShellInterpreter shell(nullptr, Env());
    EXPECT_EQ(shell.ShellCommandFor("EDIT prog.asm"), c.command);
  }
  ShellInterpreter shell(nullptr, Env());
  EXPECT_EQ(shell.ShellCommandFor("editor x"), "editor x");
  EXPECT_EQ(shell.ShellCommandFor("a86 prog.asm"), "a86 prog.asm");
  env_ = {{"VISUAL", "printf %s >edited.txt"}};
  ShellInterpreter editing(nullptr, Env());
  EXPECT_EQ(editing.Run("edit", dir_), 0);
  EXPECT_EQ(editing.Run("edit notes.txt", dir_), 0);
  EXPECT_EQ(Read("edited.txt"), "notes.txt");
}

TEST_F(Shell, TheCommandRunsInsideTheTerminalHandover) {
  std::vector<std::string> events;
  ShellInterpreter shell([&](const std::function<int()>& child) {
    events.push_back("leave");
    const int status = child();
    events.push_back("back " + std::to_string(status));
    return status;
  });
  EXPECT_EQ(shell.Run("exit 5", dir_), 5);
  EXPECT_EQ(events, (std::vector<std::string>{"leave", "back 5"}));
}

}  // namespace
}  // namespace host
