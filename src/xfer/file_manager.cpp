/*
 * Puts the saved screen back and clears LastKey, so the key that led here does not act again.
 */
#include "xfer/file_manager.h"

#include "xfer/mouse_keys.h"
#include "xfer/screen.h"

namespace xfer {

void OpenFileManager(Xfer& x) {
  RestoreScreen(x);
  x.console.SetBackgroundColour(console::kLightGray);
  x.console.SetWindow(35, 23, 42, 23);
  x.LastKey = 0;
  MouseCall(x, kMouseShow);
}

}  // namespace xfer
