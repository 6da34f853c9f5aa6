/*
 * Offers the transfer menu and carries out one choice. RunTransferMenu draws the boxes and polls
 * until FirstHit returns a button, then RunMenuButton acts on it and the loop ends, whichever
 * button it was. UseCurrentFile and FileName are set up before TransferFile is called.
 */
#include "xfer/screens/transfer_menu.h"

#include "xfer/actions/transfer.h"
#include "xfer/core/mouse_keys.h"
#include "xfer/core/screen.h"

namespace xfer {

namespace {

void ClearTransferBox(Xfer& x) {
  DrawShadowPanel(x, kTransferBox, console::kBlue, console::kWhite);
}

// The action of a menu button that was hit.
void RunMenuButton(Xfer& x, ButtonAction action) {
  switch (action) {
    case ButtonAction::kLeaveMenu:
      ClearTransferBox(x);
      MouseCall(x, kMouseHide);
      x.console.ClearWindow();
      break;
    case ButtonAction::kSendCurrentFile:
      MouseCall(x, kMouseHide);
      ClearTransferBox(x);
      Print(x, "%s", x.edition.longTransferTitle);
      x.UseCurrentFile = 1;
      PrintAt(x, 5, 5, "%s", x.FileName);
      TransferFile(x);
      break;
    // The old name is cleared and the flag set to 0 before the transfer starts, whereas the
    // current-file case keeps FileName and prints it.
    case ButtonAction::kSendNewFile:
      MouseCall(x, kMouseHide);
      ClearTransferBox(x);
      Print(x, "%s", x.edition.shortTransferTitle);
      ClearFileName(x);
      x.UseCurrentFile = 0;
      TransferFile(x);
      break;
    default:
      break;
  }
}

}  // namespace

void RunTransferMenu(Xfer& x) {
  DrawShadowPanel(x, kStatusBox, console::kBlue, console::kWhite);
  ClearTransferBox(x);
  Print(x, "%s", x.edition.longTransferTitle);
  MouseCall(x, kMouseHide);
  x.LastKey = 0;
  DrawButtons(x, kMenuButtons, console::kCyan);
  for (;;) {
    TakeKey(x, true);
    MouseCall(x, kMouseShow);
    MouseCall(x, kMouseReadState);
    if (const PanelButton* hit = FirstHit(x, kMenuButtons)) {
      RunMenuButton(x, hit->action);
      break;
    }
    x.machine.Idle();
  }
  // The main loop goes on testing buttons after this returns, so the menu's key must not remain.
  x.LastKey = 0;
}

}  // namespace xfer
