// The file picker: a frame with the path line "DIR:", the list of the names in that directory
// and the buttons LOAD and CANCEL, run as one dialog. It edits the caller's path buffer in
// place; when a file is chosen the buffer holds its full name. One picker is open at a time:
// its records live in the toolkit.
#pragma once

#include <array>
#include <cstdint>

#include "toolkit/button.h"
#include "toolkit/dialog.h"
#include "toolkit/input_line.h"
#include "toolkit/list_view.h"
#include "toolkit/picker_path.h"

namespace toolkit {

struct Toolkit;

// The caller's description of a picker.
struct FilePickerParams {
  int16_t attr;       // frame, label, list entries, button texts
  int16_t highlight;  // path field, current entry, scroll bar, focused button
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
  char* path;        // at least 160 bytes, zero-filled after the text
  int16_t attrMask;  // handed to ReadDirectory; 0x10 lists the subdirectories
};

// FilePickerProc's messages.
constexpr int16_t FpInitParams = 0;
constexpr int16_t FpOpen = 1;
constexpr int16_t FpRun = 2;
constexpr int16_t FpInitWidgets = 100;

// The controls' places in the dialog's table.
constexpr int16_t kPickerPathLine = 0;
constexpr int16_t kPickerList = 1;
constexpr int16_t kPickerLoad = 2;
constexpr int16_t kPickerCancel = 3;

// The refusal tone of the picker: 440 Hz for 10 hundredths.
constexpr uint16_t kPickerBeepHz = 440;
constexpr uint16_t kPickerBeepLength = 10;

// The open picker's records and state.
struct FilePicker {
  InputLine pathLine;
  ListView names;
  Button load;
  Button cancel;
  DialogState state;
  std::array<ControlDesc, 5> controls;  // the four controls and the null end
  FilePickerParams* params;
  int16_t ReadFailed;           // 1 while the last directory read failed
  PickerPattern PatternBuffer;  // the pattern while the path is being changed
};

// 0, except FpRun: 0 when a file was chosen, -1 when the picker was cancelled.
int16_t FilePickerProc(Toolkit& tk, int16_t message, FilePickerParams& params);
// Opens a picker in rows 5-17 of the whole width on `path` and runs it: 0 chosen, -1 cancelled.
int16_t RunFilePicker(Toolkit& tk, int16_t attr, int16_t highlight, char* path);

// Reads the directory the path names into the list, with "Reading..." meanwhile: 0, a DOS
// error code (shown in its box; the list stays blank) or a negative critical error.
int16_t ReadPickerList(Toolkit& tk);
// Acts on the list's current entry: a file ends the dialog (13) with its full name in the
// path; a directory is entered (or left for the parent) and listed (10).
int16_t ChooseEntry(Toolkit& tk, DialogState& state);
// A list just read, drawn with its first entry current.
void ShowFirstEntry(Toolkit& tk);
// The picker's answer to what it does not allow.
void RefuseWithBeep(Toolkit& tk);

int16_t PathLineHandler(Toolkit& tk, DialogState& state);
int16_t FileListHandler(Toolkit& tk, DialogState& state);
int16_t LoadHandler(Toolkit& tk, DialogState& state);
int16_t CancelHandler(Toolkit& tk, DialogState& state);

}  // namespace toolkit
