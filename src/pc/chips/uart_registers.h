// The 8250/16450/16550 serial controller's registers as offsets from its I/O base, and their
// bits: the chip model, the BIOS serial services and the programs' own drivers name them here.
#pragma once

#include <cstdint>

namespace pc {

// Register offsets from the base.
constexpr uint16_t kUartData = 0;  // RBR / THR, DLL with DLAB
constexpr uint16_t kUartIer = 1;   // DLM with DLAB
constexpr uint16_t kUartIir = 2;   // FCR on write
constexpr uint16_t kUartFcr = 2;   // IIR on read
constexpr uint16_t kUartLcr = 3;
constexpr uint16_t kUartMcr = 4;
constexpr uint16_t kUartLsr = 5;
constexpr uint16_t kUartMsr = 6;
constexpr uint16_t kUartScr = 7;

// Interrupt enable.
constexpr uint8_t kIerDataReady = 0x01;  // also the receive time-out
constexpr uint8_t kIerThrEmpty = 0x02;
constexpr uint8_t kIerLineStatus = 0x04;
constexpr uint8_t kIerModemStatus = 0x08;

// Interrupt identification: the source in bits 3-0, bits 7-6 set with the FIFOs on.
constexpr uint8_t kIirNone = 0x01;
constexpr uint8_t kIirModem = 0x00;
constexpr uint8_t kIirThre = 0x02;
constexpr uint8_t kIirData = 0x04;
constexpr uint8_t kIirLine = 0x06;
constexpr uint8_t kIirTimeout = 0x0C;
constexpr uint8_t kIirFifoBits = 0xC0;

// FIFO control; the trigger level in bits 7-6.
constexpr uint8_t kFcrEnable = 0x01;
constexpr uint8_t kFcrClearRx = 0x02;
constexpr uint8_t kFcrClearTx = 0x04;
constexpr uint8_t kFcrTrigger4 = 0x40;
constexpr uint8_t kFcrTrigger8 = 0x80;
constexpr uint8_t kFcrTrigger14 = 0xC0;

// Line control: word length in bits 1-0 (5 + n bits), parity in bits 5-3.
constexpr uint8_t kLcrWordLength = 0x03;
constexpr uint8_t kLcrLength6 = 0x01;
constexpr uint8_t kLcrLength7 = 0x02;
constexpr uint8_t kLcrLength8 = 0x03;
constexpr uint8_t kLcrTwoStopBits = 0x04;
constexpr uint8_t kLcrParityOdd = 0x08;
constexpr uint8_t kLcrParityEven = 0x18;
constexpr uint8_t kLcrParityMark = 0x28;
constexpr uint8_t kLcrParitySpace = 0x38;
constexpr uint8_t kLcrParityEnable = 0x08;
constexpr uint8_t kLcrBreak = 0x40;
constexpr uint8_t kLcrDlab = 0x80;

// Modem control.
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kMcrOut1 = 0x04;
constexpr uint8_t kMcrOut2 = 0x08;
constexpr uint8_t kMcrLoopback = 0x10;

// Line status.
constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrOverrun = 0x02;
constexpr uint8_t kLsrErrorBits = 0x1E;  // overrun, parity, framing, break
constexpr uint8_t kLsrThrEmpty = 0x20;
constexpr uint8_t kLsrTxEmpty = 0x40;

// Modem status: the changes since the last read in bits 3-0, the lines in bits 7-4.
constexpr uint8_t kMsrDeltaCts = 0x01;
constexpr uint8_t kMsrDeltaDsr = 0x02;
constexpr uint8_t kMsrRingEnded = 0x04;
constexpr uint8_t kMsrDeltaDcd = 0x08;
constexpr uint8_t kMsrCts = 0x10;
constexpr uint8_t kMsrDsr = 0x20;
constexpr uint8_t kMsrRi = 0x40;
constexpr uint8_t kMsrDcd = 0x80;

}  // namespace pc
