/*
 * Runs a program in a detached tmux session and reads its screen back as text or styled cells.
 * Each action is one tmux command run to its end through the shell, and the socket name is the
 * only state kept here. Start comes first; after it callers poll, because the program draws in its
 * own time.
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/command_output.h"

namespace host::testing {

namespace {

std::string RunShell(const std::string& command) {
  return vek::testing::RunCommand(command, false).output;
}

// A final newline opens no extra line, but empty lines inside are kept: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void ApplySgr(const std::string& params, StyledCell& style) {
  std::vector<int> codes;
  size_t start = 0;
  // The `<=` lets an empty parameter string yield one code, 0, so a bare ESC[m resets the style.
  // In the same way "1;" gives 1 and 0.
  while (start <= params.size()) {
    size_t end = params.find_first_of(";:", start);
    if (end == std::string::npos) end = params.size();
    codes.push_back(end > start ? std::stoi(params.substr(start, end - start)) : 0);
    start = end + 1;
  }
  for (size_t i = 0; i < codes.size(); ++i) {
    const int c = codes[i];
    if (c == 0)
      style = StyledCell{};
    else if (c == 1)
      style.bold = true;
    else if (c == 2)
      style.dim = true;
    else if (c == 4)
      style.underline = true;
    else if (c == 5)
      style.blink = true;
    else if (c == 7)
      style.reverse = true;
    else if (c == 24)
      style.underline = false;
    else if (c == 27)
      style.reverse = false;
    else if (c == 22)
      style.bold = style.dim = false;
    else if (c == 25)
      style.blink = false;
    else if (c >= 30 && c <= 37)
      style.fg = c - 30;
    else if (c >= 90 && c <= 97)
      style.fg = c - 90 + 8;
    else if (c == 39)
      style.fg = -1;
    else if (c >= 40 && c <= 47)
      style.bg = c - 40;
    else if (c >= 100 && c <= 107)
      style.bg = c - 100 + 8;
    else if (c == 49)
      style.bg = -1;
    else if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (c == 38 ? style.fg : style.bg) = codes[i + 2];
      // Steps over the 5 and the colour number: in 38;5;196 the foreground becomes 196, and the 5
      // must not be read as blink.
      i += 2;
    }
  }
}

}  // namespace

std::vector<std::vector<StyledCell>> ParseStyledLines(const std::vector<std::string>& lines) {
  std::vector<std::vector<StyledCell>> rows;
  // Kept outside the line loop, so a style left on at the end of one line still holds on the next.
  StyledCell style;
  for (const std::string& line : lines) {
    std::vector<StyledCell> cells;
    size_t i = 0;
    while (i < line.size()) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const size_t end =
            line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
        // A sequence cut off before its final letter ends the row with the cells found so far.
        if (end == std::string::npos) break;
        if (line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), style);
        i = end + 1;
        continue;
      }
      // The UTF-8 lead byte tells the length: 0xE2 starts a three-byte glyph, which makes one
      // cell. A double-width glyph is one cell too, so a cell's index can fall behind its screen
      // column.
      size_t length = 1;
      const unsigned char lead = static_cast<unsigned char>(line[i]);
      if (lead >= 0xF0)
        length = 4;
      else if (lead >= 0xE0)
        length = 3;
      else if (lead >= 0xC0)
        length = 2;
      StyledCell cell = style;
      cell.glyph = line.substr(i, length);
      cells.push_back(cell);
      i += length;
    }
    rows.push_back(cells);
  }
  return rows;
}

bool TmuxSession::Available() {
  return RunShell("command -v tmux 2>/dev/null").find("tmux") != std::string::npos;
}

TmuxSession::TmuxSession() {
  static std::atomic<int> counter{0};
  // Process id and counter together give each session a server of its own, also when test programs
  // run side by side.
  socket_ = "vek-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

TmuxSession::~TmuxSession() {
  // Reaches only the server on this session's socket, so a developer's own tmux is left alone.
  Tmux("kill-server");
}

std::string TmuxSession::Tmux(const std::string& args) const {
  // The empty configuration keeps the user's settings out of the results. Errors are dropped, so a
  // failed command looks the same as one that printed nothing.
  return RunShell("tmux -u -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
}

void TmuxSession::Start(const std::string& command, int width, int height) {
  // With no terminal attached, the size has to be given here. The quoting keeps the command one
  // argument through the outer shell.
  Tmux("new-session -d -s vek -x " + std::to_string(width) + " -y " + std::to_string(height) + " " +
       ShellQuote(command));
}

void TmuxSession::Resize(int width, int height) const {
  Tmux("resize-window -t vek -x " + std::to_string(width) + " -y " + std::to_string(height));
}

std::vector<std::string> TmuxSession::Capture(bool styles) const {
  return SplitLines(Tmux(std::string("capture-pane -p -t vek") + (styles ? " -e" : "")));
}

std::vector<std::string> TmuxSession::CaptureAll() const {
  // `-S -` starts the capture at the beginning of the scrollback instead of the top of the visible
  // screen.
  return SplitLines(Tmux("capture-pane -p -S - -t vek"));
}

std::string TmuxSession::Display(const std::string& format) const {
  std::string out = Tmux("display -p -t vek " + ShellQuote(format));
  // The newline has to go because callers use the value as it is, for instance inside a /proc
  // path.
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

std::string TmuxSession::ScreenText() const {
  std::string all;
  for (const std::string& line : Capture())
    all += line + "\n";
  return all;
}

bool TmuxSession::WaitForText(const std::string& text, double seconds) const {
  return WaitFor([&] { return ScreenText().find(text) != std::string::npos; }, seconds);
}

bool TmuxSession::WaitFor(const std::function<bool()>& done, double seconds) {
  // The steady clock keeps a change of the system time from stretching or cutting the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text)
    quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

int TmuxSession::PaneChildPid() const {
  const std::string shell = Display("#{pane_pid}");
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  int pid = -1;
  // Takes the first child listed for the pane's process. With no child, or no such file, the read
  // stores nothing and pid stays -1.
  children >> pid;
  return pid;
}

}  // namespace host::testing
