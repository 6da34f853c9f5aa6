/*
 * Looks up numbered texts and shows them as plain output, a hot-key line or a box. The first
 * lookup of a path reads its file into m.messageLines, and later ones search those lines until
 * another path is asked for. FindMessage leaves the text in m.MessageText, the one buffer the
 * printing functions work on, so a text must be used before the next lookup replaces it.
 */
#include "vekmon/files/message_file.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "dosrt/stream.h"
#include "vekmon/core/format_output.h"
#include "vekmon/core/key_codes.h"
#include "vekmon/core/monitor_window.h"
#include "vekmon/core/poll_key.h"

namespace vekmon {

namespace {

constexpr int kLineSize = 90;
constexpr int kNumberFieldMax = 7;

// The last character goes whatever it is, so call this once per successful lookup; a second call
// would cut into the text.
void RemoveLineEnd(char* text) {
  const size_t length = std::strlen(text);
  if (length > 0) text[length - 1] = 0;
}

// The line's number: its first characters up to a space, at most seven of them.
int16_t NumberOf(const char* line, const char** text) {
  char field[kNumberFieldMax + 1] = {};
  int i = 0;
  while (i < kNumberFieldMax && line[i] && line[i] != ' ') {
    field[i] = line[i];
    ++i;
  }
  const char* rest = line + i;
  while (*rest == ' ')
    ++rest;
  *text = rest;
  // "12  Ready\n" gives 12 and the text "Ready\n"; a field that does not start with a number gives
  // 0.
  return static_cast<int16_t>(std::atoi(field));
}

// The file's lines, read on the first lookup of a start; false when it cannot be opened.
bool LoadMessages(Monitor& m, const char* path) {
  MessageLines& messages = m.messageLines;
  if (!messages.path.empty() && messages.path == path) return true;
  auto file = dosrt::Stream::Open(m.machine, path, "r");
  if (!file) return false;
  messages.lines.clear();
  char line[kLineSize];
  while (file->Gets(line, kLineSize))
    messages.lines.emplace_back(line);
  file->Close();
  // Set only after the lines are in; a failed open returns earlier and leaves the old path and its
  // lines usable.
  messages.path = path;
  return true;
}

}  // namespace

int16_t FindMessage(Monitor& m, int16_t number, const char* path) {
  if (!LoadMessages(m, path)) return 0;
  int16_t found = 0;
  for (const std::string& stored : m.messageLines.lines) {
    const char* line = stored.c_str();
    if (line[0] == '#' || line[0] == '\n') continue;
    const char* text;
    const int16_t lineNumber = NumberOf(line, &text);
    // Copied before the number is compared, so a search that fails leaves the last line it tried
    // in MessageText.
    std::strncpy(m.MessageText, text, kMessageTextSize - 1);
    m.MessageText[kMessageTextSize - 1] = 0;
    // A line that begins with a space has no number and never matches.
    if (line[0] != ' ' && lineNumber == number) {
      found = number;
      break;
    }
  }
  return found;
}

int16_t PrintMessage(Monitor& m, int16_t number) {
  if (FindMessage(m, number, m.start.messagePath) == 0) return 0;
  RemoveLineEnd(m.MessageText);
  PrintFormat(m, m.MessageText);
  return number;
}

const char* GetMessage(Monitor& m, int16_t number) {
  if (FindMessage(m, number, m.start.messagePath) != 0) RemoveLineEnd(m.MessageText);
  return m.MessageText;
}

int16_t PrintHotKeyText(Monitor& m, int16_t number, int highlight) {
  if (FindMessage(m, number, m.start.messagePath) == 0) return 0;
  RemoveLineEnd(m.MessageText);
  for (const char* p = m.MessageText; *p; ++p) {
    if (*p == '~') {
      // A "~" at the very end has no character to colour; stopping here keeps the loop from
      // running past the terminator.
      if (!*++p) break;
      m.console.SetTextColour(highlight);
    } else {
      m.console.SetTextColour(m.setup.MonitorTextColour);
    }
    m.console.PutChar(static_cast<uint8_t>(*p));
  }
  m.console.SetTextColour(m.setup.MonitorTextColour);
  return number;
}

void ShowMessageBox(Monitor& m, int16_t number) {
  if (FindMessage(m, number, m.start.messagePath) == 0) return;
  ShowTextBox(m, 5, 10, 70, 4, 15, 4);
}

// The text comes from MessageText, which the caller must fill first. Whatever window was active
// before, the monitor window is active afterwards.
void ShowTextBox(Monitor& m, int left, int top, int width, int height, int textColour,
                 int background) {
  console::Console& con = m.console;
  const console::Rect window = con.window();
  const int column = window.left + con.WhereColumn() - 1;
  const int row = window.top + con.WhereRow() - 1;
  const console::Rect box{left, top, left + width, top + height};
  uint8_t saved[console::RectBytes({1, 1, 80, 25})];
  con.SaveRectangle(box, std::span<uint8_t>(saved));
  con.SetWindow(box.left, box.top, box.right, box.bottom);
  con.SetTextColour(textColour);
  con.SetBackgroundColour(background);
  con.ClearWindow();
  const int length = static_cast<int>(std::strlen(m.MessageText));
  // Centres the text: with width 70, 20 characters start at 35 - 10 = column 25.
  con.GoTo(width / 2 - length / 2, 2);
  PrintFormat(m, m.MessageText);
  con.GoTo(width / 2 - 2, 4);
  con.Print("<ESC>");
  int16_t key;
  while ((key = PollKey(m)) != kKeyEsc) {
    if (key == 0) m.machine.Idle();
  }
  SetMonitorWindow(m);
  con.RestoreRectangle(box, std::span<const uint8_t>(saved));
  con.GoTo(column, row);
}

}  // namespace vekmon
