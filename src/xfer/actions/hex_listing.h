// The bytes of the last transfer as a hex listing on the whole screen (16 a row, a pause
// every 14 rows), then on request the same listing to the printer. The caller has hidden the
// mouse cursor and saved the screen; the listing puts both back.
#pragma once

#include "xfer/core/xfer.h"

namespace xfer {

constexpr int kBytesPerRow = 16;
constexpr int kRowsPerPause = 14;
// The only key that prints.
constexpr char kPrintKey = 'j';

void ShowHexListing(Xfer& x);
// The printout through the DOS printer stream; the number of writes that failed.
int PrintHexListing(Xfer& x);

}  // namespace xfer
