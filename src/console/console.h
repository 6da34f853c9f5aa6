// The text console that vekmon's screens and xfer's main screen draw with: a window on the
// text screen, the current attribute, output with control characters, saved rectangles, keys,
// delays and the speaker. Each program creates one Console on its pc::Machine.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pc/machine/machine.h"

namespace console {

// The 16 console colours, in BIOS attribute order.
enum Colour : uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGray,
  kDarkGray,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};
// Added to a text colour: the text blinks.
constexpr int kBlink = 128;

// A rectangle of the screen in 1-based screen coordinates, edges included.
struct Rect {
  int left;
  int top;
  int right;
  int bottom;
};

// Bytes a saved rectangle takes: character and attribute per cell.
constexpr int RectBytes(const Rect& r) {
  return (r.right - r.left + 1) * (r.bottom - r.top + 1) * 2;
}

class Console {
 public:
  // Starts with the whole screen as window and light gray on black.
  explicit Console(pc::Machine& machine);

  // --- Window and attribute -----------------------------------------------------------------
  // A rectangle that does not lie on the screen is ignored; otherwise the cursor goes to the
  // window's (1, 1).
  void SetWindow(int left, int top, int right, int bottom);
  Rect window() const { return window_; }
  // 0-15; 128 and above also blink.
  void SetTextColour(int colour);
  // Only the low three bits count: 8-15 show as 0-7.
  void SetBackgroundColour(int colour);
  uint8_t attribute() const { return attribute_; }
  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }

  // --- Cursor and clearing ------------------------------------------------------------------
  // Blanks in the current attribute; the cursor to (1, 1).
  void ClearWindow();
  // Blanks from the cursor to the window's right edge; the cursor stays.
  void ClearToEndOfLine();
  // Relative to the window; a position outside it is ignored.
  void GoTo(int column, int row);
  // Where the hardware cursor stands, relative to the window.
  int WhereColumn();
  int WhereRow();
  // The standard underline cursor of the display in use.
  void CursorShapeNormal();

  // --- Output -------------------------------------------------------------------------------
  // Code page 437 bytes at the cursor in the current attribute. CR goes to column 1, LF one
  // row down in the same column, BS one column left without erasing, BEL rings; the right
  // edge wraps onto the next row and leaving the last row scrolls the window up.
  void Print(std::string_view text);
  void PutChar(uint8_t ch);

  // --- Saved rectangles ---------------------------------------------------------------------
  // Screen coordinates, not window ones. 1 when copied; 0 when the rectangle is not on the
  // screen or the buffer holds fewer than RectBytes.
  int SaveRectangle(const Rect& rect, std::span<uint8_t> buffer) const;
  int RestoreRectangle(const Rect& rect, std::span<const uint8_t> buffer);

  // --- Keyboard -----------------------------------------------------------------------------
  // True when ReadKey would not wait.
  bool KeyWaiting();
  // Waits for a key, no echo. A key without a character gives 0, then its scan code.
  uint8_t ReadKey();

  // --- Time and speaker ---------------------------------------------------------------------
  void Delay(unsigned milliseconds);
  // Frequencies below 19 Hz do not fit the timer's divisor and are ignored.
  void ToneOn(unsigned hertz);
  void ToneOff();

 private:
  // A cursor position in 1-based screen coordinates.
  struct Place {
    int column;
    int row;
  };

  bool OnScreen(const Rect& rect) const;
  Place HardwareCursor();
  void MoveHardwareCursor(const Place& at);
  // The output position: the hardware cursor, kept inside the window.
  Place OutputPlace();
  void Emit(Place& at, uint8_t ch);
  void ScrollWindowUp();

  pc::Machine& machine_;
  Rect window_;
  uint8_t attribute_ = 0x07;
  // The scan code still owed after a 0 from ReadKey, or -1.
  int pendingScan_ = -1;
};

}  // namespace console
