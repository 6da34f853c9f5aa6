// A tmux server of its own for the terminal's end-to-end tests: starts a command in a pane of
// a given size, types keys, resizes, and reads the pane back as text or as styled cells.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host::testing {

struct StyledCell {
  std::string glyph;  // UTF-8
  int fg = -1;        // terminal colour 0..15 (or 256-colour index), -1 the default
  int bg = -1;
  bool bold = false;
  bool dim = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
};

// The cells of `capture-pane -e` lines; the style carries from one line to the next.
std::vector<std::vector<StyledCell>> ParseStyledLines(const std::vector<std::string>& lines);

class TmuxSession {
 public:
  static bool Available();
  TmuxSession();
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Runs `command` through sh in a width x height pane.
  void Start(const std::string& command, int width, int height);
  // `tmux ARGS` on this server; its standard output.
  std::string Tmux(const std::string& args) const;
  void SendKeys(const std::string& args) const { Tmux("send-keys -t vek " + args); }
  void Resize(int width, int height) const;
  std::vector<std::string> Capture(bool styles = false) const;
  // The pane's history and screen.
  std::vector<std::string> CaptureAll() const;
  // The pane's rows joined with line ends, and a wait until they hold `text`.
  std::string ScreenText() const;
  bool WaitForText(const std::string& text, double seconds = 15) const;
  std::string Display(const std::string& format) const;
  // The process the pane's shell started (the program under test), or -1.
  int PaneChildPid() const;
  // Polls every 20 ms until `done` holds or `seconds` pass.
  static bool WaitFor(const std::function<bool()>& done, double seconds = 15);

 private:
  std::string socket_;
  std::string socketPath_;  // the server leaves its socket file behind
};

// Single-quoted for sh.
std::string ShellQuote(const std::string& text);

}  // namespace host::testing
