// Writes frames to the terminal as the bytes that change what it shows, with the terminal's
// own state kept across frames: the attributes stay set, the cursor stays where the last
// write left it, and a scrolled block of rows moves with the terminal's scrolling region when
// that is shorter than rewriting it. Only the cells that differ from what the terminal shows
// are sent. The terminal screen draws every frame with it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "host/no_color_styles.h"
#include "host/screen_frame.h"
#include "host/screen_text.h"
#include "host/terminal_colors.h"

namespace host {

// What the writer needs of the terminal, as terminfo gives it. An empty string or function
// is a capability the terminal lacks.
struct TerminalCaps {
  std::function<std::string(int row, int col)> moveTo;  // cup
  std::function<std::string(int col)> column;           // hpa
  // Relative moves by n cells: cud, cuu, cuf, cub.
  std::function<std::string(int n)> down, up, right, left;
  std::function<std::string(int n)> eraseChars;                  // ech
  std::string lineDown;                                          // cud1 ("\n": a line feed)
  std::function<std::string(int top, int bottom)> scrollRegion;  // csr
  std::function<std::string(int color)> foreground;              // setaf
  std::function<std::string(int color)> background;              // setab
  std::string scrollUp;                                          // ind
  std::string normal;                                            // sgr0
  std::string bold, dim, blink, underline, reverse;
  std::string clearScreen;                              // clear
  std::string clearToEnd;                               // el
  std::string cursorHidden, cursorNormal, cursorBlock;  // civis, cnorm, cvvis
  std::string wrapOff, wrapOn;                          // rmam, smam
  bool backColorErase = false;  // bce: erased and scrolled-in cells take the background
  // Erasing (el, ech) and scrolling fill with the current background, whether the terminal
  // says bce or not (tmux does, without saying so).
  bool eraseTakesColor = false;
  bool wrapGlitch = false;  // xenl: writing the last column does not wrap at once
  int lines = 25;
  int columns = 80;
};

// The curses colours of a palette, for turning a cell's colour pair into setaf/setab.
struct PairColorTable {
  std::array<int, 256> fg{};
  std::array<int, 256> bg{};
};

class FrameWriter {
 public:
  FrameWriter(TerminalCaps caps, Palette palette, bool colors, GlyphUtf8 glyphs);

  // The terminal's state is unknown (a child ran, the size changed): the next frame clears
  // the screen and draws every cell.
  void Invalidate() { valid_ = false; }
  void SetSize(int lines, int columns);
  // Draws the attributes with these styles instead of their colours (a writer made without
  // colours); a table that differs from the last one redraws every cell.
  void SetStyles(const StyleTable& styles);

  // The bytes that bring the terminal from what it shows to `frame`, ending with the cursor
  // placed (or hidden) as the frame has it.
  std::string Draw(const Frame& frame);
  // A row of plain text in the terminal's own colours below the frame (the host's notice),
  // cleared to the end of the row.
  std::string PlainRow(int row, std::string_view text);
  // The whole screen cleared with a line of plain text at the top (the enlarge request); the
  // cursor hidden. What the terminal shows is then unknown to the next Draw.
  std::string Message(std::string_view text);
  // Undoes what the writer left set: the scrolling region and the attributes.
  std::string Release();
  // Cells were held back: a frame drawn soon with nothing else changed writes them.
  bool HoldsBack() const { return deferred_.row >= 0; }

 private:
  struct Pen {
    int fg = -1;  // -1: the terminal's own colour
    int bg = -1;
    bool bold = false, dim = false, blink = false, underline = false, reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  static constexpr uint16_t kUnknownCell = 0xFFFF;
  struct ScrollMove {
    int top = 0, bottom = 0, by = 0;  // by 0: no move
  };
  struct Deferred {
    int row = -1;
    int from = 0;
    uint16_t cell = 0;
  };

  CellStyle StyleOf(uint16_t cell, bool monochrome) const;
  Pen PenFor(uint16_t cell, bool monochrome) const;
  void SetPen(const Pen& pen);
  void MoveTo(int row, int col);
  std::string ShortestMove(int row, int col) const;
  bool LineFeedStaysInRegion(int from) const;
  bool VerticalMoveStaysInRegion(int from, int to) const;
  int TrailingErase(const Frame& frame, int row, int col, int end) const;
  bool RewriteAhead(int row, int col);
  void AppendGlyph(uint16_t cell, bool monochrome);
  ScrollMove FindScroll(const Frame& frame) const;
  void DrawRow(const Frame& frame, int row);
  int HeldBackFrom(const Frame& frame, int row) const;
  void WriteDeferred(const Frame& frame, const ScrollMove& move);
  void FinishCursorRow(const Frame& frame, const ScrollMove& move);
  void ScrollRegion(int top, int bottom, int by, const Frame& frame);
  void StageRow(const Frame& frame, int from, int row);
  bool IsBlankRow(const Frame& frame, int row) const;
  void WriteRun(const Frame& frame, int row, int col, int length);
  void PlaceCursor(const Frame& frame);
  void SetCursorMode(int mode);
  void ClearAll();
  bool RowEquals(const Frame& frame, int newRow, int oldRow) const;

  TerminalCaps caps_;
  Palette palette_;
  bool colors_;
  GlyphUtf8 glyphs_;
  PairColorTable pairs_;
  bool styled_ = false;  // styles_ holds the table of SetStyles
  StyleTable styles_{};

  std::string out_;
  bool valid_ = false;
  Frame shown_;   // the cells the terminal shows (kUnknownCell where it is not known)
  int row_ = -1;  // the terminal's cursor, -1 when not known
  int col_ = -1;
  bool penKnown_ = false;
  Pen pen_;
  int regionTop_ = -1;  // the scrolling region left set, -1 for the whole screen
  int regionBottom_ = -1;
  int cursorMode_ = -1;  // 0 hidden, 1 normal, 2 block, -1 not known
  Deferred deferred_;
  Frame staged_;  // a frame's row on its way to another terminal row (only that row is set)
  bool scrolled_ = false;    // the frame being drawn began with a scroll
  bool repainting_ = false;  // the frame being drawn began with a cleared screen
};

}  // namespace host
