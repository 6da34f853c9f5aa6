// The DIR button's action. The caller has hidden the mouse cursor and saved the screen.
#pragma once

#include "xfer/xfer.h"

namespace xfer {

// The file picker dialog is not part of xfer yet: the button brings the main screen back
// unchanged and FileName stays as it is.
void OpenFileManager(Xfer& x);

}  // namespace xfer
