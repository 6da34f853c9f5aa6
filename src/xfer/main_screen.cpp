/*
 * Builds the main screen and runs its polling loop. StartUp asks for the port, sets it to 4800
 * baud and draws the boxes; RunMainLoop then reads mouse and key once a pass and tests the buttons
 * in a fixed order. The actions share the Xfer object: PortNumber must be chosen before
 * InitialisePort uses it, and LastKey is cleared after an action so that one key press acts once.
 */
#include "xfer/main_screen.h"

#include "xfer/external_tools.h"
#include "xfer/file_manager.h"
#include "xfer/hex_listing.h"
#include "xfer/mouse_keys.h"
#include "xfer/screen.h"
#include "xfer/transfer_menu.h"

namespace xfer {

namespace {

constexpr unsigned kCreditMilliseconds = 600;
// The transfer button's hot keys: 'Ü' and 'ü' in code page 437.
constexpr uint8_t kCapitalUUmlaut = 154;
constexpr uint8_t kSmallUUmlaut = 0x81;

constexpr console::Rect kCom1Button{53, 3, 58, 3};
constexpr console::Rect kCom2Button{66, 3, 71, 3};

// A button of the bar on row 24 with its label at (column, 1).
struct BarButton {
  int left;
  int labelColumn;
  const char* label;
};

struct BaudButton {
  // Must differ from kNoBaudChosen (0), or BaudAction would take the button as already applied.
  uint8_t choice;
  uint8_t parameters;
  console::Rect panel;  // drawn; the hit cells start one column right of it (0-based)
  uint8_t hotKey;
  const char* label;
};

constexpr BaudButton kBaudButtons[] = {
    {1, kLine1200, {3, 9, 14, 9}, 'I', "I=1200 Baud"},
    {2, kLine2400, {17, 9, 28, 9}, 'J', "J=2400 Baud"},
    {3, kLine4800, {3, 11, 14, 11}, 'K', "K=4800 Baud"},
    {4, kLine9600, {17, 11, 28, 11}, 'L', "L=9600 Baud"},
};
// Tied to the table by position: the third row has to stay the 4800 one.
constexpr const BaudButton& k4800Button = kBaudButtons[2];

void DrawLabelledPanel(Xfer& x, const console::Rect& r, int background, const char* label,
                       int column = 1) {
  DrawPanel(x, r, background, console::kWhite);
  PrintAt(x, column, 1, "%s", label);
}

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
  DrawLabelledPanel(x, kCom1Button, console::kCyan, "COM1", 2);
  DrawLabelledPanel(x, kCom2Button, console::kCyan, "COM2", 2);
}

void ChoosePort(Xfer& x) {
  for (;;) {
    // No upper-casing is needed, as only digits and Enter are tested here.
    TakeKey(x, false);
    MouseCall(x, kMouseReadState);
    if (HitButton(x, 52, 57, 2, '1')) {
      x.ModemControlPort = kCom1ModemControl;
      x.PortNumber = kCom1;
      return;
    }
    // Enter alone picks COM2. PortNumber serves the BIOS calls and ModemControlPort the direct
    // port writes, so both must name the same port.
    if (HitButton(x, 65, 70, 2, '2') || x.LastKey == kEnterKey) {
      x.ModemControlPort = kCom2ModemControl;
      x.PortNumber = kCom2;
      return;
    }
    x.machine.Idle();
  }
}

void DrawButtonBar(Xfer& x) {
  const BarButton buttons[] = {
      {15, 3, "A86"},   {25, 3, "QUIT"},  {35, 1, x.edition.transferButton},
      {45, 1, "  HEX"}, {55, 1, "  DIR"}, {65, 1, "  EDIT"}};
  // Each panel is eight cells wide, A86 covering columns 15 to 22. RunMainLoop tests the same
  // cells counted from 0, 14 to 21, so a moved button needs both places changed.
  for (const BarButton& b : buttons)
    DrawLabelledPanel(x, {b.left, 24, b.left + 7, 24}, console::kCyan, b.label, b.labelColumn);
}

void BaudAction(Xfer& x, const BaudButton& b) {
  // A held mouse button hits on pass after pass; this return keeps the port from being set up
  // again each time.
  if (x.BaudChoice == b.choice) return;
  InitialisePort(x, b.parameters);
  // Redrawing the whole box turns the previously chosen button cyan again before the new one is
  // painted magenta.
  DrawBaudBox(x);
  DrawPanel(x, b.panel, console::kMagenta, console::kWhite);
  // The cursor stays hidden until the next pass of RunMainLoop shows it.
  MouseCall(x, kMouseHide);
  Print(x, "%s", b.label);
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
  // Hidden before the save, or the cursor could be stored as part of the picture and come back
  // with it.
  MouseCall(x, kMouseHide);
  SetWindow(x, kWholeScreen);
  SaveScreen(x);
}

}  // namespace

// Works on whatever PortNumber holds, and the status the BIOS returns is not looked at.
void InitialisePort(Xfer& x, uint8_t parameters) {
  pc::Regs r;
  r.set_ah(0x00);
  r.set_al(parameters);
  r.dx = x.PortNumber;
  x.machine.Int86(0x14, r);
}

void DrawBaudBox(Xfer& x) {
  DrawShadowPanel(x, {2, 7, 30, 12}, console::kBlue, console::kWhite);
  x.console.GoTo(2, 1);
  MouseCall(x, kMouseShow);
  Print(x, "%s", x.edition.baudPrompt);
  for (const BaudButton& b : kBaudButtons)
    DrawLabelledPanel(x, b.panel, console::kCyan, b.label);
}

void StartUp(Xfer& x) {
  MouseCall(x, kMouseReset);
  DrawPanel(x, kWholeScreen, console::kLightGray, console::kWhite);
  x.console.ClearWindow();
  x.console.CursorShapeNormal();
  ShowCredit(x);
  DrawPanel(x, kWholeScreen, console::kLightGray, console::kWhite);
  DrawHeader(x);
  MouseCall(x, kMouseShow);
  // Returns only when a port is chosen; the drawing and InitialisePort below depend on its answer.
  ChoosePort(x);
  MouseCall(x, kMouseHide);
  DrawLabelledPanel(x, x.PortNumber == kCom1 ? kCom1Button : kCom2Button, console::kMagenta,
                    x.PortNumber == kCom1 ? "COM1" : "COM2", 2);
  DrawBaudBox(x);
  // BaudChoice is left as it is here, so with its initial 0 a first hit on the 4800 button still
  // sets the port once more.
  InitialisePort(x, k4800Button.parameters);
  DrawLabelledPanel(x, k4800Button.panel, console::kMagenta, k4800Button.label);
  DrawShadowPanel(x, kStatusBox, console::kBlue, console::kWhite);
  DrawShadowPanel(x, kTransferBox, console::kBlue, console::kWhite);
  MouseCall(x, kMouseShow);
  DrawButtonBar(x);
  x.LastKey = 0;
}

int RunMainLoop(Xfer& x) {
  for (;;) {
    MouseCall(x, kMouseShow);
    MouseCall(x, kMouseReadState);
    // Upper-casing lets 'e' act as 'E', but it covers a to z only, which is why the transfer
    // button below tests both umlaut codes.
    TakeKey(x, true);
    if (HitButton(x, 64, 71, 23, 'E')) {
      RunEditor(x);
      x.LastKey = 0;
    }
    if (HitButton(x, 14, 21, 23, 'A')) {
      RunAssembler(x);
      x.LastKey = 0;
    }
    if (HitButton(x, 24, 31, 23, 'Q')) {
      Quit(x);
      return kQuitStatus;
    }
    if (HitButton(x, 44, 51, 23, 'H')) {
      PrepareWholeScreen(x);
      // No clearing of LastKey is needed here, as ShowHexListing does it itself; the same holds
      // for OpenFileManager.
      ShowHexListing(x);
    }
    if (HitButton(x, 34, 41, 23, kCapitalUUmlaut) || x.LastKey == kSmallUUmlaut) {
      RunTransferMenu(x);
      x.LastKey = 0;
    }
    if (HitButton(x, 54, 61, 23, 'D')) {
      PrepareWholeScreen(x);
      OpenFileManager(x);
    }
    for (const BaudButton& b : kBaudButtons) {
      // Panels count from 1 and hits from 0: the 1200 panel at 3,9 to 14,9 is hit in row 8,
      // columns 3 to 13.
      const int top = b.panel.top - 1;
      if (HitButton(x, b.panel.left, b.panel.right - 1, top, b.hotKey)) BaudAction(x, b);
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
