// The DIR button's action: the toolkit's file picker on FileName. The caller has hidden the
// mouse cursor, made the window the whole screen and saved the screen.
#pragma once

#include "xfer/core/xfer.h"

namespace xfer {

// The picker's colours: white on blue, and black on light grey for the highlight.
constexpr int16_t kPickerAttr = 0x17;
constexpr int16_t kPickerHighlight = 0x70;

// After a file was chosen FileName holds its full name; after CANCEL the path the user had
// reached. The main screen comes back as it was.
void OpenFileManager(Xfer& x);

}  // namespace xfer
