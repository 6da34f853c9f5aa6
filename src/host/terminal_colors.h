// How a text-mode attribute byte looks on the host terminal: BIOS colours mapped to curses
// colours and colour pairs, brightness, blink and the monochrome adapter's attributes. Pure;
// the terminal screen draws with it and sets up its colour pairs from it.
#pragma once

#include <cstdint>

namespace host {

// Sixteen: the terminal shows bright colours itself. EightBold: bright text is bold.
enum class Palette { Sixteen, EightBold };

// The palette a terminal with `colors` colours and `pairs` colour pairs can show.
Palette ChoosePalette(int colors, int pairs);

// The curses colour of BIOS colour 0..15 (curses swaps blue with red, cyan with brown).
int CursesColor(int biosColor, Palette palette);

// The colour pairs a palette uses: 1..PairCount(palette)-1; pair 0 stays the terminal's own.
int PairCount(Palette palette);
// The BIOS foreground and background of a pair, or false for a pair the palette leaves unused.
bool PairColors(int pair, Palette palette, int& biosFg, int& biosBg);

struct CellStyle {
  int pair = 0;
  bool bold = false;
  bool dim = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool blank = false;  // the glyph cannot be seen (same colour as its background): draw a space
};

CellStyle StyleForAttribute(uint8_t attr, bool monochrome, Palette palette);

}  // namespace host
