/*
 * Runs the toolkit's file picker on FileName between two MouseInit calls, then restores the saved
 * screen, the background colour, a small text window and the mouse cursor.
 */
#include "xfer/actions/file_manager.h"

#include "toolkit/file_picker.h"
#include "toolkit/mouse.h"
#include "xfer/core/critical_error.h"
#include "xfer/core/mouse_keys.h"
#include "xfer/core/screen.h"

namespace xfer {

void OpenFileManager(Xfer& x) {
  // The program passes 15, which shows light grey as a background.
  x.console.SetBackgroundColour(console::kWhite);
  x.console.ClearWindow();
  x.console.SetTextColour(console::kYellow);
  PrintAt(x, 25, 2, "%s", x.edition.fileManagerTitle);
  // Must be in place before the picker starts, as the picker reads the disk.
  InstallCriticalErrorHandler(x);
  toolkit::MouseInit(x.toolkit, 1);
  toolkit::RunFilePicker(x.toolkit, kPickerAttr, kPickerHighlight, x.FileName);
  toolkit::MouseInit(x.toolkit, 0);
  x.console.ClearWindow();
  RestoreScreen(x);
  x.console.SetBackgroundColour(console::kLightGray);
  x.console.SetWindow(35, 23, 42, 23);
  x.LastKey = 0;
  MouseCall(x, kMouseShow);
}

}  // namespace xfer
