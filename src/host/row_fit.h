// One row short: the 80x25 screen on a terminal of 24 lines, the default size of most terminal
// emulators. The terminal leaves out one row the program is not using and shows the rest; these
// pure functions choose that row and map a frame onto the terminal's rows.
#pragma once

#include <string>

#include "host/screen_frame.h"

namespace host {

constexpr int kNoHiddenRow = -1;

// A row of spaces (or NUL or 0xFF) on one background: nothing of the program shows there.
bool IsBlankRow(const Frame& frame, int row);

// The row to leave out: the previous choice while it is still blank, else a blank top row, a
// blank bottom row, the lowest other blank row, and without any blank row the top row. The
// row the cursor stands on is never left out; a row with text (a status line, a button bar)
// only when no row is blank.
int ChooseHiddenRow(const Frame& frame, int previous);

// `frame` without row `hidden`: the rows below it move up one, and so does the cursor.
void LeaveOutRow(const Frame& frame, int hidden, Frame& fitted);

// The screen row that terminal line `line` (0-based) shows while row `hidden` is left out:
// drawing, the cursor and the mouse all use this one map.
int ScreenRowOf(int line, int hidden);

// The terminal title while a row is hidden ("row 1 of 25 hidden ..."), in German for "de".
std::string HiddenRowTitle(const std::string& language, int hidden, int screenRows,
                           int screenColumns);

// The request shown instead of the screen on a terminal too small for it, in German for "de".
std::string EnlargeRequest(const std::string& language, int termLines, int termCols, int screenRows,
                           int screenColumns);

// What asks an xterm-compatible terminal (TERM xterm*, which VTE and Konsole give too) to grow
// to the screen's size; empty for other terminals or when it is big enough.
std::string GrowRequest(const std::string& term, int termLines, int termCols, int screenRows,
                        int screenColumns);

}  // namespace host
