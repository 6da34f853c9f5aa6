/*
 * Draws the three-button transfer menu and polls it until one button is hit. The tests run in the
 * order Q, A, N, and a hit leaves the loop after its action, so one call makes one choice.
 * UseCurrentFile is set before TransferFile is called, and LastKey is cleared on the way in and
 * out.
 */
#include "xfer/transfer_menu.h"

#include "xfer/mouse_keys.h"
#include "xfer/screen.h"
#include "xfer/transfer.h"

namespace xfer {

namespace {

void DrawMenuButton(Xfer& x, const console::Rect& r, const char* label) {
  DrawPanel(x, r, console::kCyan, console::kWhite);
  Print(x, "%s", label);
}

void ClearTransferBox(Xfer& x) {
  DrawShadowPanel(x, kTransferBox, console::kBlue, console::kWhite);
}

}  // namespace

void RunTransferMenu(Xfer& x) {
  DrawShadowPanel(x, kStatusBox, console::kBlue, console::kWhite);
  ClearTransferBox(x);
  Print(x, "%s", x.edition.longTransferTitle);
  MouseCall(x, kMouseHide);
  DrawMenuButton(x, {47, 9, 58, 9}, x.edition.currentFileButton);
  DrawMenuButton(x, {62, 9, 73, 9}, x.edition.newFileButton);
  x.LastKey = 0;
  DrawMenuButton(x, {54, 11, 65, 11}, "    QUIT");
  for (;;) {
    TakeKey(x, true);
    MouseCall(x, kMouseShow);
    MouseCall(x, kMouseReadState);
    if (HitButton(x, 53, 66, 10, 'Q')) {
      ClearTransferBox(x);
      MouseCall(x, kMouseHide);
      x.console.ClearWindow();
      break;
    }
    // Hit bounds count from 0 and drawn ones from 1: the button drawn at columns 47 to 58 of row 9
    // is tested as 46 to 57 of row 8.
    if (HitButton(x, 46, 57, 8, 'A')) {
      MouseCall(x, kMouseHide);
      ClearTransferBox(x);
      Print(x, "%s", x.edition.longTransferTitle);
      x.UseCurrentFile = 1;
      PrintAt(x, 5, 5, "%s", x.FileName);
      TransferFile(x);
      break;
    }
    if (HitButton(x, 61, 72, 8, 'N')) {
      MouseCall(x, kMouseHide);
      ClearTransferBox(x);
      Print(x, "%s", x.edition.shortTransferTitle);
      ClearFileName(x);
      x.UseCurrentFile = 0;
      TransferFile(x);
      break;
    }
    x.machine.Idle();
  }
  x.LastKey = 0;
}

}  // namespace xfer
