#include "xfer/actions/hex_listing.h"

#include "xfer/core/critical_error.h"
#include "xfer/core/mouse_keys.h"
#include "xfer/core/screen.h"

namespace xfer {

namespace {

constexpr console::Rect kPromptArea{5, 23, 80, 24};
constexpr char kBel = 0x07;

// The rows of the screen and the printer alike: the address and 16 bytes a row, each full
// row ended by "\n\r" and the next row's address; `rowDone` follows each full row.
template <class Write, class RowDone>
void WriteRows(const SentRecord& sent, Write write, RowDone rowDone) {
  uint16_t address = 0;
  write("%04x ", address);
  for (int32_t i = 0; i < sent.recorded(); ++i) {
    write("%02x ", sent.SentBytes[i]);
    if ((i + 1) % kBytesPerRow != 0) continue;
    address = static_cast<uint16_t>(address + kBytesPerRow);
    write("\n\r");
    write("%04x ", address);
    rowDone();
  }
}

// A transfer longer than the record lists only what was recorded: the last row says how
// many bytes were sent beyond it.
template <class Write>
void TellNotRecorded(Xfer& x, Write write) {
  const int32_t beyond = x.sent.SentCount - x.sent.recorded();
  if (beyond > 0) write(x.edition.notRecordedText, static_cast<long>(beyond));
}

// The critical-error handler's lines stand where the printout's prompt was, which the screen
// restore wipes: a failed printout would look like a good one. Its report is put in the
// status box of the restored screen instead, and stays there until the next action.
void ShowPrintFailure(Xfer& x, int failedWrites) {
  MouseCall(x, kMouseHide);
  DrawShadowPanel(x, kStatusBox, console::kBlue, console::kWhite);
  x.console.SetTextColour(kFailureColour);
  Print(x, x.edition.printFailedText, failedWrites);
  MouseCall(x, kMouseShow);
}

}  // namespace

void ShowHexListing(Xfer& x) {
  DrawPanel(x, kWholeScreen, console::kLightGray, console::kWhite);
  Print(x, "%s\n\n\r", x.FileName);
  int rows = 0;
  WriteRows(
      x.sent, [&x](std::string_view format, const auto&... args) { Print(x, format, args...); },
      [&x, &rows] {
        if (++rows < kRowsPerPause) return;
        WaitForKey(x);
        rows = 0;
      });
  TellNotRecorded(x, [&x](const char* text, long count) { Print(x, text, count); });
  x.LastKey = 0;
  x.runtime.Out().Putc(kBel);
  DrawPanel(x, kPromptArea, console::kLightGray, console::kBlue);
  Print(x, "%s", x.edition.printPrompt);
  const int failedWrites = WaitForKey(x) == kPrintKey ? PrintHexListing(x) : 0;
  x.console.ClearWindow();
  RestoreScreen(x);
  MouseCall(x, kMouseShow);
  if (failedWrites > 0) ShowPrintFailure(x, failedWrites);
}

// Write errors come back here after the critical-error handler has told them; the printout
// goes on to its end regardless.
int PrintHexListing(Xfer& x) {
  InstallCriticalErrorHandler(x);
  dosrt::Stream& printer = x.runtime.Printer();
  int failed = 0;
  auto write = [&printer, &failed](std::string_view format, const auto&... args) {
    if (printer.Printf(format, args...) < 0) ++failed;
  };
  write("\n\r");
  write("%s", x.FileName);
  write("\n\r");
  WriteRows(x.sent, write, [] {});
  TellNotRecorded(x, [&write](const char* text, long count) { write(text, count); });
  write("\n\r");
  if (printer.Flush() != 0) ++failed;
  return failed;
}

}  // namespace xfer
