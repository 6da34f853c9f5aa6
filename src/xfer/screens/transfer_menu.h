// The transfer button's menu: send the current file, a new file (asking for its name), or
// leave. Returns to the main loop after one choice.
#pragma once

#include "xfer/core/xfer.h"

namespace xfer {

void RunTransferMenu(Xfer& x);

}  // namespace xfer
