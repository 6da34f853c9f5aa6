// The key step of each pass of the terminal loop: poll one key, translate it, send it to the
// board under the 3-tick gate, or run a function key. While the gate is closed no key is
// read: the keys wait in the keyboard buffer for it.
#pragma once

#include <cstdint>

#include "vekmon/core/monitor.h"
#include "vekmon/core/poll_key.h"

namespace vekmon {

enum class KeyStepResult { Continue, ReceiveSkipped, Restart, Shutdown };

// One key step: KeyCode is polled and translated; a character is sent (the pass then ends,
// ReceiveSkipped); other codes run their function key.
KeyStepResult RunKeyStep(Monitor& m);

}  // namespace vekmon
