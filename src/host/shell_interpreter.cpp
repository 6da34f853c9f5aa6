#include "host/shell_interpreter.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace host {

namespace {

// When the shell could not run the command (126 not executable, 127 not found) its message
// stays on the screen until the user has read it; the program's screen then comes back. It
// follows the command on a line of its own, so an empty line, a line ending in "&" or ";" and a
// trailing comment stay what the user typed.
constexpr const char* kKeepMessage =
    "\nstatus=$?; if { [ $status -eq 126 ] || [ $status -eq 127 ]; } && [ -t 0 ]; then "
    "printf '\\n[Enter] '; read -r _; fi; exit $status";

bool IsEditCommand(const std::string& line, size_t& argsAt) {
  size_t at = 0;
  while (at < line.size() && line[at] == ' ')
    ++at;
  if (line.size() - at < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (std::tolower(static_cast<unsigned char>(line[at + i])) != "edit"[i]) return false;
  }
  at += 4;
  if (at < line.size() && line[at] != ' ') return false;
  argsAt = at;
  return true;
}

int ExitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ShellInterpreter::ShellInterpreter(TerminalHandover handover, EnvironmentLookup environment)
    : handover_(std::move(handover)),
      environment_(environment ? std::move(environment) : EnvironmentLookup([](const char* name) {
        return std::getenv(name);
      })) {}

bool ShellInterpreter::OnPath(const std::string& program) const {
  const char* path = environment_("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    const size_t end = dirs.find(':', at);
    std::string dir = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (dir.empty()) dir = ".";
    if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

std::string ShellInterpreter::Editor() const {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = environment_(name);
    if (value && *value) return value;
  }
  for (const char* program : {"editor", "nano"}) {
    if (OnPath(program)) return program;
  }
  return "vi";
}

std::string ShellInterpreter::ShellCommandFor(const std::string& commandLine) const {
  size_t argsAt = 0;
  if (IsEditCommand(commandLine, argsAt)) return Editor() + commandLine.substr(argsAt);
  return commandLine;
}

int ShellInterpreter::Run(const std::string& commandLine, const std::string& hostDirectory) {
  const std::string command = ShellCommandFor(commandLine) + kKeepMessage;
  auto child = [&]() -> int {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      if (::chdir(hostDirectory.c_str()) != 0) ::_exit(127);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
    return ExitStatus(status);
  };
  return handover_ ? handover_(child) : child();
}

}  // namespace host
