/*
 * Builds a file-choosing dialog from an edit line, a list and two buttons, and runs it. Each
 * message stores the caller's parameter record in the toolkit's single picker before acting, so
 * that record must live as long as the picker is in use. The order matters: defaults, then the
 * caller's changes, then opening, which places the widgets, fills the control table, reads the
 * directory and draws, and last the run. The answer is read from the dialog state the run leaves
 * behind.
 */
#include "toolkit/file_picker.h"

#include <cstring>

#include "toolkit/box.h"
#include "toolkit/char_filter.h"
#include "toolkit/dos_helpers.h"
#include "toolkit/draw.h"
#include "toolkit/screen_info.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

// The label and the buttons, each with its column from the frame's left edge.
constexpr char kDirLabel[] = "DIR:";
constexpr int16_t kDirLabelCol = 2;
// The label fills columns 2 to 5, which leaves one blank before the path.
constexpr int16_t kPathCol = 7;
constexpr char kLoadText[] = "\xF0 LOAD \xF0";
constexpr int16_t kLoadCol = 5;
constexpr char kCancelText[] = "\xF0 CANCEL \xF0";
constexpr int16_t kCancelCol = 17;

constexpr char kAllFiles[] = "*.*";

// Initialising a list clears its whole record, so the items pointer has to be set after it.
void InitWidgets(Toolkit& tk, FilePicker& fp) {
  ListViewProc(tk, MsgInit, fp.names);
  fp.names.items = tk.dir.dirNames.data();
  InputLineProc(tk, MsgInit, fp.pathLine);
  ButtonProc(tk, MsgInit, fp.load);
  ButtonProc(tk, MsgInit, fp.cancel);
}

// An unframed one-row button whose box is its text's cells.
void PlaceButton(Button& b, const FilePickerParams& p, int16_t col, const char* text,
                 int16_t focused) {
  b.attr = p.attr;
  b.focusAttr = p.highlight;
  b.top = b.bottom = b.textRow = static_cast<int16_t>(p.bottom - 2);
  b.left = b.textCol = static_cast<int16_t>(p.left + col);
  // The right edge is inclusive: eight characters from column 5 end at column 12.
  b.right = static_cast<int16_t>(b.left + std::strlen(text) - 1);
  b.text = text;
  b.focused = focused;
}

void PlaceWidgets(Toolkit& tk, FilePicker& fp) {
  const FilePickerParams& p = *fp.params;
  InputLine& line = fp.pathLine;
  line.labelAttr = p.attr;
  line.labelRow = static_cast<int16_t>(p.top + 1);
  line.labelCol = static_cast<int16_t>(p.left + kDirLabelCol);
  line.label = kDirLabel;
  line.attr = p.highlight;
  line.row = static_cast<int16_t>(p.top + 1);
  line.col = static_cast<int16_t>(p.left + kPathCol);
  // The field stops one column short of the frame: with edges 0 and 79 it has 72 cells, columns 7
  // to 78.
  line.width = static_cast<int16_t>(p.right - (p.left + kPathCol));
  line.maxLen = kPickerPathMax;
  line.charClass = ClassUpper | ClassWildPath;
  line.buffer = p.path;

  ListView& list = fp.names;
  list.top = static_cast<int16_t>(p.top + 2);
  list.left = static_cast<int16_t>(p.left + 2);
  // For a frame in rows 5 to 17 the list box takes rows 7 to 13 and the buttons row 15.
  list.bottom = static_cast<int16_t>(p.bottom - 4);
  list.right = static_cast<int16_t>(p.right - 2);
  list.attr = p.attr;
  list.highlightAttr = list.scrollAttr = p.highlight;

  PlaceButton(fp.load, p, kLoadCol, kLoadText, 1);
  PlaceButton(fp.cancel, p, kCancelCol, kCancelText, 0);
  // The press that opened the picker is not a press inside it.
  tk.mouse.leftDown = 0;
}

// An empty path becomes the current directory with every file.
void StartInCurrentDirectory(Toolkit& tk, char* path) {
  if (path[0] != '\0') return;
  GetCurrentDir(tk, path);
  const size_t length = std::strlen(path);
  if (length == 0 || path[length - 1] != '\\') AppendText(path, "\\");
  AppendText(path, kAllFiles);
}

void Open(Toolkit& tk, FilePicker& fp) {
  FilePickerParams& p = *fp.params;
  InitWidgets(tk, fp);
  PlaceWidgets(tk, fp);
  StartInCurrentDirectory(tk, p.path);
  fp.controls = {ControlDesc{KindInputLine, &fp.pathLine, nullptr, PathLineHandler},
                 ControlDesc{KindListView, &fp.names, nullptr, FileListHandler},
                 ControlDesc{KindButton, &fp.load, nullptr, LoadHandler},
                 ControlDesc{KindButton, &fp.cancel, nullptr, CancelHandler}, ControlDesc{}};
  DialogProc(tk, DlgInit, fp.controls.data(), fp.state);
  const auto attr = static_cast<uint16_t>(p.attr);
  FillRect(tk, attr, p.top, p.left, p.bottom, p.right);
  DrawBox(tk, attr, 0, p.top, p.left, p.bottom, p.right);
  ReadPickerList(tk);
  CutPattern(p.path, fp.PatternBuffer);
  AppendPattern(p.path, fp.PatternBuffer);
  // Columns count from 1 here, so length + 1 puts the cursor just behind the last character. This
  // also sets the scroll, so it comes before the drawing: a path longer than the field then shows
  // its end.
  InputLineProc(tk, MsgSetColumn, fp.pathLine, static_cast<int16_t>(std::strlen(p.path) + 1));
  DialogProc(tk, DlgDraw, fp.controls.data(), fp.state);
}

int16_t Run(Toolkit& tk, FilePicker& fp) {
  DialogProc(tk, DlgRun, fp.controls.data(), fp.state);
  // Two ways out count as cancelling: ending on the CANCEL button, or Esc whichever control was
  // current.
  const bool cancelled =
      fp.state.current == kPickerCancel || static_cast<uint16_t>(fp.state.key) == KeyEsc;
  return cancelled ? -1 : 0;
}

void InitParams(Toolkit& tk, FilePickerParams& p) {
  const ScreenInfo& screen = *DetectScreen(tk);
  // Clearing the record leaves path null; the caller must set it before FpOpen, which reads its
  // first byte.
  p = FilePickerParams{};
  p.attr = static_cast<int16_t>(tk.colours.normal);
  p.highlight = static_cast<int16_t>(tk.colours.highlight);
  p.bottom = static_cast<int16_t>(screen.rows - 1);
  p.right = screen.columns == 40 ? 39 : 79;
  p.attrMask = kAttrDirectory;
}

}  // namespace

int16_t FilePickerProc(Toolkit& tk, int16_t message, FilePickerParams& params) {
  FilePicker& fp = tk.picker;
  fp.params = &params;
  switch (message) {
    case FpInitParams:
      InitParams(tk, params);
      return 0;
    case FpOpen:
      Open(tk, fp);
      return 0;
    case FpRun:
      return Run(tk, fp);
    case FpInitWidgets:
      InitWidgets(tk, fp);
      return 0;
    default:
      return 0;
  }
}

int16_t RunFilePicker(Toolkit& tk, int16_t attr, int16_t highlight, char* path) {
  FilePickerParams params;
  FilePickerProc(tk, FpInitParams, params);
  params.attr = attr;
  params.highlight = highlight;
  params.path = path;
  params.top = 5;
  params.bottom = 17;
  params.left = 0;
  // A width of exactly 80 gives the wide frame; any other gets 40 columns.
  params.right = DetectScreen(tk)->columns == 80 ? 79 : 39;
  FilePickerProc(tk, FpOpen, params);
  const int16_t result = FilePickerProc(tk, FpRun, params);
  tk.picker.params = nullptr;  // the record was this call's own
  return result;
}

}  // namespace toolkit
