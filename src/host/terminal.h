// The host terminal: /dev/tty driven through its terminfo entry (alternate screen, raw keys)
// shows the virtual PC's text screen, its keys and mouse reach the machine, resizing is followed,
// and every way out (return, ending signal, crash) gives the terminal back with the last screen's
// text on the normal screen. Each program's main opens one and keeps it while the machine runs.
#pragma once

#include <termios.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/bell_limiter.h"
#include "host/frame_pacer.h"
#include "host/frame_writer.h"
#include "host/screen_frame.h"
#include "host/screen_text.h"
#include "host/terminal_colors.h"
#include "host/terminal_input.h"
#include "host/terminal_signals.h"
#include "pc/bios/screen.h"
#include "pc/machine/machine.h"

namespace host {

struct TerminalOptions {
  // The speaker's tones: a terminal beep when one starts, or silence.
  bool toneBeeps = true;
  // Another terminal than /dev/tty, such as a benchmark's pseudo terminal. Not owned.
  int fd = -1;
  // Restore the terminal on ending and crash signals.
  bool handleSignals = true;
  // The language of the terminal's own request to enlarge it: "de" German, else English.
  std::string language = "en";
  // Colours where the terminal has them; without, bold, underline and reverse tell apart what
  // the colours did.
  bool colors = true;
  // A hint shown after the start until the first key or its time, or nothing.
  std::string startNotice;
  // How long a hint (the start's, a program's) stays in the notice row.
  static constexpr pc::Nanos kHintTime = 20 * pc::kSecond;
};

class Terminal final : public pc::Screen {
 public:
  // Opens the terminal and becomes the machine's screen and input. On failure: nullptr, and
  // `error` says why.
  static std::unique_ptr<Terminal> Open(pc::Machine& machine, const TerminalOptions& options,
                                        std::string& error);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Show(const pc::VideoView& view) override;
  void ShowNow(const pc::VideoView& view) override;
  void Bell() override;
  void Tone(unsigned hertz) override;
  void Notice(std::string_view cp437Text) override;

  // The host's one-line notice under the PC screen ("" removes it); the terminal's title when
  // there is no row to spare.
  void SetNotice(std::string_view text);
  // Leaves the screen (normal screen, cooked mode, mouse off) with the text the program showed
  // printed there, runs `child` on the real terminal and returns what it returned. The normal
  // screen stays up after it, as DOS's one screen kept the command's output, while the
  // program only adds a line or two (a "press a key" below the output), which follow it
  // there; the program's screen comes back at the next key typed, when the program repaints
  // more, or at the end.
  int RunOnRealTerminal(const std::function<int()>& child);
  // Rows a program may change after a command and still be shown on the normal screen.
  static constexpr int kHeldRows = 3;
  // Gives the terminal back and prints the virtual screen's text on the normal screen. The
  // destructor does it too.
  void Close();

  // Draws the current view now, whatever the pacing.
  void DrawNow();
  int fd() const { return fd_; }

 private:
  Terminal(pc::Machine& machine, const TerminalOptions& options, int fd, bool ownsFd);
  bool Start(std::string& error);
  void SetUpColors();
  // Into the screen's tty modes and terminal modes, and out to the shell's.
  void EnterScreen();
  void LeaveScreen();
  void ReadSize();
  std::string RestoreBytes() const;
  void WriteRaw(std::string_view bytes) const;
  void FollowSize();
  // SIGTSTP: the terminal as at the end, the process stopped; after SIGCONT it is taken back
  // and drawn whole, as after any SIGCONT (the shell or another program may have drawn on it).
  void StopForShell();
  void RedrawAll();
  bool SameAsDrawn(const pc::VideoView& view) const;
  void FollowMouseUse(bool wanted);
  // The sequences that show the title the frame calls for, empty when it is shown already.
  std::string TitleBytes();
  void ShowHint(const std::string& text);
  void Hold();
  void FollowHeld();
  void Resume();
  void Draw();
  TerminalCaps ReadCaps() const;

  pc::Machine& machine_;
  TerminalOptions options_;
  int fd_ = -1;
  bool ownsFd_ = false;
  bool terminfoLoaded_ = false;
  termios shellModes_{};
  termios screenModes_{};
  int lines_ = 24;  // the terminal's size
  int columns_ = 80;
  std::string bell_;
  bool open_ = false;
  bool held_ = false;  // a command ran: the normal screen is up, the program's lines follow
  std::array<uint8_t, 2 * kMaxColumns * kMaxRows> heldCells_{};  // what was shown there

  Palette palette_ = Palette::EightBold;
  bool colors_ = false;
  GlyphUtf8 glyphs_;
  Frame next_;
  Frame fitted_;             // next_ without its hidden row, on a terminal one line short
  int hiddenRow_ = -1;       // the row left out, or kNoHiddenRow
  bool cellsValid_ = false;  // the terminal holds the last frame's cells
  bool dirty_ = true;        // something besides the frame changed: size, notice, a child ran
  bool framed_ = false;      // the first frame has gone out
  std::unique_ptr<FrameWriter> writer_;
  bool mouseReporting_ = false;  // the terminal reports the mouse to us
  pc::VideoView lastView_{};
  // What the last draw read, to tell cheaply before every wait that nothing changed.
  pc::VideoView drawnView_{};
  std::array<uint8_t, 2 * kMaxColumns * kMaxRows> drawnCells_{};
  std::string notice_;
  std::string titleShown_;
  bool titlePushed_ = false;  // the terminal keeps the title it had, to be put back
  unsigned toneHz_ = 0;
  pc::EventId hintEnd_ = pc::kNoEvent;
  BellLimiter bells_;

  FramePacer pacer_;
  TerminalInput input_;
  ResizeWatch resize_;
  JobControlWatch jobs_;
  ExitGuard guard_;
};

}  // namespace host
