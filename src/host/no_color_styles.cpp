#include "host/no_color_styles.h"

#include <algorithm>

namespace host {

namespace {

// How light each BIOS colour looks, darkest first: black, blue, red, magenta, green, cyan,
// brown, light grey, then the bright ones in the same order.
constexpr std::array<int, 16> kLightness = {0, 1, 4, 5, 2, 3, 6, 8, 7, 9, 11, 12, 10, 13, 14, 15};

struct Counts {
  std::array<int, 8> background{};
  std::array<std::array<int, 16>, 8> text{};  // per background, of the visible characters
};

Counts CountColors(const Frame& frame) {
  Counts counts;
  const int cells = frame.columns * frame.rows;
  for (int i = 0; i < cells; ++i) {
    const uint8_t ch = frame.cells[static_cast<size_t>(i)] & 0xFF;
    const uint8_t attr = frame.cells[static_cast<size_t>(i)] >> 8;
    const int bg = (attr >> 4) & 7;
    ++counts.background[bg];
    if (ch != ' ' && ch != 0 && ch != 0xFF) ++counts.text[bg][attr & 0x0F];
  }
  return counts;
}

int MostCommon(const auto& counts) {
  return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

}  // namespace

StyleTable NoColorStyles(const Frame& frame) {
  StyleTable table{};
  if (frame.monochrome) {
    for (int attr = 0; attr < 256; ++attr)
      table[attr] = StyleForAttribute(static_cast<uint8_t>(attr), true, Palette::EightBold);
    return table;
  }
  const Counts counts = CountColors(frame);
  const int plainBackground = MostCommon(counts.background);
  for (int attr = 0; attr < 256; ++attr) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 7;
    const int plainText = MostCommon(counts.text[bg]);
    CellStyle& style = table[attr];
    style.blink = (attr & 0x80) != 0;
    style.reverse = bg != plainBackground;
    style.blank = fg == bg;
    if (fg != plainText) {
      style.bold = kLightness[fg] > kLightness[plainText];
      style.underline = !style.bold;
    }
  }
  return table;
}

}  // namespace host
