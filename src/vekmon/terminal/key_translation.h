// Turning a polled key into what the board monitor expects: one table outside the board's
// edit buffer, one inside it, where the PC's cursor block becomes the editor's control codes
// and the keys that lead to the board's save/load question are watched.
#pragma once

#include <cstdint>

#include "vekmon/core/terminal_state.h"

namespace vekmon {

// What the translation asks of its caller besides the new key code.
struct KeyTranslation {
  bool showTransferMenu = false;  // run the local save/load prompt
};

// Translates state.KeyCode in place (SendCount, SendBuffer[1], CursorKeyFlag and the edit-key
// history change with it).
KeyTranslation TranslateKey(TerminalState& state);

}  // namespace vekmon
