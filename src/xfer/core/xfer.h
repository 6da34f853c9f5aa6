// The transfer tool's whole state: one object that main creates and every operation of xfer
// takes by reference, so tests can run several in one process.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "dosrt/exit_list.h"
#include "dosrt/runtime.h"
#include "pc/machine/machine.h"
#include "toolkit/toolkit.h"
#include "xfer/texts/edition.h"

namespace xfer {

constexpr int kFileNameSize = 160;  // 159 characters and NUL
constexpr int kScreenSaveSize = 4000;
constexpr int kSentBytesSize = 32768;
constexpr int kAssemblerCommandSize = 30;  // 29 characters and NUL
constexpr int kDriveMessageSize = 80;

// BIOS serial port numbers and the modem control registers of their UARTs.
constexpr uint8_t kCom1 = 0;
constexpr uint8_t kCom2 = 1;
constexpr uint16_t kCom1ModemControl = 0x3FC;
constexpr uint16_t kCom2ModemControl = 0x2FC;

// BaudChoice: 0 until a baud button has been applied.
constexpr uint8_t kNoBaudChosen = 0;

// Argument and result block of every mouse driver call.
struct MouseRegisters {
  uint16_t ax = 0;  // function
  uint16_t bx = 0;  // buttons
  uint16_t cx = 0;  // horizontal position, 8 per cell
  uint16_t dx = 0;  // vertical position, 8 per cell
};

// The bytes of the last transfer. SentCount counts every byte sent, beyond the record too;
// SentBytes keeps the first kSentBytesSize of them for the listing.
struct SentRecord {
  uint8_t SentBytes[kSentBytesSize] = {};
  int32_t SentCount = 0;
  int16_t TransferFailed = 0;

  int32_t recorded() const { return SentCount < kSentBytesSize ? SentCount : kSentBytesSize; }
};

struct Xfer {
  Xfer(pc::Machine& m, console::Console& c, dosrt::Runtime& rt, const Edition& e)
      : machine(m), console(c), runtime(rt), edition(e) {}

  pc::Machine& machine;
  console::Console& console;
  dosrt::Runtime& runtime;
  const Edition& edition;
  // The run-time's exit list (the toolkit's mouse shutdown) and the file picker's toolkit.
  dosrt::ExitList exits;
  toolkit::Toolkit toolkit{machine, exits};

  MouseRegisters MouseRegs;
  uint8_t LastKey = 0;
  uint8_t PortNumber = kCom1;
  uint16_t ModemControlPort = 0;
  uint8_t BaudChoice = kNoBaudChosen;
  char FileName[kFileNameSize] = {};
  uint8_t ScreenSave[kScreenSaveSize] = {};
  int16_t UseCurrentFile = 0;
  SentRecord sent;
  char driveMessage[kDriveMessageSize] = {};
  char assemblerCommand[kAssemblerCommandSize] = {};
};

}  // namespace xfer
