#include "vekmon/screens/help_display.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "dosrt/stream.h"
#include "vekmon/core/format_output.h"
#include "vekmon/core/key_codes.h"
#include "vekmon/core/line_input.h"
#include "vekmon/core/message_numbers.h"
#include "vekmon/core/poll_key.h"
#include "vekmon/files/message_file.h"
#include "vekmon/screens/monitor_screen.h"

namespace vekmon {

namespace {

constexpr int kLineSize = 90;
constexpr int kHelpLetterCount = 15;

// A language file held open while its display runs; rewinding opens it again.
class HelpFile {
 public:
  HelpFile(Monitor& m, const char* path) : m_(m), path_(path) { Rewind(); }
  bool IsOpen() const { return stream_ != nullptr; }
  void Rewind() { stream_ = dosrt::Stream::Open(m_.machine, path_, "r"); }
  bool ReadLine(char* line) { return stream_ && stream_->Gets(line, kLineSize) != nullptr; }

 private:
  Monitor& m_;
  std::string path_;
  std::unique_ptr<dosrt::Stream> stream_;
};

bool EndsTopic(const char* line) {
  return line[0] == '$' || line[0] == '#';
}

void StripLineEnd(char* line) {
  const size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = 0;
}

// The keyword of a heading: from the character after "$" to the first space or the line end.
std::string KeywordOf(const char* heading) {
  std::string keyword;
  for (const char* p = heading + 1; *p && *p != ' ' && *p != '\n'; ++p)
    keyword += *p;
  return keyword;
}

// The keyword displays' empty screen, with the way back in the bottom row.
void ClearWithEscapeHint(Monitor& m) {
  m.console.ClearWindow();
  m.console.GoTo(2, 25);
  PrintMessage(m, kMsgEscBack);
}

int16_t WaitForKey(Monitor& m) {
  int16_t key;
  while ((key = PollKey(m)) == 0)
    m.machine.Idle();
  return key;
}

// The frame every full-screen display shares: the screen saved, the cursor remembered.
class FullScreen {
 public:
  explicit FullScreen(Monitor& m) : m_(m) {
    const console::Rect window = m.console.window();
    column_ = window.left + m.console.WhereColumn() - 1;
    row_ = window.top + m.console.WhereRow() - 1;
    m.console.SetWindow(1, 1, 80, 25);
    m.console.SaveRectangle({1, 1, 80, 25}, std::span<uint8_t>(m.FullScreenSave));
  }
  ~FullScreen() {
    m_.console.SetWindow(1, 1, 80, 25);
    m_.console.RestoreRectangle({1, 1, 80, 25}, std::span<const uint8_t>(m_.FullScreenSave));
    SetMonitorWindow(m_);
    m_.console.GoTo(column_, row_);
  }

 private:
  Monitor& m_;
  int column_, row_;
};

// The index of topics; returns how many letters can be chosen.
int DrawHelpIndex(Monitor& m, HelpFile& file, char* letters) {
  console::Console& con = m.console;
  con.ClearWindow();
  con.GoTo(5, 2);
  PrintMessage(m, kMsgHelpTopics);
  int row = 4, count = 0;
  char line[kLineSize];
  while (file.ReadLine(line)) {
    if (line[0] != '$' || line[1] == 0) continue;
    StripLineEnd(line);
    con.GoTo(5, row++);
    con.SetTextColour(kWhite);
    con.PutChar(static_cast<uint8_t>(line[1]));
    con.SetTextColour(m.setup.MonitorTextColour);
    PrintFormat(m, line + 2);
    if (count < kHelpLetterCount) letters[count++] = line[1];
  }
  con.GoTo(5, row + 1);
  con.Print("=> ");
  return count;
}

// Shows the topics headed by `letter` from the file's current position.
void ShowTopic(Monitor& m, HelpFile& file, char letter) {
  console::Console& con = m.console;
  char line[kLineSize];
  bool inTopic = false;
  int row = 0;
  while (file.ReadLine(line)) {
    if (!inTopic) {
      if (line[0] != '$' || line[1] != letter) continue;
      StripLineEnd(line);
      con.ClearWindow();
      con.GoTo(5, 2);
      PrintInWhite(m, line + 1);
      row = 4;
      inTopic = true;
      continue;
    }
    StripLineEnd(line);
    if (EndsTopic(line)) {
      con.GoTo(5, row + 2);
      PrintMessage(m, kMsgPressAnyKey);
      if (con.ReadKey() != 0) return;
      con.ReadKey();  // an extended key does not end the topic: the marker is shown as text
    }
    con.GoTo(5, row++);
    PrintFormat(m, line);
    if (row == 22) {
      con.GoTo(5, 24);
      PrintMessage(m, kMsgPressAnyKey);
      if (WaitForKey(m) == kKeyEsc) {
        inTopic = false;  // look for a further topic with this letter
        continue;
      }
      con.ClearWindow();
      row = 2;
    }
  }
}

// A topic letter for a key, or 0: a-z count as A-Z, and a stored letter matches the key or
// its lower-case form.
char ChosenLetter(int16_t key, const char* letters, int count) {
  if (key <= 0 || key > 255 || !std::isalpha(key)) return 0;
  const char upper = static_cast<char>(std::toupper(key));
  const char lower = static_cast<char>(std::tolower(key));
  for (int i = 0; i < count; ++i) {
    if (letters[i] == upper || letters[i] == lower) return letters[i];
  }
  return 0;
}

void PrintKeywordEntry(Monitor& m, HelpFile& file, const char* heading) {
  console::Console& con = m.console;
  con.Print("\n\r ");
  PrintInWhite(m, KeywordOf(heading).c_str());
  // The keyword is its own line: the text lines begin with CR and would overwrite it.
  con.Print("\n");
  int lines = 1;
  char line[kLineSize];
  while (file.ReadLine(line) && !EndsTopic(line)) {
    con.Print("\r ");
    PrintFormat(m, line);
    if (++lines == 19) {
      con.GoTo(20, con.WhereRow());
      PrintMessage(m, kMsgPressAnyKey);
      const int16_t key = WaitForKey(m);
      con.GoTo(1, con.WhereRow());
      con.ClearToEndOfLine();
      if (key == kKeyEsc) break;
      lines = 0;
    }
  }
  con.Print("\r ");
}

}  // namespace

void ShowHelpPages(Monitor& m) {
  HelpFile file(m, m.start.helpPath);
  if (!file.IsOpen()) return;
  FullScreen frame(m);
  char letters[kHelpLetterCount] = {};
  for (;;) {
    const int count = DrawHelpIndex(m, file, letters);
    file.Rewind();
    char letter = 0;
    while (!letter) {
      const int16_t key = PollKey(m);
      if (key == kKeyEsc) return;
      if (key == 0) m.machine.Idle();
      letter = ChosenLetter(key, letters, count);
    }
    ShowTopic(m, file, letter);
    file.Rewind();
  }
}

void ShowKeywordList(Monitor& m) {
  HelpFile file(m, m.start.keywordPath);
  if (!file.IsOpen()) return;
  FullScreen frame(m);
  console::Console& con = m.console;
  ClearWithEscapeHint(m);
  con.GoTo(2, 2);
  PrintMessageInWhite(m, kMsgKeywordListTitle);
  con.GoTo(2, 4);
  PrintMessage(m, kMsgKeywordListHint);
  con.SetWindow(1, 6, 80, 23);
  int column = 0, row = 1;
  int16_t pageKey = 0;
  char line[kLineSize];
  while (file.ReadLine(line)) {
    if (line[0] != '$') continue;
    con.GoTo(2 + 10 * column, row);
    PrintFormat(m, KeywordOf(line).c_str());
    if (++column < 8) continue;
    column = 0;
    if (++row > 15) {
      con.GoTo(2, 17);
      PrintMessage(m, kMsgPressAnyKey);
      pageKey = WaitForKey(m);
      con.ClearWindow();
      row = 1;
    }
  }
  if (pageKey == kKeyEsc) return;
  while (WaitForKey(m) != kKeyEsc) {
  }
}

void SearchKeywordHelp(Monitor& m) {
  HelpFile file(m, m.start.keywordPath);
  if (!file.IsOpen()) return;
  FullScreen frame(m);
  console::Console& con = m.console;
  ClearWithEscapeHint(m);
  con.SetWindow(1, 1, 80, 23);
  for (;;) {
    con.Print("\n\r ");
    PrintMessage(m, kMsgKeywordPrompt);
    con.Print(": ");
    char word[11] = {};
    if (EditLine(m, word, 10, true, false) < 0) return;
    std::string wanted;
    for (const char* p = word; *p; ++p)
      wanted += static_cast<char>(std::toupper(static_cast<uint8_t>(*p)));
    wanted += '\n';
    con.Print("\n\r ");
    file.Rewind();
    char line[kLineSize];
    bool found = false;
    while (file.ReadLine(line)) {
      if (line[0] == '$' && std::strstr(line, wanted.c_str())) {
        found = true;
        break;
      }
    }
    if (found) {
      PrintKeywordEntry(m, file, line);
    } else {
      con.Print("\n\n\r ");
      PrintMessage(m, kMsgKeywordNotFound);
    }
  }
}

}  // namespace vekmon
