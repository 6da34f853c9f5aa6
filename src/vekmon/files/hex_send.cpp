/*
 * Sends a PC file of Intel HEX records to the board. RunSend is the outer step: it runs
 * SendHexFile, answers a nonzero result with an ESC byte to the board and sets the transfer state
 * back to idle. SendHexFile asks for the name, opens the file and starts the board with a space,
 * then reads, tests and sends one line at a time through the terminal's SendBuffer.
 */
#include "vekmon/files/hex_send.h"

#include <cstring>

#include "dosrt/stream.h"
#include "vekmon/core/format_output.h"
#include "vekmon/core/key_codes.h"
#include "vekmon/core/message_numbers.h"
#include "vekmon/core/poll_key.h"
#include "vekmon/core/send_byte.h"
#include "vekmon/files/hex_capture.h"
#include "vekmon/files/message_file.h"

namespace vekmon {

namespace {

constexpr int kLineSize = 80;

bool RxTextContains(const RxBuffer& rx, const char* text) {
  const size_t length = strnlen(reinterpret_cast<const char*>(rx.data), rx.writeIndex);
  const std::string_view view(reinterpret_cast<const char*>(rx.data), length);
  return view.find(text) != std::string_view::npos;
}

// Sends one line, pausing after each record start; false when the board held CTS off.
bool SendLine(Monitor& m, const uint8_t* line, int column, uint16_t& records) {
  for (const uint8_t* p = line; *p; ++p) {
    if (SendByte(m, *p) != 0) return false;
    if (*p != ':') continue;
    m.console.GoTo(column + 1, m.console.WhereRow());
    PrintFormat(m, ": %u        ", {FormatArg(++records)});
    // The first record's load address stands in characters 3 to 6, after the colon and the
    // two-digit byte count: ":10010000" shows 0100.
    if (records == 1) {
      m.console.GoTo(column + 20, m.console.WhereRow());
      PrintFormat(m, "START-ADR: %c%c%c%c",
                  {FormatArg(line[3]), FormatArg(line[4]), FormatArg(line[5]), FormatArg(line[6])});
    }
    WaitForTicks(m.machine, m.ticks, 6);
  }
  return true;
}

}  // namespace

int16_t SendHexFile(Monitor& m) {
  uint16_t records = 0;
  m.term.TransferState = kTransferRunning;
  WaitForTicks(m.machine, m.ticks, 100);
  // "***" in the receive buffer ends the send with 0, so RunSend sends no ESC for it.
  if (RxTextContains(m.rx, "***")) return 0;
  ResetRxBuffer(m.machine, m.port, m.rx);
  m.console.Print("\n\r");
  PrintMessage(m, kMsgLoadFromFile);
  const int promptColumn = static_cast<int>(std::strlen(GetMessage(m, kMsgLoadFromFile))) + 2;
  if (PromptFileName(m, promptColumn) == kKeyEsc) return kKeyEsc;
  auto file = dosrt::Stream::Open(m.machine, m.TransferFileName, "r");
  if (!file) {
    ShowMessageBox(m, kMsgFileNotFound);
    return 2;
  }
  SendByte(m, ' ');
  m.console.Print("\n\n\r");
  PrintMessage(m, kMsgRecordsSent);
  const int column = static_cast<int>(std::strlen(GetMessage(m, kMsgRecordsSent)));

  char* line = reinterpret_cast<char*>(m.term.SendBuffer);
  int16_t key = 0;
  while (key != kKeyEsc && !file->Eof()) {
    // ESC ends the loop only at its head, so the line read in this pass still goes out whole.
    key = PollKey(m);
    const bool read = file->Gets(line, kLineSize) != nullptr;
    if (!read && records == 0) {
      file->Close();
      ShowMessageBox(m, kMsgBadHexFile);
      return 301;
    }
    if (!read) break;
    // A last line without a line end still goes out, with the LF the board needs to take it.
    const size_t length = std::strlen(line);
    if (file->Eof() && length > 0 && line[length - 1] != '\n') {
      // The buffer holds 79 characters and the NUL; a line that long gives up its last one to make
      // room for the LF.
      if (length >= kLineSize - 1) line[length - 1] = 0;
      std::strcat(line, "\n");
    }
    // Must follow the LF step, because HexRecordBad finds the checksum by its distance from the
    // line end. Without the LF, ":00000001FF" would leave 01 out of the sum and fail, 0 against 1;
    // with it, both are 1.
    if (HexRecordBad(line)) {
      file->Close();
      ShowMessageBox(m, kMsgBadHexFile);
      return 301;
    }
    if (!SendLine(m, reinterpret_cast<const uint8_t*>(line), column, records)) {
      file->Close();
      ShowMessageBox(m, kMsgNoCts);
      return 160;
    }
  }
  // A send that reached the end of the file is complete, whatever key was read on the way.
  const bool complete = file->Eof();
  file->Close();
  return complete ? 0 : kKeyEsc;
}

void RunSend(Monitor& m) {
  if (SendHexFile(m) != 0) {
    SendByte(m, kEscByte);
  }
  // SendHexFile leaves the state at running on each of its returns, so the reset here covers them
  // all.
  m.term.TransferState = kTransferIdle;
}

}  // namespace vekmon
