// The text-mode display adapter: video memory at B800 (B000 in the monochrome modes), its BIOS
// data area fields and the video BIOS, int 10h. The host's Screen draws what View() gives.
#pragma once

#include <cstdint>

#include "pc/bios/screen.h"
#include "pc/core/machine_services.h"
#include "pc/core/regs.h"

namespace pc {

enum class AdapterKind { Mda, Cga, Ega, Vga };

class VideoAdapter {
 public:
  explicit VideoAdapter(MachineServices& machine) : machine_(machine) {}

  // The adapter the BIOS reports: VGA unless a test wants an older one.
  void SetAdapter(AdapterKind kind) { kind_ = kind; }
  AdapterKind adapter() const { return kind_; }
  // Modes 1 (40x25), 3 (80x25 colour), 7 (80x25 monochrome); rows 25, 43 or 50 on EGA/VGA.
  void SetMode(uint8_t mode, int rows = 25);

  uint8_t mode() const;
  int columns() const;
  int rows() const;
  uint8_t activePage() const;
  uint16_t segment() const { return mode() == 7 || mode() == 15 ? 0xB000 : 0xB800; }
  uint16_t PageOffset(uint8_t page) const;
  int CursorRow(uint8_t page = 0) const;
  int CursorCol(uint8_t page = 0) const;
  void SetCursor(uint8_t page, int row, int col);
  uint16_t CursorShape() const;

  // A cell of the active page.
  uint8_t CharAt(int row, int col) const;
  uint8_t AttrAt(int row, int col) const;
  void PutCell(int row, int col, uint8_t ch, uint8_t attr);
  // Scrolls the rectangle up (lines > 0) or down (lines < 0); 0 clears it.
  void Scroll(int top, int left, int bottom, int right, int lines, uint8_t attr);

  // BIOS teletype output on the active page, with BEL, BS, CR and LF.
  void Teletype(uint8_t ch);

  void Int10(Regs& r);
  VideoView View() const;

 private:
  uint8_t* Cell(uint8_t page, int row, int col) const;

  MachineServices& machine_;
  AdapterKind kind_ = AdapterKind::Vga;
};

}  // namespace pc
