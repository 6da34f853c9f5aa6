// The terminal loop's state, shared by the start-up, the loop, the key step, the board command
// sequences and the transfers: what the board is doing, as seen from its prompts and lines.
#pragma once

#include <cstdint>

namespace vekmon {

// The board's state, from the last prompt seen.
constexpr int16_t kModeCommand = 0;      // "KMD >"
constexpr int16_t kModeCommandPlus = 1;  // "KMD+>"
constexpr int16_t kModeGreater = 2;      // a line starting with ">"
constexpr int16_t kModeSps = 3;          // "SPS>"
constexpr int16_t kModeEditBuffer = 5;   // "EDIT-BUFFER"

// TransferState: whether a transfer is under way, and whether a capture has begun its records.
// Received text is not shown while it is not idle.
constexpr int16_t kTransferIdle = 0;
constexpr int16_t kTransferRunning = 1;  // being prepared, or running
constexpr int16_t kTransferRecords = 2;  // a capture has received its first ':'

// PendingTransfer: a "KMD >" line announced a transfer that starts at a later line.
constexpr int16_t kPendingNone = 0;
constexpr int16_t kPendingCapture = 1;  // "SAVE": the capture starts at the "STOP" line
constexpr int16_t kPendingSend = 2;     // "LOAD": the send starts at the "START" line

// EditMode: the board is in its edit buffer; prompt recognition is off.
constexpr int16_t kEditModeOff = 0;
constexpr int16_t kEditModeOn = 1;

// PrintState: copying the board's edit-buffer listing to the printer.
constexpr int16_t kPrintOff = 0;
constexpr int16_t kPrintArmed = 1;      // Ctrl+D typed
constexpr int16_t kPrintListing = 2;    // "D" typed after it: the next byte 26 starts the copy
constexpr int16_t kPrintEveryLine = 3;  // every finished line goes to the printer

// MenuState: the local save/load prompt over the board's edit buffer.
constexpr int16_t kMenuNone = 0;
constexpr int16_t kMenuShown = 1;     // shown, waiting for the board's ">"
constexpr int16_t kMenuAnswered = 2;  // answered, waiting for the next ">"

constexpr int kCurrentLineSize = 1024;
constexpr int kSendBufferSize = 80;

struct TerminalState {
  int16_t BoardReady = 0;
  int16_t TransferState = kTransferIdle;
  int16_t PendingTransfer = kPendingNone;
  uint8_t CurrentLine[kCurrentLineSize] = {};
  int16_t LineLength = 0;
  int16_t BoardMode = 0;
  int16_t EditMode = kEditModeOff;
  int16_t PrintState = kPrintOff;
  int16_t MenuState = kMenuNone;
  int16_t SeenCtrlA = 0, SeenCtrlB = 0, SeenCtrlF = 0, SeenCtrlG = 0, SeenCtrlZ = 0;
  int16_t KeyCode = 0;
  int16_t SendCount = 1;
  int16_t CursorKeyFlag = 0;
  uint8_t SendBuffer[kSendBufferSize] = {};
  uint8_t currentByte = 0;
};

}  // namespace vekmon
