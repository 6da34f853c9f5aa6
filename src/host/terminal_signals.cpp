/*
 * Turns signals into work the program can do outside its handlers, except for those that end the
 * process. The resize and job-control handlers only write a byte to a non-blocking pipe; the
 * polling loop later reads it and runs the callbacks in ordinary context. An ending signal has no
 * later, so its handler restores the terminal itself from data that Prepare must have stored
 * before Install. Handlers find their target through process-wide atomics, so one object of each
 * class can be active at a time, and uninstalling puts back the signal actions saved at
 * installation.
 */
#include "host/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/child_groups.h"

namespace host {

namespace {

// The handlers' only way to their objects.
std::atomic<int> resizePipe{-1};
std::atomic<ExitGuard*> exitGuard{nullptr};
std::atomic<int> jobPipe{-1};

constexpr char kStopByte = 'Z';
constexpr char kContinueByte = 'C';

// The errno of the interrupted code is put back, since a failed write here would otherwise change
// the result it is about to check.
void OnSigwinch(int) {
  const int saved = errno;
  const int fd = resizePipe.load();
  const char byte = 1;
  if (fd >= 0) [[maybe_unused]]
    ssize_t n = write(fd, &byte, 1);
  errno = saved;
}

void OnJobSignal(int sig) {
  const int saved = errno;
  const int fd = jobPipe.load();
  const char byte = sig == SIGTSTP ? kStopByte : kContinueByte;
  if (fd >= 0) [[maybe_unused]]
    ssize_t n = write(fd, &byte, 1);
  errno = saved;
}

void OnEndingSignal(int sig) {
  EndChildGroups();
  // Taking the pointer out lets the restore run at most once, whichever ending signal comes first.
  if (ExitGuard* guard = exitGuard.exchange(nullptr)) guard->RestoreFromSignal();
  // SA_RESETHAND gave the signal its default action back; it is blocked until we return.
  signal(sig, SIG_DFL);
  // The raised signal stays pending while blocked and ends the process on return, so the parent
  // sees death by that signal.
  raise(sig);
}

// A short write continues where it stopped: 10 bytes with 4 taken leaves 6 from data + 4. Any
// failure but EINTR drops the rest, so a dead terminal cannot hold up the exit.
void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

}  // namespace

ResizeWatch::ResizeWatch(std::function<void()> onResize) : onResize_(std::move(onResize)) {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  // The handler must find the descriptor as soon as it is installed; the destructor goes the
  // reverse way, so no signal writes to a closed or reused descriptor.
  resizePipe.store(pipe_[1]);
  struct sigaction action {};
  action.sa_handler = OnSigwinch;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, &previous_);
}

ResizeWatch::~ResizeWatch() {
  if (pipe_[0] < 0) return;
  sigaction(SIGWINCH, &previous_, nullptr);
  resizePipe.store(-1);
  close(pipe_[0]);
  close(pipe_[1]);
}

void ResizeWatch::OnPollReady(short) {
  char drain[64];
  // Three quick resizes leave three bytes but cause one callback. Draining first means a resize
  // during the callback leaves a new byte and is not missed.
  while (read(pipe_[0], drain, sizeof drain) > 0) {
  }
  if (onResize_) onResize_();
}

JobControlWatch::JobControlWatch(std::function<void()> onStop, std::function<void()> onContinue)
    : onStop_(std::move(onStop)), onContinue_(std::move(onContinue)) {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

JobControlWatch::~JobControlWatch() {
  Uninstall();
  if (pipe_[0] < 0) return;
  close(pipe_[0]);
  close(pipe_[1]);
}

void JobControlWatch::Install() {
  // A second call would save our own handler as the previous action. Without a pipe the signals
  // keep their former actions.
  if (installed_ || pipe_[0] < 0) return;
  installed_ = true;
  jobPipe.store(pipe_[1]);
  struct sigaction action {};
  action.sa_handler = OnJobSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, &previousStop_);
  sigaction(SIGCONT, &action, &previousContinue_);
}

void JobControlWatch::Uninstall() {
  if (!installed_) return;
  installed_ = false;
  sigaction(SIGTSTP, &previousStop_, nullptr);
  sigaction(SIGCONT, &previousContinue_, nullptr);
  jobPipe.store(-1);
}

// SIGSTOP rather than SIGTSTP's own action, which a process group without a shell in its
// session (a pane's command, a service) would drop: a stop asked for is a stop.
void JobControlWatch::StopNow() {
  raise(SIGSTOP);
}

void JobControlWatch::OnPollReady(short) {
  char bytes[64];
  ssize_t n;
  // Unlike resizes, these are not merged: the bytes Z, C call onStop_ and then onContinue_, in
  // order of arrival.
  while ((n = read(pipe_[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == kStopByte && onStop_) onStop_();
      if (bytes[i] == kContinueByte && onContinue_) onContinue_();
    }
  }
}

std::vector<int> ExitGuard::EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                              SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  // The bounds are read at run time because the C library reserves some real-time signals for
  // itself.
  for (int rt = SIGRTMIN; rt <= SIGRTMAX; ++rt)
    signals.push_back(rt);
  return signals;
}

ExitGuard::ExitGuard()
    : altStack_(new char[kAltStackSize]), signals_(EndingSignals()), previous_(signals_.size()) {}

ExitGuard::~ExitGuard() {
  Uninstall();
}

void ExitGuard::Prepare(int fd, const termios& shellModes, std::string restoreBytes) {
  fd_ = fd;
  shellModes_ = shellModes;
  restoreBytes_ = std::move(restoreBytes);
  glyphs_ = MakeGlyphUtf8();
}

void ExitGuard::Install() {
  if (installed_) return;
  installed_ = true;
  // A crash from a stack overflow needs a stack of its own to run the handler on.
  stack_t stack{};
  stack.ss_sp = altStack_.get();
  stack.ss_size = kAltStackSize;
  sigaltstack(&stack, &previousStack_);
  exitGuard.store(this);
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  // No second ending signal interrupts the restore.
  sigfillset(&action.sa_mask);
  for (size_t i = 0; i < signals_.size(); ++i)
    sigaction(signals_[i], &action, &previous_[i]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

void ExitGuard::Uninstall() {
  if (!installed_) return;
  installed_ = false;
  ExitGuard* self = this;
  // Clears the pointer only if it still names this guard.
  exitGuard.compare_exchange_strong(self, nullptr);
  for (size_t i = 0; i < signals_.size(); ++i)
    sigaction(signals_[i], &previous_[i], nullptr);
  sigaction(SIGPIPE, &previousPipe_, nullptr);
  // Last, once no handler of this guard can need the stack, and before the destructor frees its
  // memory.
  sigaltstack(&previousStack_, nullptr);
}

// Only async-signal-safe calls: write, tcsetattr, and formatting into a buffer made earlier.
void ExitGuard::RestoreFromSignal() {
  if (fd_ < 0) return;
  if (screenActive_) WriteAll(fd_, restoreBytes_.data(), restoreBytes_.size());
  if (titlePushed_) WriteAll(fd_, popTitle_.data(), popTitle_.size());
  // The shell's modes return before the text is printed, so its lines go out under the shell's own
  // output translation.
  tcsetattr(fd_, TCSANOW, &shellModes_);
  const pc::VideoView* view = view_;
  if (view == nullptr || view->cells == nullptr) return;
  ForEachTextLine(*view, glyphs_, line_.data(),
                  [this](const char* line, size_t length) { WriteAll(fd_, line, length); });
}

}  // namespace host
