#include "host/printer_target_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "host/child_groups.h"
#include "host/printer_target.h"

namespace host {
namespace {

constexpr int kReapStepMs = 10;

bool WaitForExit(pid_t child, int timeoutMs) {
  for (int waited = 0;; waited += kReapStepMs) {
    const pid_t done = waitpid(child, nullptr, WNOHANG);
    if (done == child || (done < 0 && errno == ECHILD)) return true;
    if (waited >= timeoutMs) return false;
    poll(nullptr, 0, kReapStepMs);
  }
}

}  // namespace

CommandPrinterTarget::CommandPrinterTarget(std::string command, int timeoutMs)
    : command_(std::move(command)), timeoutMs_(timeoutMs) {
  // A command that has ended must give an I/O error (EPIPE), not end this program.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  Start();
}

CommandPrinterTarget::~CommandPrinterTarget() {
  Stop();
}

void CommandPrinterTarget::Start() {
  int ends[2];
  status_ = pc::kPrinterIoError;
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return;
  }
  if (child == 0) {
    setpgid(0, 0);
    // Killed outright (SIGKILL), this program can end nothing: the command hears of it itself.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    signal(SIGPIPE, SIG_DFL);  // the ignored disposition would pass through exec
    dup2(ends[0], STDIN_FILENO);
    execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(child, child);
  AddChildGroup(child);
  close(ends[0]);
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  child_ = child;
  pipe_ = ends[1];
  status_ = kPrinterReady;
}

void CommandPrinterTarget::Stop() {
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (child_ > 0 && !WaitForExit(child_, timeoutMs_)) {
    kill(-child_, SIGTERM);
    waitpid(child_, nullptr, 0);
  }
  // What the command started in its group ends with it.
  if (child_ > 0) {
    kill(-child_, SIGTERM);
    RemoveChildGroup(child_);
  }
  child_ = -1;
}

uint8_t CommandPrinterTarget::Print(uint8_t byte) {
  if (pipe_ < 0) return status_;
  for (;;) {
    const ssize_t written = write(pipe_, &byte, 1);
    if (written == 1) return status_ = kPrinterReady;
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd room{pipe_, POLLOUT, 0};
      if (poll(&room, 1, timeoutMs_) > 0 && !(room.revents & POLLERR)) continue;
      if (room.revents & POLLERR) return status_ = pc::kPrinterIoError;
      // The command holds its input but does not read: a printer that is off line.
      return status_ = pc::kPrinterTimeout;
    }
    return status_ = pc::kPrinterIoError;
  }
}

uint8_t CommandPrinterTarget::Initialise() {
  if (status_ == pc::kPrinterIoError) {
    Stop();
    Start();
  }
  return status_;
}

uint8_t CommandPrinterTarget::Status() {
  return status_;
}

}  // namespace host
