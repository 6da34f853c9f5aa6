// The key step of each pass of the terminal loop: poll one key, translate it, send it to the
// board under the 3-tick gate, or run a function key.
#pragma once

#include <cstdint>

#include "vekmon/terminal/monitor.h"

namespace vekmon {

// 0 when no key waits; a character as a signed byte; 256 + scan code (signed) for keys without
// a character.
int16_t PollKey(Monitor& m);

enum class KeyStepResult { Continue, ReceiveSkipped, Restart, Shutdown };

// One key step: KeyCode is polled and translated; a character is sent (the pass then ends,
// ReceiveSkipped); other codes run their function key.
KeyStepResult RunKeyStep(Monitor& m);

}  // namespace vekmon
