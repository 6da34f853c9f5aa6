#include "vekmon/files/hex_capture.h"

#include <cstring>

#include "dosrt/stream.h"
#include "vekmon/core/format_output.h"
#include "vekmon/core/key_codes.h"
#include "vekmon/core/line_input.h"
#include "vekmon/core/message_numbers.h"
#include "vekmon/core/poll_key.h"
#include "vekmon/core/send_byte.h"
#include "vekmon/files/message_file.h"

namespace vekmon {

namespace {

constexpr int kFileNameWidth = 12;

// The text view of the receive buffer: from position 0 up to the write index or a zero byte.
bool RxTextContains(const RxBuffer& rx, const char* text) {
  const int length =
      static_cast<int>(strnlen(reinterpret_cast<const char*>(rx.data), rx.writeIndex));
  const size_t wanted = std::strlen(text);
  for (int i = 0; i + static_cast<int>(wanted) <= length; ++i) {
    if (std::memcmp(rx.data + i, text, wanted) == 0) return true;
  }
  return false;
}

int DigitValue(char c) {
  // Characters compare as signed bytes, and the arithmetic wraps at 8 bits.
  const int8_t s = static_cast<int8_t>(c);
  return s >= 'A' ? s - 55 : s - 48;
}

void AppendToLine(TerminalState& t, uint8_t b) {
  if (t.LineLength < kCurrentLineSize - 1) t.CurrentLine[t.LineLength++] = b;
  t.CurrentLine[t.LineLength] = 0;
}

void EmptyLine(TerminalState& t) {
  t.LineLength = 0;
  t.CurrentLine[0] = 0;
}

void ShowRecordCount(Monitor& m, int column, uint16_t count) {
  m.console.GoTo(column + 1, m.console.WhereRow());
  PrintFormat(m, ": %u        ", {FormatArg(count)});
}

// What one received byte does to the capture: -1 to go on, else the capture's result.
int CaptureByte(Monitor& m, dosrt::Stream& file, uint8_t b, int column, uint16_t& records) {
  TerminalState& t = m.term;
  AppendToLine(t, b);
  if (b == 13) {
    const char* line = reinterpret_cast<const char*>(t.CurrentLine);
    if (std::strstr(line, ":00000001FF\n")) return 0;
    // A finished line without a record (text between records) has nothing to test.
    const char* record = std::strchr(line, ':');
    if (t.TransferState == kTransferRecords && record && HexRecordBad(record))
      return kMsgChecksumError;
    EmptyLine(t);
  }
  if (b == ':') {
    ShowRecordCount(m, column, ++records);
    t.TransferState = kTransferRecords;
  }
  if (t.TransferState == kTransferRecords && b != 13 && file.Putc(b) == dosrt::kEof)
    return kMsgFileNotWritten;
  return -1;
}

// Closes the file and shows what went wrong. A file that did not reach the disk whole is a
// failed capture, whatever else ended it: the board is then told to stop.
int16_t EndCapture(Monitor& m, dosrt::Stream& file, int16_t result) {
  const bool failed = file.Error();
  if (file.Close() != 0 || failed) result = kMsgFileNotWritten;
  if (result != 0) ShowMessageBox(m, result);
  return result;
}

}  // namespace

int16_t PromptFileName(Monitor& m, int column) {
  for (;;) {
    m.console.GoTo(column, m.console.WhereRow());
    if (EditLine(m, m.TransferFileName, kFileNameWidth, false, false) < 0) return kKeyEsc;
    const int check = CheckFileName(m.TransferFileName);
    if (check == kNameValid) return 0;
    ShowMessageBox(m, FileNameMessage(check));
  }
}

int16_t HexRecordBad(const char* record) {
  const int n = static_cast<int>(std::strlen(record));
  uint8_t sum = 0, check = 0;
  for (int p = 1; p < n - 1;) {
    const uint8_t v = static_cast<uint8_t>(16 * DigitValue(record[p]) + DigitValue(record[p + 1]));
    p += 2;
    if (p < n - 2) {
      sum = static_cast<uint8_t>(sum + v);
    } else {
      check = static_cast<uint8_t>(-v);
    }
  }
  return sum != check ? 1 : 0;
}

int16_t CaptureHexFile(Monitor& m) {
  TerminalState& t = m.term;
  uint16_t records = 0;
  t.TransferState = kTransferRunning;
  WaitForTicks(m.machine, m.ticks, 100);
  if (RxTextContains(m.rx, "***")) return 0;
  m.console.Print("\n\r");
  PrintMessage(m, kMsgSaveToFile);
  const int promptColumn = static_cast<int>(std::strlen(GetMessage(m, kMsgSaveToFile))) + 2;
  if (PromptFileName(m, promptColumn) == kKeyEsc) return kKeyEsc;
  auto file = dosrt::Stream::Open(m.machine, m.TransferFileName, "w");
  if (!file) {
    ShowMessageBox(m, kMsgCannotCreate);
    return 103;
  }
  m.console.Print("\n\n\r");
  WaitForTicks(m.machine, m.ticks, 100);
  ResetRxBuffer(m.machine, m.port, m.rx);
  SendByte(m, ' ');
  PrintMessage(m, kMsgRecordsReceived);
  const int column = static_cast<int>(std::strlen(GetMessage(m, kMsgRecordsReceived)));

  m.ticks.WaitTicks = 100;
  int16_t key = 0;
  while (key != kKeyEsc && m.ticks.WaitTicks != 0) {
    key = PollKey(m);
    if (!RxWaiting(m.rx)) {
      // After an ESC the loop ends at once: a wait here would run the silence limit on.
      if (key != kKeyEsc) m.machine.Idle();
      continue;
    }
    m.ticks.WaitTicks = 100;  // data keeps the capture alive
    int result = -1;
    DrainRxBuffer(m.machine, m.port, m.rx, [&](uint8_t b) {
      result = CaptureByte(m, *file, b, column, records);
      return result < 0 && m.ticks.WaitTicks != 0;
    });
    if (result >= 0) return EndCapture(m, *file, static_cast<int16_t>(result));
  }
  const int16_t result = EndCapture(m, *file, m.ticks.WaitTicks == 0 ? kMsgNoAnswer : 0);
  // ESC: the board is told to stop too, so its dump does not flood the screen.
  if (result == 0) SendByte(m, kEscByte);
  return result;
}

void RunCapture(Monitor& m) {
  if (CaptureHexFile(m) != 0) SendByte(m, kEscByte);
  m.term.TransferState = kTransferIdle;
}

}  // namespace vekmon
