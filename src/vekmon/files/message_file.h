// The numbered messages of the current language: every text the monitor shows after start-up.
// The message file is scanned from its start on every lookup.
#pragma once

#include <cstdint>

#include "vekmon/core/monitor.h"

namespace vekmon {

// Looks `number` up in `path`; the text (with its line end) goes to MessageText. Returns the
// number, or 0 when it is missing or the file cannot be opened.
int16_t FindMessage(Monitor& m, int16_t number, const char* path);
// Prints the text without its line end, as a format with no arguments.
int16_t PrintMessage(Monitor& m, int16_t number);
// MessageText, without its line end when found.
const char* GetMessage(Monitor& m, int16_t number);
// The text in a red box until ESC.
void ShowMessageBox(Monitor& m, int16_t number);
void ShowTextBox(Monitor& m, int left, int top, int width, int height, int textColour,
                 int background);
// Prints the text with the character after each "~" in `highlight`.
int16_t PrintHotKeyText(Monitor& m, int16_t number, int highlight);

}  // namespace vekmon
