// The main screen's drawing on the text console: coloured panels (with a shadow), text at a
// place of the current window, the whole screen saved and restored, tones and key waits.
#pragma once

#include <span>
#include <string_view>

#include "dosrt/format.h"
#include "xfer/core/panel_buttons.h"
#include "xfer/core/xfer.h"

namespace xfer {

// Text colours of the status messages: blinking light red (failures) and blinking yellow.
constexpr int kFailureColour = console::kLightRed + console::kBlink;  // 140
constexpr int kSuccessColour = console::kYellow + console::kBlink;    // 142

// The status box and the transfer box.
constexpr console::Rect kStatusBox{25, 15, 55, 20};
constexpr console::Rect kTransferBox{45, 7, 75, 12};
constexpr console::Rect kWholeScreen{1, 1, 80, 25};

// The window becomes the rectangle in these colours, cleared; the cursor at its top left.
void DrawPanel(Xfer& x, const console::Rect& r, int background, int text);
// A black shadow two columns right and one row down, then the panel over it.
void DrawShadowPanel(Xfer& x, const console::Rect& r, int background, int text);
void SetWindow(Xfer& x, const console::Rect& r);
// A button's panel in `background` with its label in white; the window stays the panel.
void DrawButton(Xfer& x, const PanelButton& b, int background);
// Every button of `table`, row by row and left to right: the cursor stays after the label of
// the last one on the screen.
void DrawButtons(Xfer& x, std::span<const PanelButton> table, int background);

// Formatted output at the cursor, and at (column, row) of the current window.
template <class... A>
void Print(Xfer& x, std::string_view format, const A&... args) {
  x.console.Print(dosrt::Format(format, {dosrt::Arg(args)...}));
}
template <class... A>
void PrintAt(Xfer& x, int column, int row, std::string_view format, const A&... args) {
  x.console.GoTo(column, row);
  Print(x, format, args...);
}

void SaveScreen(Xfer& x);
void RestoreScreen(Xfer& x);

// The speaker at `hertz` for `milliseconds`.
void Tone(Xfer& x, unsigned hertz, unsigned milliseconds);
// Waits for one key; a key without a character gives 0 and its scan code is taken with it.
uint8_t WaitForKey(Xfer& x);

}  // namespace xfer
