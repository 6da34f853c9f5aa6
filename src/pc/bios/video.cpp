/*
 * Emulates a text display whose whole state, apart from the adapter kind, lives in the machine's
 * memory: mode, size, active page and cursors in the BIOS data area, characters and attributes in
 * video memory. The accessors read those fields afresh on each call, so a program that writes them
 * directly changes what the adapter does next. SetMode fills in the fields and blanks the screen;
 * Int10 maps the BIOS functions onto the other methods, and View gathers the active page for the
 * host. Cell is the one place that turns page, row and column into an address.
 */
#include "pc/bios/video.h"

#include <algorithm>
#include <cstring>

#include "pc/bios/bios_data_area.h"

namespace pc {

namespace {
constexpr uint8_t kBlankAttr = 0x07;
}  // namespace

void VideoAdapter::SetMode(uint8_t mode, int rows) {
  Memory& mem = machine_.memory();
  const int cols = mode <= 1 ? 40 : 80;
  const bool mono = mode == 7 || mode == 15;
  // These two adapters get 25 rows whatever the caller asked for.
  if (kind_ == AdapterKind::Mda || kind_ == AdapterKind::Cga) rows = 25;
  // The mode byte has to be stored before the clearing loop below, because segment() reads it back
  // to choose B000 or B800.
  mem.WriteByte(bda::kSegment, bda::kVideoMode, mode);
  mem.WriteWord(bda::kSegment, bda::kColumns, static_cast<uint16_t>(cols));
  // Pages start on 2 KiB boundaries: 2048 bytes for 40x25, 4096 for 80x25, 8192 for 80x50.
  const int pageBytes = cols * rows * 2;
  // Adding 0x7FF and masking rounds up to the next 2 KiB: 80x43 needs 6880 bytes and gets 8192.
  mem.WriteWord(bda::kSegment, bda::kPageSize, static_cast<uint16_t>((pageBytes + 0x7FF) & ~0x7FF));
  mem.WriteWord(bda::kSegment, bda::kPageStart, 0);
  mem.WriteByte(bda::kSegment, bda::kActivePage, 0);
  mem.WriteWord(bda::kSegment, bda::kCrtcBase, mono ? 0x3B4 : 0x3D4);
  mem.WriteByte(bda::kSegment, bda::kLastRow, static_cast<uint8_t>(rows - 1));
  mem.WriteWord(bda::kSegment, bda::kCursorShape, mono ? 0x0B0C : 0x0607);
  for (int page = 0; page < 8; ++page) {
    mem.WriteWord(bda::kSegment, static_cast<uint16_t>(bda::kCursorPos + 2 * page), 0);
  }
  uint8_t* base = mem.At(segment(), 0);
  // Blanks the full 32 KiB, not just page 0, so the other pages hold no text from the earlier
  // mode.
  for (int i = 0; i < 0x8000; i += 2) {
    base[i] = ' ';
    base[i + 1] = kBlankAttr;
  }
}

uint8_t VideoAdapter::mode() const {
  return machine_.memory().ReadByte(bda::kSegment, bda::kVideoMode);
}
int VideoAdapter::columns() const {
  return machine_.memory().ReadWord(bda::kSegment, bda::kColumns);
}
int VideoAdapter::rows() const {
  // The data area keeps the number of the last row, so 24 means 25 rows.
  return machine_.memory().ReadByte(bda::kSegment, bda::kLastRow) + 1;
}
uint8_t VideoAdapter::activePage() const {
  return machine_.memory().ReadByte(bda::kSegment, bda::kActivePage);
}
uint16_t VideoAdapter::PageOffset(uint8_t page) const {
  return static_cast<uint16_t>(page * machine_.memory().ReadWord(bda::kSegment, bda::kPageSize));
}

int VideoAdapter::CursorRow(uint8_t page) const {
  // Each page has one cursor word, column in the low byte and row in the high byte, hence the + 1
  // here. The mask keeps the index within the eight words.
  return machine_.memory().ReadByte(bda::kSegment,
                                    static_cast<uint16_t>(bda::kCursorPos + 2 * (page & 7) + 1));
}
int VideoAdapter::CursorCol(uint8_t page) const {
  return machine_.memory().ReadByte(bda::kSegment,
                                    static_cast<uint16_t>(bda::kCursorPos + 2 * (page & 7)));
}
void VideoAdapter::SetCursor(uint8_t page, int row, int col) {
  machine_.memory().WriteWord(bda::kSegment,
                              static_cast<uint16_t>(bda::kCursorPos + 2 * (page & 7)),
                              static_cast<uint16_t>(((row & 0xFF) << 8) | (col & 0xFF)));
}
uint16_t VideoAdapter::CursorShape() const {
  return machine_.memory().ReadWord(bda::kSegment, bda::kCursorShape);
}

uint8_t* VideoAdapter::Cell(uint8_t page, int row, int col) const {
  // In 80x25, page 1, row 2, column 3 is 4096 + (2 * 80 + 3) * 2 = 4422. The cast wraps the offset
  // at 64 KiB, as a segment offset does.
  const uint16_t offset = static_cast<uint16_t>(PageOffset(page) + (row * columns() + col) * 2);
  return machine_.memory().At(segment(), offset);
}

uint8_t VideoAdapter::CharAt(int row, int col) const {
  return Cell(activePage(), row, col)[0];
}
uint8_t VideoAdapter::AttrAt(int row, int col) const {
  return Cell(activePage(), row, col)[1];
}

void VideoAdapter::PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  uint8_t* cell = Cell(activePage(), row, col);
  cell[0] = ch;
  cell[1] = attr;
}

void VideoAdapter::Scroll(int top, int left, int bottom, int right, int lines, uint8_t attr) {
  // Corners past the edge are pulled in, so a caller may pass 255 for "to the end"; a rectangle
  // that is then empty changes nothing.
  if (bottom >= rows()) bottom = rows() - 1;
  if (right >= columns()) right = columns() - 1;
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // Scrolling by the full height or more leaves no old row in view, so it becomes a plain clear.
  // It also keeps the loops below inside the rectangle.
  if (lines == 0 || lines >= height || -lines >= height) lines = 0;
  // A row's cells from `left` to `right` lie side by side in video memory: each row moves,
  // or is cleared, as one block.
  const uint8_t page = activePage();
  const size_t bytes = 2 * static_cast<size_t>(right - left + 1);
  auto copyRow = [&](int to, int from) {
    std::memmove(Cell(page, to, left), Cell(page, from, left), bytes);
  };
  auto clearRow = [&](int row) {
    uint8_t* cell = Cell(page, row, left);
    for (int c = left; c <= right; ++c, cell += 2) {
      cell[0] = ' ';
      cell[1] = attr;
    }
  };
  if (lines == 0) {
    for (int r = top; r <= bottom; ++r)
      clearRow(r);
  } else if (lines > 0) {
    // Moving up goes from the top down, so each row is read before it is overwritten. With rows 0
    // to 24 and one line, rows 1 to 24 land on 0 to 23 and row 24 is cleared.
    for (int r = top; r + lines <= bottom; ++r)
      copyRow(r, r + lines);
    for (int r = bottom - lines + 1; r <= bottom; ++r)
      clearRow(r);
  } else {
    const int n = -lines;
    // Moving down has to start at the bottom for the same reason; from the top, the first row
    // would be copied over and over.
    for (int r = bottom; r - n >= top; --r)
      copyRow(r, r - n);
    for (int r = top; r < top + n; ++r)
      clearRow(r);
  }
}

void VideoAdapter::Teletype(uint8_t ch) {
  const uint8_t page = activePage();
  int row = CursorRow(page);
  int col = CursorCol(page);
  switch (ch) {
    case 0x07:
      machine_.Bell();
      // Leaves at once, since BEL does not move the cursor.
      return;
    case 0x08:
      if (col > 0) --col;
      break;
    case 0x0D:
      col = 0;
      break;
    case 0x0A:
      ++row;
      break;
    default:
      // Only the character is written; the cell keeps its attribute.
      Cell(page, row, col)[0] = ch;
      // The wrap happens right after the last column is filled, so a character in the bottom right
      // cell scrolls the screen at once.
      if (++col >= columns()) {
        col = 0;
        ++row;
      }
  }
  if (row >= rows()) {
    // The new bottom row takes the attribute of the cell the cursor stood on.
    const uint8_t attr = Cell(page, rows() - 1, col)[1];
    Scroll(0, 0, rows() - 1, columns() - 1, 1, attr);
    row = rows() - 1;
  }
  SetCursor(page, row, col);
}

void VideoAdapter::Int10(Regs& r) {
  switch (r.ah()) {
    case 0x00:
      SetMode(r.al() & 0x7F);
      break;
    case 0x01:
      machine_.memory().WriteWord(bda::kSegment, bda::kCursorShape, r.cx);
      break;
    case 0x02:
      SetCursor(r.bh(), r.dh(), r.dl());
      break;
    case 0x03:
      r.cx = CursorShape();
      r.set_dh(static_cast<uint8_t>(CursorRow(r.bh())));
      r.set_dl(static_cast<uint8_t>(CursorCol(r.bh())));
      break;
    case 0x05:
      if (r.al() < 8) machine_.memory().WriteByte(bda::kSegment, bda::kActivePage, r.al());
      break;
    case 0x06:
    case 0x07: {
      // Function 7 scrolls down, so AL = 2 becomes -2; a count of 0 clears the window in both
      // functions.
      const int lines = r.al() == 0 ? 0 : (r.ah() == 0x06 ? r.al() : -r.al());
      Scroll(r.ch(), r.cl(), r.dh(), r.dl(), lines, r.bh());
      break;
    }
    case 0x08: {
      const uint8_t* cell = Cell(r.bh(), CursorRow(r.bh()), CursorCol(r.bh()));
      r.ax = static_cast<uint16_t>(cell[0] | (cell[1] << 8));
      break;
    }
    case 0x09:
    case 0x0A: {
      const int row = CursorRow(r.bh());
      const int start = row * columns() + CursorCol(r.bh());
      // The run continues across row ends but stops at the end of the screen: from row 24, column
      // 70 of 80x25, CX = 20 fills cells 1990 to 1999. The cursor stays where it was.
      const int end = std::min<int>(start + r.cx, rows() * columns());
      for (int i = start; i < end; ++i) {
        uint8_t* cell = Cell(r.bh(), i / columns(), i % columns());
        cell[0] = r.al();
        if (r.ah() == 0x09) cell[1] = r.bl();
      }
      break;
    }
    case 0x0E:
      Teletype(r.al());
      break;
    case 0x0F:
      r.set_al(mode());
      r.set_ah(static_cast<uint8_t>(columns()));
      r.set_bh(activePage());
      break;
    case 0x12:
      // On the older adapters the registers come back unchanged, and BL still being 0x10 tells a
      // program there is no EGA or VGA.
      if (r.bl() == 0x10 && (kind_ == AdapterKind::Ega || kind_ == AdapterKind::Vga)) {
        r.set_bh(segment() == 0xB000 ? 1 : 0);
        r.set_bl(3);  // 256 KiB
        r.cx = 0;
      }
      break;
    case 0x1A:
      // AL = 0x1A in the reply is the sign that the function exists; other adapters leave AL at 0.
      if (r.al() == 0x00 && kind_ == AdapterKind::Vga) {
        r.set_al(0x1A);
        r.set_bl(segment() == 0xB000 ? 7 : 8);
        r.set_bh(0);
      }
      break;
    default:
      break;
  }
}

VideoView VideoAdapter::View() const {
  VideoView view{};
  const uint8_t page = activePage();
  view.cells = Cell(page, 0, 0);
  view.columns = columns();
  view.rows = rows();
  view.cursorRow = CursorRow(page);
  view.cursorCol = CursorCol(page);
  view.cursorShape = CursorShape();
  view.monochrome = segment() == 0xB000;
  // The adapter holds no mouse state, so the view starts with the mouse cursor hidden.
  view.mouseRow = -1;
  view.mouseCol = -1;
  return view;
}

}  // namespace pc
