#include "host/terminal_colors.h"

#include <array>

namespace host {

namespace {

// BIOS order: black, blue, green, cyan, red, magenta, brown, light grey. Curses order:
// black, red, green, yellow, blue, magenta, cyan, white.
constexpr std::array<int, 8> kCursesOfBios = {0, 4, 2, 6, 1, 5, 3, 7};

int Foregrounds(Palette palette) {
  return palette == Palette::Sixteen ? 16 : 8;
}

// A pair per foreground and background: bg * foregrounds + fg. Black on black is drawn as a
// blank with another pair, so index 0 is never needed and stays the terminal's default pair.
int PairOf(int fg, int bg, Palette palette) {
  return bg * Foregrounds(palette) + fg;
}

CellStyle MonochromeStyle(uint8_t attr) {
  CellStyle style;
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  style.pair = PairOf(7, 0, Palette::EightBold);
  style.blink = (attr & 0x80) != 0;
  if (fg == 0 && bg == 7) {
    style.reverse = true;  // 0x70: black on green, the MDA's only inverse
    return style;
  }
  style.bold = (attr & 0x08) != 0;
  style.underline = fg == 1;
  style.blank = fg == 0;  // 0x00, 0x08, 0x80, 0x88: the character is not shown
  return style;
}

}  // namespace

Palette ChoosePalette(int colors, int pairs) {
  return colors >= 16 && pairs >= PairCount(Palette::Sixteen) ? Palette::Sixteen
                                                              : Palette::EightBold;
}

int CursesColor(int biosColor, Palette palette) {
  const int base = kCursesOfBios[biosColor & 7];
  return palette == Palette::Sixteen && biosColor >= 8 ? base + 8 : base;
}

int PairCount(Palette palette) {
  return 8 * Foregrounds(palette);
}

bool PairColors(int pair, Palette palette, int& biosFg, int& biosBg) {
  if (pair <= 0 || pair >= PairCount(palette)) return false;
  biosFg = pair % Foregrounds(palette);
  biosBg = pair / Foregrounds(palette);
  return true;
}

CellStyle StyleForAttribute(uint8_t attr, bool monochrome, Palette palette) {
  if (monochrome) return MonochromeStyle(attr);
  CellStyle style;
  const int bg = (attr >> 4) & 0x07;  // bit 7 is blink, not a bright background
  int fg = attr & 0x0F;
  style.blink = (attr & 0x80) != 0;
  if (palette == Palette::EightBold && fg >= 8) {
    style.bold = true;
    fg -= 8;
  }
  if (fg == bg && !style.bold) {
    style.blank = true;
    fg = bg == 7 ? 0 : 7;
  }
  if (fg == 0 && bg == 0) {
    // Dark grey on black with only eight colours: pair 0 is the terminal's own, so dim grey.
    style.bold = false;
    style.dim = true;
    fg = 7;
  }
  style.pair = PairOf(fg, bg, palette);
  return style;
}

}  // namespace host
