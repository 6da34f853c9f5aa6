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

constexpr int kCurrentLineSize = 1024;
constexpr int kSendBufferSize = 80;

struct TerminalState {
  int16_t BoardReady = 0;
  int16_t TransferState = 0;    // 0 idle, 1 preparing or running, 2 capture has records
  int16_t PendingTransfer = 0;  // 1 capture at "STOP", 2 send at "START"
  uint8_t CurrentLine[kCurrentLineSize] = {};
  int16_t LineLength = 0;
  int16_t BoardMode = 0;
  int16_t EditMode = 0;
  int16_t PrintState = 0;
  int16_t MenuState = 0;
  int16_t SeenCtrlA = 0, SeenCtrlB = 0, SeenCtrlF = 0, SeenCtrlG = 0, SeenCtrlZ = 0;
  int16_t KeyCode = 0;
  int16_t SendCount = 1;
  int16_t CursorKeyFlag = 0;
  uint8_t SendBuffer[kSendBufferSize] = {};
  uint8_t currentByte = 0;
};

}  // namespace vekmon
