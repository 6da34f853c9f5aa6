/*
 * Puts up xfer's start screen, lets the user choose a port, then polls mouse and keyboard and runs
 * the button actions until QUIT. RunXfer calls StartUp and then RunMainLoop, whose passes hand
 * hits to RunBarButton or BaudAction. What the steps share is kept in the Xfer object: the port,
 * the baud choice, the last key and the current window. The port has to be chosen before
 * InitialisePort is called, because that takes its port from PortNumber.
 */
#include "xfer/screens/main_screen.h"

#include "xfer/actions/external_tools.h"
#include "xfer/actions/file_manager.h"
#include "xfer/actions/hex_listing.h"
#include "xfer/core/mouse_keys.h"
#include "xfer/core/screen.h"
#include "xfer/screens/transfer_menu.h"

namespace xfer {

namespace {

constexpr unsigned kCreditMilliseconds = 600;

void ShowCredit(Xfer& x) {
  DrawShadowPanel(x, {15, 10, 60, 16}, console::kCyan, console::kWhite);
  PrintAt(x, 10, 4, "%s", x.edition.programCredit);
  x.console.Delay(kCreditMilliseconds);
  x.console.ClearWindow();
}

void DrawHeader(Xfer& x) {
  DrawShadowPanel(x, {2, 1, 77, 4}, console::kGreen, console::kWhite);
  PrintAt(x, x.edition.setUpCreditColumn, 4, "%s", x.edition.setUpCredit);
  PrintAt(x, 25, 1, "%s", x.edition.title);
  PrintAt(x, 10, 3, "%s", x.edition.portQuestion);
  DrawButtons(x, kPortButtons, console::kCyan);
}

// Has no default and no way out: it polls until a port button is hit. Both port fields are set
// from the same hit, so the modem control address and the BIOS port number cannot disagree.
void ChoosePort(Xfer& x) {
  for (;;) {
    TakeKey(x, false);
    MouseCall(x, kMouseReadState);
    if (const PanelButton* hit = FirstHit(x, kPortButtons)) {
      const bool com1 = hit->action == ButtonAction::kCom1;
      x.ModemControlPort = com1 ? kCom1ModemControl : kCom2ModemControl;
      x.PortNumber = com1 ? kCom1 : kCom2;
      return;
    }
    x.machine.Idle();
  }
}

// A click on the rate already in use does nothing. For a new rate the box is redrawn first, which
// turns the old button cyan again, and then the new one is painted magenta.
void BaudAction(Xfer& x, const BaudButton& b) {
  if (x.BaudChoice == b.choice) return;
  InitialisePort(x, b.parameters);
  DrawBaudBox(x);
  DrawPanel(x, b.button.drawn, console::kMagenta, console::kWhite);
  // DrawBaudBox leaves the mouse cursor showing, so it is hidden again before the label is
  // printed.
  MouseCall(x, kMouseHide);
  Print(x, "%s", b.button.label.In(x.edition));
  SetWindow(x, kStatusBox);
  x.BaudChoice = b.choice;
  x.LastKey = 0;
}

void Quit(Xfer& x) {
  MouseCall(x, kMouseHide);
  DrawPanel(x, kWholeScreen, console::kBlack, console::kLightGray);
  x.console.ClearWindow();
}

// The actions that cover the whole screen start with the mouse cursor hidden and the screen
// saved, so they can put it back as it was.
void PrepareWholeScreen(Xfer& x) {
  MouseCall(x, kMouseHide);
  SetWindow(x, kWholeScreen);
  SaveScreen(x);
}

// The action of a bar button that was hit; true for QUIT.
bool RunBarButton(Xfer& x, ButtonAction action) {
  // True travels up to RunMainLoop and ends it. The editor, assembler and transfer cases also
  // clear LastKey, so the key they leave behind is not tested against the buttons that follow in
  // the same pass.
  switch (action) {
    case ButtonAction::kEditor:
      RunEditor(x);
      x.LastKey = 0;
      break;
    case ButtonAction::kAssembler:
      RunAssembler(x);
      x.LastKey = 0;
      break;
    case ButtonAction::kQuit:
      Quit(x);
      return true;
    case ButtonAction::kHexListing:
      PrepareWholeScreen(x);
      ShowHexListing(x);
      break;
    case ButtonAction::kTransferMenu:
      RunTransferMenu(x);
      x.LastKey = 0;
      break;
    case ButtonAction::kFileManager:
      PrepareWholeScreen(x);
      OpenFileManager(x);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace

void InitialisePort(Xfer& x, uint8_t parameters) {
  pc::Regs r;
  r.set_ah(0x00);
  r.set_al(parameters);
  r.dx = x.PortNumber;
  x.machine.Int86(0x14, r);
}

// Leaves the mouse cursor visible and every rate button cyan; the caller highlights the current
// rate afterwards.
void DrawBaudBox(Xfer& x) {
  DrawShadowPanel(x, {2, 7, 30, 12}, console::kBlue, console::kWhite);
  x.console.GoTo(2, 1);
  MouseCall(x, kMouseShow);
  Print(x, "%s", x.edition.baudPrompt);
  for (const BaudButton& b : kBaudButtons)
    DrawButton(x, b.button, console::kCyan);
}

void StartUp(Xfer& x) {
  MouseCall(x, kMouseReset);
  DrawPanel(x, kWholeScreen, console::kLightGray, console::kWhite);
  x.console.ClearWindow();
  x.console.CursorShapeNormal();
  ShowCredit(x);
  // Painting the whole screen again removes the credit panel before the header goes up.
  DrawPanel(x, kWholeScreen, console::kLightGray, console::kWhite);
  DrawHeader(x);
  MouseCall(x, kMouseShow);
  ChoosePort(x);
  MouseCall(x, kMouseHide);
  DrawButton(
      x, ButtonFor(kPortButtons, x.PortNumber == kCom1 ? ButtonAction::kCom1 : ButtonAction::kCom2),
      console::kMagenta);
  // The box has to come before the magenta 4800 button, since drawing it paints that button cyan.
  DrawBaudBox(x);
  InitialisePort(x, k4800Button.parameters);
  DrawButton(x, k4800Button.button, console::kMagenta);
  DrawShadowPanel(x, kStatusBox, console::kBlue, console::kWhite);
  DrawShadowPanel(x, kTransferBox, console::kBlue, console::kWhite);
  MouseCall(x, kMouseShow);
  DrawButtons(x, kBarButtons, console::kCyan);
  // Drops the key that may have answered the port question, so the main loop does not see it.
  x.LastKey = 0;
}

int RunMainLoop(Xfer& x) {
  for (;;) {
    MouseCall(x, kMouseShow);
    MouseCall(x, kMouseReadState);
    TakeKey(x, true);
    // A hit does not end the pass: unless the action was QUIT, the remaining bar buttons and then
    // the baud buttons are still tested.
    for (const PanelButton& b : kBarButtons) {
      if (HitButton(x, b) && RunBarButton(x, b.action)) return kQuitStatus;
    }
    for (const BaudButton& b : kBaudButtons) {
      if (HitButton(x, b.button)) BaudAction(x, b);
    }
    // Nothing changes until a key, a mouse report or a timer event arrives.
    x.machine.Idle();
  }
}

int RunXfer(Xfer& x) {
  StartUp(x);
  return RunMainLoop(x);
}

}  // namespace xfer
