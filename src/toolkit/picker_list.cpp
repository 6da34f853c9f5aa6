// The picker's list: reading the directory the path names, and acting on the chosen entry.
#include <cstdio>
#include <cstring>

#include "toolkit/cursor.h"
#include "toolkit/cursor_stack.h"
#include "toolkit/delay.h"
#include "toolkit/dos_error_box.h"
#include "toolkit/draw.h"
#include "toolkit/file_picker.h"
#include "toolkit/screen_info.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

constexpr char kReadingText[] = "Reading...";
constexpr char kParentEntry[] = "<..";

// The row between the list and the buttons tells when the directory held more names than
// the list takes, and how many it left out; it is blank otherwise.
void ShowCutNote(Toolkit& tk, const FilePicker& fp) {
  const FilePickerParams& p = *fp.params;
  const int16_t row = static_cast<int16_t>(p.bottom - 3);
  const int16_t col = static_cast<int16_t>(p.left + 2);
  const int16_t width = static_cast<int16_t>(p.right - 2 - col + 1);
  if (width <= 0 || row <= fp.names.bottom) return;
  char note[96] = "";
  if (tk.dir.dirTruncated && tk.dir.dirCount > 0) {
    std::snprintf(note, sizeof note,
                  "Only the first %d names are listed: narrow the pattern (%ld left out)",
                  tk.dir.dirCount, static_cast<long>(tk.dir.dirLeftOut));
  }
  const uint16_t offset = static_cast<uint16_t>(col * 2 + row * BytesPerRow(*DetectScreen(tk)));
  PutField(tk, static_cast<uint16_t>(p.attr), offset, width, note);
}

// The path for a directory entry: its parent, or its name and a backslash, then the pattern.
// False when that would not fit in the path.
bool EnterDirectory(FilePicker& fp, const char* entry) {
  char* path = fp.params->path;
  CutPattern(path, fp.PatternBuffer);
  const bool up = std::strcmp(entry, kParentEntry) == 0 && PathUp(path) == 0;
  if (!up) {
    const size_t length = std::strlen(path);
    if (!AppendText(path, entry + 1) || !AppendText(path, "\\")) {
      std::memset(path + length, 0, std::strlen(path + length));
      return false;
    }
  }
  return AppendPattern(path, fp.PatternBuffer);
}

}  // namespace

void ShowFirstEntry(Toolkit& tk) {
  ListView& list = tk.picker.names;
  list.current = list.first = 0;
  ListViewProc(tk, MsgDraw, list);
}

void RefuseWithBeep(Toolkit& tk) {
  Beep(tk, kPickerBeepHz, kPickerBeepLength);
}

int16_t ReadPickerList(Toolkit& tk) {
  FilePicker& fp = tk.picker;
  const FilePickerParams& p = *fp.params;
  ListView& list = fp.names;
  fp.ReadFailed = 0;
  PushCursor(tk);
  ListViewProc(tk, MsgClearInside, list);
  const int16_t row = static_cast<int16_t>(list.top + 1);
  const int16_t col = static_cast<int16_t>(list.left + 2);
  PutText(tk, static_cast<uint16_t>(p.attr), row, col, kReadingText);
  SetCursorPos(tk, row, col);
  if (p.path[1] == ':') SelectLogicalDrive(tk, static_cast<int16_t>(p.path[0] - 64));
  const int16_t r = ReadDirectory(tk, p.path, static_cast<uint16_t>(p.attrMask));
  if (r != 0) {
    ListViewProc(tk, MsgClearInside, list);
    fp.ReadFailed = 1;
    if (r > 0) DosErrorBox(tk, r);
  }
  ShowCutNote(tk, fp);
  PopCursor(tk);
  return r;
}

int16_t ChooseEntry(Toolkit& tk, DialogState& state) {
  FilePicker& fp = tk.picker;
  const ListView& list = fp.names;
  // After a failed read there is nothing to choose.
  if (list.current < 0 || list.current >= tk.dir.dirCount) {
    RefuseWithBeep(tk);
    return ActStay;
  }
  const char* entry = tk.dir.dirNames[static_cast<size_t>(list.current)];
  char* path = fp.params->path;
  char before[kPickerPathMax + 1];
  std::memcpy(before, path, sizeof before);

  if (entry[0] != kDirectoryMark) {
    CutPattern(path, fp.PatternBuffer);
    if (AppendText(path, entry)) return ActClose;
    std::memcpy(path, before, sizeof before);
    RefuseWithBeep(tk);
    return ActStay;
  }
  if (!EnterDirectory(fp, entry)) {
    std::memcpy(path, before, sizeof before);
    RefuseWithBeep(tk);
    return ActStay;
  }
  InputLineProc(tk, MsgDrawContents, fp.pathLine);
  InputLineProc(tk, MsgEnd, fp.pathLine);
  if (ReadPickerList(tk) == 0) {
    ShowFirstEntry(tk);
  } else {
    state.current = kPickerPathLine;
  }
  return ActGoTo;
}

}  // namespace toolkit
