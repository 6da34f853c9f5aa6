// The seam between the virtual PC's display and the host that shows it. The machine hands
// the host a view of text video memory before every wait; the host draws what changed.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

struct VideoView {
  const uint8_t* cells;  // character, attribute pairs, row after row, `columns` per row
  int columns;
  int rows;
  int cursorRow;
  int cursorCol;
  uint16_t cursorShape;  // start line high byte, end line low byte; bit 13 set: hidden
  bool monochrome;
  int mouseRow;  // the mouse driver's text cursor cell, -1 when hidden
  int mouseCol;
  // A program has reset the mouse driver (int 33h function 0): from then on until it ends the
  // host reports the terminal's mouse. Before that the terminal keeps its own selection.
  bool mouseWanted = false;
  uint64_t generation;  // grows whenever cells, cursor or mouse cursor change
};

class Screen {
 public:
  virtual ~Screen() = default;
  // Called before the machine blocks; the host draws if the generation moved.
  virtual void Show(const VideoView& view) = 0;
  // Called before a host call that may keep the machine from waiting for a while: the host
  // draws now what changed, without waiting for its next frame time. A host that draws only
  // before waits ignores it.
  virtual void ShowNow(const VideoView&) {}
  // BEL on the console.
  virtual void Bell() = 0;
  // The speaker: a tone of `hertz`, or silence for 0.
  virtual void Tone(unsigned hertz) = 0;
  // A hint beside the PC's screen, in code page 437 (the host's notice row); a host without
  // one drops it.
  virtual void Notice(std::string_view cp437Text) { (void)cp437Text; }
};

}  // namespace pc
