/*
 * Sends one file through the BIOS serial calls and keeps a record of the bytes. TransferFile may
 * ask for a name, then SendFile opens the file, signals the start and hands the stream to
 * SendBytes, which checks the port, records and sends byte by byte. TransferFailed ties the steps
 * together: whichever step sets it stops the sending, and TransferFile then gives the failure tone
 * and skips the acknowledgement test.
 */
#include "xfer/actions/transfer.h"

#include <cstring>
#include <memory>

#include "xfer/core/critical_error.h"
#include "xfer/core/mouse_keys.h"
#include "xfer/core/screen.h"
#include "xfer/texts/edition.h"

namespace xfer {

namespace {

constexpr unsigned kSignalMilliseconds = 1000;
constexpr unsigned kEndSignalDelayMilliseconds = 100;
constexpr int kClearedNameBytes = 29;

void SetModemControl(Xfer& x, uint8_t value) {
  x.machine.PortOut(x.ModemControlPort, value);
}

void ShowFailure(Xfer& x, const char* text) {
  x.console.SetTextColour(kFailureColour);
  Print(x, "%s", text);
  x.sent.TransferFailed = 1;
}

void Record(SentRecord& sent, uint8_t byte) {
  // Past kSentBytesSize the byte is counted but not stored; without this test byte 32769 would be
  // written behind the array.
  if (sent.SentCount < kSentBytesSize) sent.SentBytes[sent.SentCount] = byte;
  ++sent.SentCount;
}

// The bytes of the open file, each announced by the status test and released by the board.
void SendBytes(Xfer& x, dosrt::Stream& file) {
  int32_t shown = 0;
  for (;;) {
    const int ch = file.Getc();
    if (ch == dosrt::kEof) {
      // An end that is a read error must not pass for the end of the file.
      if (file.Error()) ShowFailure(x, x.edition.readErrorText);
      return;
    }
    // Tested before Record, so a byte refused here is not in the record, while one that times out
    // in SendByte below already is.
    if (PortStatus(x) == kStatusNobody) return ShowFailure(x, x.edition.notReadyText);
    const uint8_t byte = static_cast<uint8_t>(ch);
    Record(x.sent, byte);
    if (SendByte(x, byte) & kSendTimedOut) return ShowFailure(x, x.edition.noAnswerText);
    ++shown;
    Print(x, x.edition.progressText, shown);
  }
}

// Opens FileName and sends it between the start and the end signal.
void SendFile(Xfer& x) {
  InstallCriticalErrorHandler(x);
  std::unique_ptr<dosrt::Stream> file = x.runtime.Open(x.FileName, "rb");
  if (!file) {
    DrawShadowPanel(x, kStatusBox, console::kBlue, console::kWhite);
    x.console.SetTextColour(kFailureColour);
    Print(x, kNoSuchFileText, x.FileName);
    x.sent.TransferFailed = 1;
    Tone(x, kFailureHz, kToneMilliseconds);
    return;
  }
  DrawShadowPanel(x, kStatusBox, console::kBlue, console::kWhite);
  x.console.SetTextColour(kFailureColour);
  PrintAt(x, 8, 1, "%s", x.edition.waitText);
  SetModemControl(x, kDtrOnly);
  x.console.Delay(kSignalMilliseconds);
  SetModemControl(x, kDtrAndRts);
  x.console.Delay(kSignalMilliseconds);
  DrawShadowPanel(x, kStatusBox, console::kBlue, console::kWhite);
  // Reset only once the file is open: a name that cannot be opened leaves the previous transfer's
  // record for the listing.
  x.sent.SentCount = 0;
  SendBytes(x, *file);
  file->Close();
  // The end signal follows only a complete file; after a failure TransferFile sets the lines
  // itself.
  if (!x.sent.TransferFailed) {
    x.console.Delay(kEndSignalDelayMilliseconds);
    SetModemControl(x, kRtsOnly);
  }
}

}  // namespace

uint16_t PortStatus(Xfer& x) {
  pc::Regs r;
  r.set_ah(0x03);
  r.dx = x.PortNumber;
  x.machine.Int86(0x14, r);
  return r.ax;
}

uint16_t SendByte(Xfer& x, uint8_t byte) {
  // A port the BIOS does not know answers every call with its time-out bit: the send below
  // then reports it, where waiting for the transmitter would never end.
  for (uint16_t status = PortStatus(x); !(status & (kStatusThrEmpty | kSendTimedOut));
       status = PortStatus(x))
    x.machine.Idle();
  pc::Regs r;
  r.set_ah(0x01);
  r.set_al(byte);
  r.dx = x.PortNumber;
  x.machine.Int86(0x14, r);
  return r.ax;
}

void ClearFileName(Xfer& x) {
  std::memset(x.FileName, 0, kClearedNameBytes);
}

// Stores at most 159 characters, so the index at Enter is at most 159 and the NUL still fits.
// Further keys are dropped without an echo.
int ReadFileName(Xfer& x) {
  int count = 0;
  for (;;) {
    const uint8_t ch = x.console.ReadKey();
    if (ch == kEnterKey) {
      x.console.PutChar(ch);
      x.FileName[count] = 0;
      return count;
    }
    if (ch == kBackspaceKey) {
      // Backspace at the start of the name is ignored, so it cannot eat into the prompt; otherwise
      // the blank and second backspace wipe the character on the screen.
      if (count > 0) {
        x.console.PutChar(ch);
        x.FileName[--count] = 0;
        Print(x, " \b");
      }
      continue;
    }
    if (count < kFileNameSize - 1) {
      x.console.PutChar(ch);
      x.FileName[count++] = static_cast<char>(ch);
    }
  }
}

void TransferFile(Xfer& x) {
  SetWindow(x, kTransferBox);
  x.sent.TransferFailed = 0;
  SetModemControl(x, kRtsOnly);
  if (x.UseCurrentFile == 0) {
    x.console.ClearWindow();
    PrintAt(x, 5, 1, "%s", x.edition.filePrompt);
    x.console.GoTo(5, 5);
    // An empty name counts as a failure: nothing is opened, but the tone and the final line state
    // below still follow.
    if (ReadFileName(x) == 0) x.sent.TransferFailed = 1;
  }
  if (!x.sent.TransferFailed) SendFile(x);
  Tone(x, x.sent.TransferFailed ? kFailureHz : kSuccessHz, kToneMilliseconds);
  SetModemControl(x, kDtrAndRts);
  if (x.sent.TransferFailed) return;
  // CTS still high after the end signal means the board has not confirmed.
  if (PortStatus(x) & kStatusCts) {
    x.console.SetTextColour(kFailureColour);
    PrintAt(x, 5, 4, "%s", kNoAcknowledgementText);
  } else {
    x.console.SetTextColour(kSuccessColour);
    PrintAt(x, 8, 4, "%s", x.edition.acknowledgedText);
  }
}

}  // namespace xfer
