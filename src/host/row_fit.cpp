/*
 * Picks one row of a text frame to leave out when the terminal is a line short, and builds the
 * frame without it. ChooseHiddenRow() decides from blank rows and the visible cursor;
 * LeaveOutRow() and ScreenRowOf() must then be given the same row, or the cells and the line
 * mapping disagree. The remaining functions build the title and the requests for a larger
 * terminal. Nothing is kept between calls, so the caller passes the previous choice back in.
 */
#include "host/row_fit.h"

#include "host/notice_texts.h"

#include <algorithm>

namespace host {

namespace {

bool IsSpace(uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

bool CursorOn(const Frame& frame, int row) {
  return row == frame.cursorRow && CursorLookOf(frame.cursorShape) != CursorLook::Hidden &&
         frame.cursorCol >= 0 && frame.cursorCol < frame.columns;
}

bool MayHide(const Frame& frame, int row) {
  return row >= 0 && row < frame.rows && !CursorOn(frame, row) && IsBlankRow(frame, row);
}

}  // namespace

bool IsBlankRow(const Frame& frame, int row) {
  if (row < 0 || row >= frame.rows || frame.columns == 0) return false;
  // Only the three background bits count: the foreground colour of a space does not show.
  const uint8_t background = (frame.At(row, 0) >> 12) & 0x07;
  for (int col = 0; col < frame.columns; ++col) {
    const uint16_t cell = frame.At(row, col);
    if (!IsSpace(cell & 0xFF) || ((cell >> 12) & 0x07) != background) return false;
  }
  return true;
}

// Keeping the previous row while it qualifies stops the view from jumping as text comes and
// goes elsewhere.
int ChooseHiddenRow(const Frame& frame, int previous) {
  if (frame.rows <= 1) return kNoHiddenRow;
  if (MayHide(frame, previous)) return previous;
  const int bottom = frame.rows - 1;
  if (MayHide(frame, 0)) return 0;
  if (MayHide(frame, bottom)) return bottom;
  for (int row = bottom - 1; row > 0; --row)
    if (MayHide(frame, row)) return row;
  // No row qualified. Row 1 exists here, because a frame of a single row returned at the start.
  return CursorOn(frame, 0) ? 1 : 0;
}

void LeaveOutRow(const Frame& frame, int hidden, Frame& fitted) {
  fitted = frame;
  if (hidden < 0 || hidden >= frame.rows) return;
  fitted.rows = frame.rows - 1;
  const auto first = frame.cells.begin();
  const int columns = frame.columns;
  // With 25 rows and row 10 hidden, rows 11 to 24 land on 10 to 23; the old row 24 stays in the
  // array, beyond the new row count.
  std::copy(first + (hidden + 1) * columns, first + frame.rows * columns,
            fitted.cells.begin() + hidden * columns);
  if (frame.cursorRow > hidden) --fitted.cursorRow;
}

int ScreenRowOf(int line, int hidden) {
  return hidden >= 0 && line >= hidden ? line + 1 : line;
}

std::string HiddenRowTitle(const std::string& language, int hidden, int screenRows,
                           int screenColumns) {
  return HiddenRowText(language, hidden, screenRows, screenColumns);
}

std::string EnlargeRequest(const std::string& language, int termLines, int termCols, int screenRows,
                           int screenColumns) {
  const std::string wanted = std::to_string(screenColumns) + "x" + std::to_string(screenRows);
  const std::string has = std::to_string(termCols) + "x" + std::to_string(termLines);
  if (language == "de")
    return "Bitte das Terminal auf " + wanted + " vergr\u00f6\u00dfern (es hat " + has + ")";
  return "Please enlarge the terminal to " + wanted + " (it is " + has + ")";
}

std::string GrowRequest(const std::string& term, int termLines, int termCols, int screenRows,
                        int screenColumns) {
  if (!term.starts_with("xterm") || (termLines >= screenRows && termCols >= screenColumns))
    return {};
  // The larger of each size is asked for, so nothing shrinks: 120 columns by 24 lines with an
  // 80x25 screen requests 25 lines and 120 columns.
  return "\x1b[8;" + std::to_string(std::max(termLines, screenRows)) + ";" +
         std::to_string(std::max(termCols, screenColumns)) + "t";
}

}  // namespace host
