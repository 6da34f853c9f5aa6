/*
 * Draws panels, buttons and tones on the console and saves or restores the screen. Drawing works
 * by narrowing the console window to a rectangle and clearing it, so each panel call leaves its
 * own window and colours set for the output that follows.
 */
#include "xfer/core/screen.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace xfer {

void SetWindow(Xfer& x, const console::Rect& r) {
  x.console.SetWindow(r.left, r.top, r.right, r.bottom);
}

void DrawPanel(Xfer& x, const console::Rect& r, int background, int text) {
  SetWindow(x, r);
  x.console.SetBackgroundColour(background);
  x.console.SetTextColour(text);
  x.console.ClearWindow();
}

void DrawShadowPanel(Xfer& x, const console::Rect& r, int background, int text) {
  // The shadow goes first because the panel overlaps it: kStatusBox 25,15 to 55,20 gets a shadow
  // at 27,16 to 57,21.
  SetWindow(x, {r.left + 2, r.top + 1, r.right + 2, r.bottom + 1});
  x.console.SetBackgroundColour(console::kBlack);
  x.console.ClearWindow();
  DrawPanel(x, r, background, text);
}

void DrawButton(Xfer& x, const PanelButton& b, int background) {
  DrawPanel(x, b.drawn, background, console::kWhite);
  PrintAt(x, b.labelColumn, 1, "%s", b.label.In(x.edition));
}

void DrawButtons(Xfer& x, std::span<const PanelButton> table, int background) {
  // Sorts pointers, since the table's own order is the order of testing; in kBarButtons EDIT is
  // the first row but is drawn last.
  std::vector<const PanelButton*> order;
  for (const PanelButton& b : table)
    order.push_back(&b);
  std::stable_sort(order.begin(), order.end(), [](const PanelButton* a, const PanelButton* b) {
    return std::pair(a->drawn.top, a->drawn.left) < std::pair(b->drawn.top, b->drawn.left);
  });
  for (const PanelButton* b : order)
    DrawButton(x, *b, background);
}

void SaveScreen(Xfer& x) {
  // There is one buffer, so a second save overwrites the first.
  x.console.SaveRectangle(kWholeScreen, x.ScreenSave);
}

void RestoreScreen(Xfer& x) {
  x.console.RestoreRectangle(kWholeScreen, x.ScreenSave);
}

void Tone(Xfer& x, unsigned hertz, unsigned milliseconds) {
  x.console.ToneOn(hertz);
  x.console.Delay(milliseconds);
  x.console.ToneOff();
}

uint8_t WaitForKey(Xfer& x) {
  const uint8_t ch = x.console.ReadKey();
  if (ch == 0) x.console.ReadKey();
  return ch;
}

}  // namespace xfer
