/*
 * Runs a full-screen dialog for the DOS drive and directory and lists matching files through INT
 * 21h. FileChooser saves the screen, then polls for the keys c, d and f until ESC puts the screen
 * back. It owns the path and pattern buffers, which ChangeDirectory and EditPattern edit in place.
 * A change of directory goes to DOS and outlasts the dialog, while the pattern starts as "*.*" on
 * every call.
 */
#include "vekmon/screens/file_chooser.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "vekmon/core/format_output.h"
#include "vekmon/core/key_codes.h"
#include "vekmon/core/line_input.h"
#include "vekmon/core/message_numbers.h"
#include "vekmon/core/poll_key.h"
#include "vekmon/files/current_directory.h"
#include "vekmon/files/message_file.h"
#include "vekmon/screens/monitor_screen.h"

namespace vekmon {

namespace {

constexpr int kFindRecordSize = 43;
constexpr uint16_t kDosAccessDenied = 5;
// The name starts at byte 30 of the 43-byte DOS find record, which leaves 13 bytes for an 8.3 name
// and its terminator.
constexpr int kFindNameOffset = 0x1E;

pc::Regs Dos(Monitor& m, uint8_t function, uint8_t al = 0, void* data = nullptr) {
  pc::Regs r;
  r.set_ah(function);
  r.set_al(al);
  r.data = data;
  m.machine.Int86(0x21, r);
  return r;
}

int16_t WaitForKey(Monitor& m) {
  int16_t key;
  while ((key = PollKey(m)) == 0)
    m.machine.Idle();
  return key;
}

// From column 1 or 2 the 75 spaces end at column 75 or 76, so the row never wraps.
void Blank(Monitor& m, int column, int row) {
  m.console.GoTo(column, row);
  m.console.Print(std::string(75, ' '));
}

void ShowPath(Monitor& m, const char* path) {
  m.console.GoTo(2, 4);
  PrintMessage(m, kMsgCurrentDirectory);
  PrintFormat(m, ": %s", {FormatArg(path)});
}

void ChangeDirectory(Monitor& m, char* path) {
  char previous[kPathSize];
  std::memcpy(previous, path, kPathSize);
  m.console.GoTo(2, 6);
  PrintMessage(m, kMsgChangeTo);
  m.console.Print(" ");
  const int column = m.console.WhereColumn();
  PrintFormat(m, "%s", {FormatArg(path)});
  // The old path is already on the screen; the cursor goes back to its first character for
  // editing.
  m.console.GoTo(column, 6);
  const int result = EditLine(m, path, 60, false, false);
  Blank(m, 1, 6);
  if (result < 0) {
    std::memcpy(path, previous, kPathSize);
    return;
  }
  if (path[0] == 0) return;
  // Drive numbers count from A = 0, so "c:\" and "C:\" both give 2. A first character below 'A',
  // as in "..", gives a negative number and is refused, so the path has to begin with its drive.
  const int drive = path[0] >= 'a' ? path[0] - 'a' : path[0] - 'A';
  if (drive < 0) {
    ShowMessageBox(m, kMsgInvalidDrive);
    return;
  }
  // Read before the switch, since a refused drive is undone by selecting this one again.
  const uint8_t previousDrive = CurrentDrive(m);
  if (SelectDrive(m, static_cast<uint8_t>(drive)) < drive) {
    ShowMessageBox(m, kMsgInvalidDrive);
    SelectDrive(m, previousDrive);
    return;
  }
  // A directory the user may not enter is told as such; every other failure as not found.
  if (const uint16_t error = ChangeCurrentDirectory(m, path)) {
    std::memcpy(path, previous, kPathSize);
    ShowMessageBox(m, error == kDosAccessDenied ? kMsgAccessDenied : kMsgDirectoryNotFound);
  }
  // Cleared first, or a shorter path would leave the tail of the longer one behind it.
  Blank(m, 2, 4);
  ShowPath(m, path);
}

void EditPattern(Monitor& m, char* pattern) {
  m.console.GoTo(2, 6);
  PrintMessage(m, kMsgPatternPrompt);
  m.console.Print(" ");
  const int column = m.console.WhereColumn();
  PrintFormat(m, "%s", {FormatArg(pattern)});
  m.console.GoTo(column, 6);
  EditLine(m, pattern, 13, false, false);
  Blank(m, 1, 6);
}

void DrawChooser(Monitor& m, const char* path) {
  console::Console& con = m.console;
  con.SetTextColour(m.setup.MonitorTextColour);
  con.SetBackgroundColour(m.setup.MonitorBackColour);
  con.ClearWindow();
  con.GoTo(2, 2);
  PrintMessageInWhite(m, kMsgChooserTitle);
  con.GoTo(2, 24);
  PrintMessage(m, kMsgChooserChange);
  con.Print(",  ");
  PrintMessage(m, kMsgChooserList);
  con.Print(",  ");
  PrintMessage(m, kMsgChooserPattern);
  con.GoTo(2, 25);
  PrintMessage(m, kMsgEscBack);
  ShowPath(m, path);
}

// Rows count within the listing window, which begins at screen row 6, so the prompt in row 17
// stands in screen row 22, below the 15 rows of names.
void PageEnd(Monitor& m) {
  m.console.GoTo(2, 17);
  PrintMessage(m, kMsgPressAnyKey);
  WaitForKey(m);
  m.console.ClearWindow();
}

}  // namespace

void ListDirectory(Monitor& m, const char* pattern) {
  console::Console& con = m.console;
  con.SetWindow(1, 6, 80, 23);
  con.ClearWindow();
  uint8_t record[kFindRecordSize] = {};
  // Function 1Ah must come before the search: DOS writes each match into this record, and 4Fh
  // continues from the search state kept there.
  Dos(m, 0x1A, 0, record);
  pc::Regs r;
  r.set_ah(0x4E);
  r.cx = 0;  // plain files only
  r.data = const_cast<char*>(pattern);
  m.machine.Int86(0x21, r);
  // A directory the user may not read lists nothing, but not as if it were empty.
  if (r.carry() && r.ax == kDosAccessDenied) {
    con.SetWindow(1, 1, 80, 25);
    ShowMessageBox(m, kMsgAccessDenied);
    return;
  }
  int row = 1, column = 0;
  while (!r.carry()) {
    // Checked before a name is printed, so a page of 4 x 15 = 60 names is ended here only when a
    // 61st follows; otherwise the call after the loop ends it.
    if (column == 4) {
      column = 0;
      if (++row > 15) {
        PageEnd(m);
        row = 1;
      }
    }
    con.GoTo(2 + 18 * column, row);
    con.Print(reinterpret_cast<const char*>(record + kFindNameOffset));
    ++column;
    r = pc::Regs{};
    r.set_ah(0x4F);
    m.machine.Int86(0x21, r);
  }
  PageEnd(m);
  con.SetWindow(1, 1, 80, 25);
}

void FileChooser(Monitor& m) {
  console::Console& con = m.console;
  const console::Rect window = con.window();
  const int column = window.left + con.WhereColumn() - 1;
  const int row = window.top + con.WhereRow() - 1;
  con.SetWindow(1, 1, 80, 25);
  // FullScreenSave is shared with the other full-screen displays, so none of them may be opened
  // from within this one.
  con.SaveRectangle({1, 1, 80, 25}, std::span<uint8_t>(m.FullScreenSave));
  char path[kPathSize];
  char pattern[20] = "*.*";
  CurrentDirectory(m, path, kPathSize);
  DrawChooser(m, path);
  for (;;) {
    const int16_t key = PollKey(m);
    if (key == kKeyEsc) break;
    if (key == 'c') {
      ChangeDirectory(m, path);
    } else if (key == 'd') {
      ListDirectory(m, pattern);
    } else if (key == 'f') {
      EditPattern(m, pattern);
    } else if (key == 0) {
      m.machine.Idle();
    }
  }
  // The full window comes first for the restore, and the cursor last, because GoTo counts from the
  // active window.
  con.SetWindow(1, 1, 80, 25);
  con.RestoreRectangle({1, 1, 80, 25}, std::span<const uint8_t>(m.FullScreenSave));
  SetMonitorWindow(m);
  con.GoTo(column, row);
}

}  // namespace vekmon
