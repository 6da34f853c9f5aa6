/*
 * Forks the program with its standard output on a pipe and keeps the first line it prints as the
 * address. The constructor blocks until that line, end of file or the time bound; Stop sends
 * SIGTERM and reaps the child, and the destructor calls it while a pid is still held.
 */
#include "vekboard_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "program_paths.h"

namespace vek::testing {

namespace {

constexpr int kStartBoundMs = 15000;

std::string ProgramPath() {
  return BinDir() + "/vekboard";
}

}  // namespace

bool VekboardProcess::Built() {
  return std::filesystem::exists(ProgramPath());
}

VekboardProcess::VekboardProcess(std::vector<std::string> args, const std::string& logPath) {
  int out[2];
  if (pipe(out) != 0) return;
  const std::string program = ProgramPath();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    const int log =
        logPath.empty() ? null : open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log >= 0 ? log : null, STDERR_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // With the parent's copy of the write end open, a child that dies early would give no end of
  // file and the poll would last the full bound.
  close(out[1]);
  pollfd p{out[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, kStartBoundMs) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
    address_ += c;
  close(out[0]);
}

VekboardProcess::~VekboardProcess() {
  if (pid_ > 0) Stop();
}

void VekboardProcess::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

int VekboardProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  // With the pid cleared, a second Stop returns -1 and Signal does nothing.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vek::testing
