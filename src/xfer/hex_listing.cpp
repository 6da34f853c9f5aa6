/*
 * Writes the recorded bytes as hex rows to the screen and, if asked, to the printer.
 * ShowHexListing pages through them, asks about printing, calls PrintHexListing for the one
 * accepted key and then restores the main screen; both walk the same record with the same column
 * count.
 */
#include "xfer/hex_listing.h"

#include "xfer/critical_error.h"
#include "xfer/mouse_keys.h"
#include "xfer/screen.h"

namespace xfer {

namespace {

constexpr console::Rect kPromptArea{5, 23, 80, 24};
constexpr char kBel = 0x07;

}  // namespace

void ShowHexListing(Xfer& x) {
  DrawPanel(x, kWholeScreen, console::kLightGray, console::kWhite);
  uint16_t address = 0;
  int column = 0;
  int rows = 0;
  Print(x, "%s\n\n\r", x.FileName);
  Print(x, "%04x ", address);
  column = 1;
  for (int32_t i = 0; i < x.sent.recorded(); ++i) {
    Print(x, "%02x", x.sent.SentBytes[i]);
    Print(x, " ");
    // After byte 16 the next address is printed and column goes to 0, which the increment below
    // makes 1. A record of exactly 16 bytes therefore ends with a bare address 0010.
    if (column == kBytesPerRow) {
      Print(x, "\n\r");
      address = static_cast<uint16_t>(address + kBytesPerRow);
      Print(x, "%04x ", address);
      column = 0;
      ++rows;
    }
    ++column;
    // The pause comes after 14 full rows, that is 224 bytes; rows must restart at 0 or the next
    // byte would pause again.
    if (rows == kRowsPerPause) {
      WaitForKey(x);
      rows = 0;
    }
  }
  // LastKey may still hold the hot key that opened the listing, and the main loop would act on it
  // again.
  x.LastKey = 0;
  x.runtime.Out().Putc(kBel);
  DrawPanel(x, kPromptArea, console::kLightGray, console::kBlue);
  Print(x, "%s", x.edition.printPrompt);
  if (WaitForKey(x) == kPrintKey) PrintHexListing(x);
  x.console.ClearWindow();
  RestoreScreen(x);
  MouseCall(x, kMouseShow);
}

// Write errors come back here after the critical-error handler has told them; the printout
// goes on to its end regardless.
void PrintHexListing(Xfer& x) {
  InstallCriticalErrorHandler(x);
  dosrt::Stream& printer = x.runtime.Printer();
  uint16_t address = 0;
  int column = 0;
  printer.Printf("\n\r");
  printer.Printf("%s", x.FileName);
  printer.Printf("\n\r");
  printer.Printf("%04x ", address);
  column = 1;
  for (int32_t i = 0; i < x.sent.recorded(); ++i) {
    printer.Printf("%02x ", x.sent.SentBytes[i]);
    if (column == kBytesPerRow) {
      printer.Printf("\n\r");
      address = static_cast<uint16_t>(address + kBytesPerRow);
      printer.Printf("%04x ", address);
      column = 0;
    }
    ++column;
  }
  printer.Printf("\n\r");
}

}  // namespace xfer
