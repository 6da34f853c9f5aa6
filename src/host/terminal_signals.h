// The signals the host terminal answers. SIGWINCH reaches the real-time loop through a
// self-pipe (ResizeWatch, a Pollable). Every signal whose default action ends the process
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, the real-time signals, the crash
// signals …) ends the printer commands' process groups, restores the terminal from the
// handler itself with bytes prepared in advance, prints the virtual screen's text, and then
// takes its default action (ExitGuard). SIGPIPE is ignored while the guard is installed: a
// write to a pipe or socket whose reader has gone fails with EPIPE where it is made.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/pollable.h"
#include "host/screen_text.h"
#include "pc/bios/screen.h"

namespace host {

// Owned by the terminal, one at a time: a signal handler can only reach an object through a
// process-wide pointer, which the constructor sets and the destructor clears.
class ResizeWatch final : public Pollable {
 public:
  explicit ResizeWatch(std::function<void()> onResize);
  ~ResizeWatch() override;
  ResizeWatch(const ResizeWatch&) = delete;
  ResizeWatch& operator=(const ResizeWatch&) = delete;

  bool ok() const { return pipe_[0] >= 0; }
  int PollFd() const override { return pipe_[0]; }
  void OnPollReady(short revents) override;

 private:
  int pipe_[2] = {-1, -1};
  struct sigaction previous_ {};
  std::function<void()> onResize_;
};

// SIGTSTP and SIGCONT, through a self-pipe as SIGWINCH: the loop gives the terminal back
// before the process stops and takes it again when it continues. One at a time, as ResizeWatch.
class JobControlWatch final : public Pollable {
 public:
  JobControlWatch(std::function<void()> onStop, std::function<void()> onContinue);
  ~JobControlWatch() override;
  JobControlWatch(const JobControlWatch&) = delete;
  JobControlWatch& operator=(const JobControlWatch&) = delete;

  bool ok() const { return pipe_[0] >= 0; }
  void Install();
  void Uninstall();
  // Stops the process; returns once it continues.
  void StopNow();
  int PollFd() const override { return pipe_[0]; }
  void OnPollReady(short revents) override;

 private:
  int pipe_[2] = {-1, -1};
  bool installed_ = false;
  struct sigaction previousStop_ {};
  struct sigaction previousContinue_ {};
  std::function<void()> onStop_;
  std::function<void()> onContinue_;
};

// What the handler of an ending or crash signal does, prepared while it is safe to allocate.
class ExitGuard {
 public:
  ExitGuard();
  ~ExitGuard();
  ExitGuard(const ExitGuard&) = delete;
  ExitGuard& operator=(const ExitGuard&) = delete;

  // The descriptor to restore and write to, the modes to give back, and the bytes that undo
  // what the screen switched on (mouse, keypad, colours, cursor, alternate screen).
  void Prepare(int fd, const termios& shellModes, std::string restoreBytes);
  // Whether the terminal is in the screen's modes now (not while a child command runs).
  void SetScreenActive(bool active) { screenActive_ = active; }
  // Whether the terminal's title was saved (pushed) and changed: the handler then writes
  // `popTitle`, given beforehand, to put it back.
  void SetTitlePushed(bool pushed) { titlePushed_ = pushed; }
  void PrepareTitleRestore(std::string popTitle) { popTitle_ = std::move(popTitle); }
  // The view whose text the handler prints; it must stay valid while the guard is installed.
  void SetView(const pc::VideoView* view) { view_ = view; }
  void Install();
  void Uninstall();

  // The handler's work, without the signal's default action.
  void RestoreFromSignal();

 private:
  // The signals whose default action ends the process, SIGPIPE aside.
  static std::vector<int> EndingSignals();

  int fd_ = -1;
  termios shellModes_{};
  std::string restoreBytes_;
  GlyphUtf8 glyphs_;
  std::array<char, 4 * kMaxTextColumns + 1> line_{};
  // Left unwritten until a signal runs on it, so its pages cost nothing before then.
  static constexpr size_t kAltStackSize = 64 * 1024;
  std::unique_ptr<char[]> altStack_;
  stack_t previousStack_{};
  std::vector<int> signals_;
  std::vector<struct sigaction> previous_;
  struct sigaction previousPipe_ {};
  bool installed_ = false;
  volatile sig_atomic_t screenActive_ = 0;
  volatile sig_atomic_t titlePushed_ = 0;
  std::string popTitle_;
  const pc::VideoView* volatile view_ = nullptr;
};

}  // namespace host
