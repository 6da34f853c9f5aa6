#include "host/frame_writer.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// Unchanged cells between two changed ones are written again when there are at most this
// many: cheaper than moving the cursor over them.
constexpr int kRewriteGap = 3;

}  // namespace

FrameWriter::FrameWriter(TerminalCaps caps, Palette palette, bool colors, GlyphUtf8 glyphs)
    : caps_(std::move(caps)), palette_(palette), colors_(colors), glyphs_(glyphs) {
  pairs_.fg.fill(-1);
  pairs_.bg.fill(-1);
  for (int pair = 1; pair < PairCount(palette_) && pair < 256; ++pair) {
    int fg = 0, bg = 0;
    if (!PairColors(pair, palette_, fg, bg)) continue;
    pairs_.fg[pair] = CursesColor(fg, palette_);
    pairs_.bg[pair] = CursesColor(bg, palette_);
  }
}

void FrameWriter::SetSize(int lines, int columns) {
  caps_.lines = lines;
  caps_.columns = columns;
  regionTop_ = regionBottom_ = -1;  // a resize resets the region on the terminals we know
  valid_ = false;
}

void FrameWriter::SetStyles(const StyleTable& styles) {
  const auto same = [](const CellStyle& a, const CellStyle& b) {
    return a.pair == b.pair && a.bold == b.bold && a.dim == b.dim && a.blink == b.blink &&
           a.underline == b.underline && a.reverse == b.reverse && a.blank == b.blank;
  };
  if (styled_ && std::equal(styles.begin(), styles.end(), styles_.begin(), same)) return;
  styles_ = styles;
  styled_ = true;
  valid_ = false;
}

CellStyle FrameWriter::StyleOf(uint16_t cell, bool monochrome) const {
  const uint8_t attr = static_cast<uint8_t>(cell >> 8);
  return styled_ ? styles_[attr] : StyleForAttribute(attr, monochrome, palette_);
}

FrameWriter::Pen FrameWriter::PenFor(uint16_t cell, bool monochrome) const {
  const CellStyle style = StyleOf(cell, monochrome);
  Pen pen;
  if (colors_ && style.pair > 0 && style.pair < 256) {
    pen.fg = pairs_.fg[style.pair];
    pen.bg = pairs_.bg[style.pair];
  }
  pen.bold = style.bold;
  pen.dim = style.dim;
  pen.blink = style.blink;
  pen.underline = style.underline;
  pen.reverse = style.reverse;
  return pen;
}

// Attributes are switched off only by resetting them all, so a pen that drops one starts
// from the terminal's normal rendition; colours and added attributes are set one by one.
void FrameWriter::SetPen(const Pen& pen) {
  if (penKnown_ && pen == pen_) return;
  const bool drops = !penKnown_ || (pen_.bold && !pen.bold) || (pen_.dim && !pen.dim) ||
                     (pen_.blink && !pen.blink) || (pen_.underline && !pen.underline) ||
                     (pen_.reverse && !pen.reverse) || (pen_.fg >= 0 && pen.fg < 0) ||
                     (pen_.bg >= 0 && pen.bg < 0);
  if (drops) {
    out_ += caps_.normal;
    pen_ = Pen{};
  }
  if (pen.bold && !pen_.bold) out_ += caps_.bold;
  if (pen.dim && !pen_.dim) out_ += caps_.dim;
  if (pen.blink && !pen_.blink) out_ += caps_.blink;
  if (pen.underline && !pen_.underline) out_ += caps_.underline;
  if (pen.reverse && !pen_.reverse) out_ += caps_.reverse;
  if (pen.fg >= 0 && pen.fg != pen_.fg && caps_.foreground) out_ += caps_.foreground(pen.fg);
  if (pen.bg >= 0 && pen.bg != pen_.bg && caps_.background) out_ += caps_.background(pen.bg);
  pen_ = pen;
  penKnown_ = true;
}

// Nothing, a few cells written again, or the shortest move there.
void FrameWriter::MoveTo(int row, int col) {
  if (row == row_ && col == col_) return;
  if (RewriteAhead(row, col)) return;
  out_ += ShortestMove(row, col);
  row_ = row;
  col_ = col;
}

// The fewest bytes among a full move and, from a known row, a carriage return, CR LF (LF
// alone from column 0), relative moves and a column move. A line feed on the scrolling
// region's last row would scroll it, and a relative move stops at the region's margins, so
// those are left out where they would meet one.
std::string FrameWriter::ShortestMove(int row, int col) const {
  std::string best = caps_.moveTo(row, col);
  if (row_ < 0) return best;
  auto consider = [&best](std::string move) {
    if (move.size() < best.size()) best = std::move(move);
  };
  // From column `from` (-1: not known) on the target row to `col`.
  auto across = [&](int from) {
    std::string shortest = caps_.moveTo(row, col);
    auto take = [&shortest](std::string move) {
      if (move.size() < shortest.size()) shortest = std::move(move);
    };
    if (from == col) return std::string();
    if (col == 0) take("\r");
    if (caps_.column) take(caps_.column(col));
    if (from >= 0 && col > from && caps_.right) take(caps_.right(col - from));
    if (from >= 0 && col < from && caps_.left) take(caps_.left(from - col));
    if (col > 0 && caps_.right) take("\r" + caps_.right(col));
    return shortest;
  };
  if (row == row_) consider(across(col_));
  const bool lineFeed = caps_.lineDown == "\n" && row == row_ + 1 && LineFeedStaysInRegion(row_);
  // Where the terminal turns LF into CR LF a line feed alone keeps no column but column 0.
  if (lineFeed && col_ == 0) consider("\n" + across(0));
  if (lineFeed) consider("\r\n" + across(0));
  if (row != row_ && col_ >= 0 && VerticalMoveStaysInRegion(row_, row)) {
    if (row > row_ && caps_.down) consider(caps_.down(row - row_) + across(col_));
    if (row < row_ && caps_.up) consider(caps_.up(row_ - row) + across(col_));
  }
  return best;
}

bool FrameWriter::LineFeedStaysInRegion(int from) const {
  if (regionTop_ >= 0 && from == regionBottom_) return false;
  return from < caps_.lines - 1;
}

// A move up stops at the region's top margin from a row at or below it, a move down at the
// bottom margin from a row at or above it (as xterm and tmux do; DEC's terminals stop there
// only from inside the region, which this covers).
bool FrameWriter::VerticalMoveStaysInRegion(int from, int to) const {
  if (regionTop_ < 0) return true;
  if (to < from) return to >= (from >= regionTop_ ? regionTop_ : 0);
  return to <= (from <= regionBottom_ ? regionBottom_ : caps_.lines - 1);
}

// A few cells ahead on the cursor's row are written again instead of moving over them, when
// the terminal is known to show them and they need no other attributes.
bool FrameWriter::RewriteAhead(int row, int col) {
  if (row != row_ || col_ < 0 || col <= col_ || col - col_ > kRewriteGap) return false;
  for (int c = col_; c < col; ++c) {
    const uint16_t cell = shown_.cells[row * shown_.columns + c];
    if (cell == kUnknownCell || !penKnown_ || !(PenFor(cell, shown_.monochrome) == pen_)) {
      return false;
    }
  }
  for (int c = col_; c < col; ++c)
    AppendGlyph(shown_.cells[row * shown_.columns + c], shown_.monochrome);
  col_ = col;
  return true;
}

void FrameWriter::AppendGlyph(uint16_t cell, bool monochrome) {
  const CellStyle style = StyleOf(cell, monochrome);
  const uint8_t ch = cell & 0xFF;
  if (style.blank || ch == 0) {
    out_ += ' ';
  } else {
    out_.append(glyphs_.bytes[ch].data(), glyphs_.length[ch]);
  }
}

bool FrameWriter::RowEquals(const Frame& frame, int newRow, int oldRow) const {
  return std::memcmp(&frame.cells[newRow * frame.columns], &shown_.cells[oldRow * frame.columns],
                     sizeof(uint16_t) * static_cast<size_t>(frame.columns)) == 0;
}

// A block of rows that moved up (the monitor window scrolling under a fixed status line) is
// moved by the terminal when that saves at least two rows of writing.
FrameWriter::ScrollMove FrameWriter::FindScroll(const Frame& frame) const {
  if (!caps_.scrollRegion || caps_.scrollUp.empty()) return {};
  int top = -1, bottom = -1;
  for (int row = 0; row < frame.rows; ++row) {
    if (RowEquals(frame, row, row)) continue;
    if (top < 0) top = row;
    bottom = row;
  }
  if (top < 0 || bottom - top < 2) return {};
  int inPlace = 0;
  for (int row = top; row <= bottom; ++row)
    inPlace += RowEquals(frame, row, row) ? 1 : 0;
  int best = 0, bestRows = 0;
  for (int by = 1; by < bottom - top; ++by) {
    int rows = 0;
    for (int row = top; row + by <= bottom; ++row)
      rows += RowEquals(frame, row, row + by) ? 1 : 0;
    if (rows > bestRows) {
      best = by;
      bestRows = rows;
    }
  }
  if (best == 0 || bestRows < inPlace + 2) return {};
  // Rows above that also match after the move join the region, so it stays the same from
  // one scroll to the next (the window's blank rows while it fills, the region left set).
  while (top > 0 && RowEquals(frame, top - 1, top - 1 + best))
    --top;
  // So do blank rows below it that stay as they are, where the terminal scrolls in their
  // colour: the cursor waits on the blank row under the last line, and the next lines'
  // text and line feeds scroll the region from there.
  if (caps_.backColorErase || caps_.eraseTakesColor) {
    while (bottom + 1 < frame.rows && RowEquals(frame, bottom + 1, bottom + 1) &&
           IsBlankRow(frame, bottom + 1))
      ++bottom;
  }
  return {top, bottom, best};
}

bool FrameWriter::IsBlankRow(const Frame& frame, int row) const {
  const uint16_t first = frame.At(row, 0);
  if ((first & 0xFF) != ' ' && (first & 0xFF) != 0) return false;
  for (int col = 1; col < frame.columns; ++col) {
    if (frame.At(row, col) != first) return false;
  }
  return true;
}

// The region moves up one row at a time. Before each line feed the frame's row that this
// step carries up off the region's last row is written there, where the cursor already is:
// a stream of lines costs their text and a CR LF each, as on a plain terminal.
void FrameWriter::ScrollRegion(int top, int bottom, int by, const Frame& frame) {
  if (regionTop_ != top || regionBottom_ != bottom) {
    out_ += caps_.scrollRegion(top, bottom);
    regionTop_ = top;
    regionBottom_ = bottom;
    row_ = col_ = -1;  // setting the region homes the cursor
  }
  // With back-colour erase the rows that come in are blanks of the current background: the
  // background of the new bottom row's last cell, which is what a scrolled window fills with.
  const uint16_t fill =
      static_cast<uint16_t>(0x20 | (frame.At(bottom, frame.columns - 1) & 0xFF00));
  const bool colored = caps_.backColorErase || caps_.eraseTakesColor;
  const int columns = frame.columns;
  for (int step = 0; step < by; ++step) {
    StageRow(frame, bottom - by + step, bottom);
    if (row_ == bottom && col_ > 0) {
      out_ += '\r';
      col_ = 0;
    }
    MoveTo(bottom, row_ == bottom && col_ >= 0 ? col_ : 0);
    if (colored) SetPen(PenFor(fill, frame.monochrome));
    out_ += caps_.scrollUp;
    std::copy(&shown_.cells[(top + 1) * columns], &shown_.cells[(bottom + 1) * columns],
              &shown_.cells[top * columns]);
    std::fill_n(&shown_.cells[bottom * columns], columns, colored ? fill : kUnknownCell);
  }
}

// The frame's row `from` drawn on the terminal's row `row`.
void FrameWriter::StageRow(const Frame& frame, int from, int row) {
  staged_.columns = frame.columns;
  staged_.rows = frame.rows;
  staged_.monochrome = frame.monochrome;
  staged_.cursorRow = -1;
  std::copy_n(&frame.cells[from * frame.columns], frame.columns,
              &staged_.cells[row * frame.columns]);
  DrawRow(staged_, row);
}

void FrameWriter::WriteRun(const Frame& frame, int row, int col, int length) {
  MoveTo(row, col);
  const int erase = TrailingErase(frame, row, col, col + length);
  for (int c = col; c < col + length - erase; ++c) {
    const uint16_t cell = frame.At(row, c);
    const bool corner = row == caps_.lines - 1 && c == caps_.columns - 1 && !caps_.wrapGlitch;
    if (corner && (caps_.wrapOff.empty() || caps_.wrapOn.empty())) {
      // The last cell of a terminal that scrolls as soon as it is written stays unwritten.
      row_ = col_ = -1;
      return;
    }
    SetPen(PenFor(cell, frame.monochrome));
    if (corner) out_ += caps_.wrapOff;
    AppendGlyph(cell, frame.monochrome);
    if (corner) out_ += caps_.wrapOn;
    shown_.cells[row * frame.columns + c] = cell;
    ++col_;
  }
  if (erase > 0) {
    // The blanks at the run's end are erased in the pen's colour; the cursor stays put.
    const int from = col + length - erase;
    SetPen(PenFor(frame.At(row, from), frame.monochrome));
    out_ += from + erase == caps_.columns ? caps_.clearToEnd : caps_.eraseChars(erase);
    std::copy_n(&frame.cells[row * frame.columns + from], erase,
                &shown_.cells[row * frame.columns + from]);
    return;
  }
  // After the last column the cursor waits to wrap: on a terminal with the wrap glitch it is
  // still on the row (a carriage return reaches its start); elsewhere it is not known.
  if (col_ >= caps_.columns || col_ >= frame.columns) {
    col_ = -1;
    if (!caps_.wrapGlitch) row_ = -1;
  }
}

// How many blanks of one colour at the end of the run [col, end) an erase paints in fewer bytes
// than writing them (0: none): to the end of the terminal's row with el, else with ech. Only
// where the terminal erases in the current colour, and only for a plain pen, since an erased
// cell shows no underline and no reversed colours.
int FrameWriter::TrailingErase(const Frame& frame, int row, int col, int end) const {
  if (!(caps_.backColorErase || caps_.eraseTakesColor) || end <= col) return 0;
  const uint16_t last = frame.At(row, end - 1);
  if ((last & 0xFF) != ' ' && (last & 0xFF) != 0) return 0;
  const Pen pen = PenFor(last, frame.monochrome);
  if (pen.underline || pen.reverse) return 0;
  int from = end;
  while (from > col && frame.At(row, from - 1) == last)
    --from;
  const int count = end - from;
  const bool toEnd = end == frame.columns && end == caps_.columns && !caps_.clearToEnd.empty();
  const size_t cost = toEnd              ? caps_.clearToEnd.size()
                      : caps_.eraseChars ? caps_.eraseChars(count).size()
                                         : static_cast<size_t>(count);
  return cost < static_cast<size_t>(count) ? count : 0;
}

void FrameWriter::SetCursorMode(int mode) {
  if (mode == cursorMode_) return;
  if (mode == 0) {
    out_ += caps_.cursorHidden;
  } else {
    out_ += caps_.cursorNormal;
    if (mode == 2) out_ += caps_.cursorBlock;
  }
  cursorMode_ = mode;
}

void FrameWriter::PlaceCursor(const Frame& frame) {
  const bool inside = frame.cursorRow >= 0 && frame.cursorRow < frame.rows &&
                      frame.cursorCol >= 0 && frame.cursorCol < frame.columns;
  const CursorLook look = inside ? CursorLookOf(frame.cursorShape) : CursorLook::Hidden;
  if (inside) MoveTo(frame.cursorRow, frame.cursorCol);
  SetCursorMode(look == CursorLook::Hidden ? 0 : look == CursorLook::Underline ? 1 : 2);
}

void FrameWriter::ClearAll() {
  SetPen(Pen{});
  out_ += caps_.clearScreen;
  row_ = col_ = 0;
  shown_.cells.fill(kUnknownCell);
}

std::string FrameWriter::Draw(const Frame& frame) {
  out_.clear();
  if (!valid_ || shown_.rows != frame.rows || shown_.columns != frame.columns ||
      shown_.monochrome != frame.monochrome) {
    ClearAll();
    shown_.rows = frame.rows;
    shown_.columns = frame.columns;
    shown_.monochrome = frame.monochrome;
    valid_ = true;
    deferred_ = {};
    scrolled_ = false;
    repainting_ = true;
  } else {
    repainting_ = false;
    const ScrollMove move = FindScroll(frame);
    // Blanks held back on the cursor's row are written before that row moves or the cursor
    // leaves it, so they are written once, where the cursor already is.
    if (deferred_.row >= 0 && (move.by > 0 || frame.cursorRow != deferred_.row)) {
      WriteDeferred(frame, move);
    }
    if (move.by > 0) {
      FinishCursorRow(frame, move);
      ScrollRegion(move.top, move.bottom, move.by, frame);
    }
    scrolled_ = move.by > 0;
  }
  for (int row = 0; row < frame.rows; ++row)
    DrawRow(frame, row);
  PlaceCursor(frame);
  return out_;
}

// On the row the program is writing, a run of blanks from the cursor to the end of the row
// is held back while other cells of the row change or a line has just scrolled in: the text
// about to come would overwrite them. A terminal without back-colour erase shows a scrolled-in row
// in its own colours, and the window's colour would otherwise be written across it before every
// line's text.
int FrameWriter::HeldBackFrom(const Frame& frame, int row) const {
  // A screen drawn whole (the first frame, a redraw) is a finished screen: nothing held back.
  if (repainting_ || row != frame.cursorRow || frame.cursorCol < 0 ||
      frame.cursorCol >= frame.columns) {
    return frame.columns;
  }
  const uint16_t last = frame.At(row, frame.columns - 1);
  if ((last & 0xFF) != ' ' && (last & 0xFF) != 0) return frame.columns;
  int from = frame.columns;
  while (from > frame.cursorCol && frame.At(row, from - 1) == last)
    --from;
  bool otherChanges = scrolled_;  // a new line came in: its text follows
  for (int col = 0; col < from; ++col)
    otherChanges = otherChanges || frame.At(row, col) != shown_.At(row, col);
  return otherChanges ? from : frame.columns;
}

void FrameWriter::DrawRow(const Frame& frame, int row) {
  const int limit = HeldBackFrom(frame, row);
  bool held = false;
  int col = 0;
  while (col < frame.columns) {
    if (frame.At(row, col) == shown_.At(row, col)) {
      ++col;
      continue;
    }
    if (col >= limit) {
      held = true;
      break;
    }
    int start = col;
    if (row == row_ && col_ >= 0 && col_ < col && col - col_ <= kRewriteGap) start = col_;
    int end = col + 1;  // one past the last changed cell of the run
    for (int next = end; next < limit && next - end <= kRewriteGap; ++next) {
      if (frame.At(row, next) != shown_.At(row, next)) end = next + 1;
    }
    WriteRun(frame, row, start, end - start);
    col = end;
  }
  if (held) {
    deferred_ = {row, limit, frame.At(row, frame.columns - 1)};
  } else if (deferred_.row == row) {
    deferred_ = {};
  }
}

// The held-back row is finished from the cursor on with what the frame now shows there (the
// rest of the line and its blanks), before it scrolls away; in one run, where the cursor is.
void FrameWriter::WriteDeferred(const Frame& frame, const ScrollMove& move) {
  const Deferred d = deferred_;
  deferred_ = {};
  const bool moves = move.by > 0 && d.row >= move.top && d.row <= move.bottom;
  const int now = moves ? d.row - move.by : d.row;
  Frame finished = shown_;
  for (int col = d.from; col < finished.columns; ++col) {
    finished.cells[d.row * finished.columns + col] =
        now >= 0 && now >= (moves ? move.top : 0) ? frame.At(now, col) : d.cell;
  }
  int from = d.from;
  while (from < finished.columns && shown_.At(d.row, from) == finished.At(d.row, from))
    ++from;
  if (from < finished.columns) WriteRun(finished, d.row, from, finished.columns - from);
}

// A frame that caught a line half written finds it finished and moved up: the rest is written
// before the scroll, on the row where the cursor already is, not after it by going back up.
void FrameWriter::FinishCursorRow(const Frame& frame, const ScrollMove& move) {
  const int row = row_;
  if (col_ < 0 || row < move.top + move.by || row > move.bottom) return;
  const int now = row - move.by;  // the row's place in the frame
  int first = 0;
  while (first < frame.columns && frame.At(now, first) == shown_.At(row, first))
    ++first;
  if (first == frame.columns || first < col_) return;
  int end = frame.columns;
  while (frame.At(now, end - 1) == shown_.At(row, end - 1))
    --end;
  Frame finished = shown_;
  std::copy_n(&frame.cells[now * frame.columns + first], end - first,
              &finished.cells[row * frame.columns + first]);
  WriteRun(finished, row, first, end - first);
}

std::string FrameWriter::PlainRow(int row, std::string_view text) {
  out_.clear();
  MoveTo(row, 0);
  SetPen(Pen{});
  out_ += text;
  out_ += caps_.clearToEnd;
  row_ = col_ = -1;
  return out_;
}

std::string FrameWriter::Message(std::string_view text) {
  out_.clear();
  SetPen(Pen{});
  out_ += caps_.clearScreen;
  out_ += text;
  row_ = col_ = -1;
  SetCursorMode(0);
  valid_ = false;
  return out_;
}

std::string FrameWriter::Release() {
  out_.clear();
  if (regionTop_ >= 0 && caps_.scrollRegion) out_ += caps_.scrollRegion(0, caps_.lines - 1);
  regionTop_ = regionBottom_ = -1;
  if (!penKnown_ || !(pen_ == Pen{})) out_ += caps_.normal;
  pen_ = Pen{};
  penKnown_ = true;
  if (cursorMode_ != 1) out_ += caps_.cursorNormal;
  cursorMode_ = 1;
  row_ = col_ = -1;
  valid_ = false;
  return out_;
}

}  // namespace host
