// Sending one PC file to the board as raw bytes: the modem control lines frame it (DTR alone,
// then DTR and RTS, the bytes, RTS alone), the BIOS send service holds each byte until the
// board's DSR and CTS are up, and the board confirms by dropping CTS at the end.
#pragma once

#include <cstdint>

#include "pc/bios/bios_serial.h"
#include "pc/chips/uart_registers.h"
#include "xfer/core/xfer.h"

namespace xfer {

// Modem control register values (OUT2 stays off).
constexpr uint8_t kDtrOnly = pc::kMcrDtr;
constexpr uint8_t kRtsOnly = pc::kMcrRts;
constexpr uint8_t kDtrAndRts = pc::kMcrDtr | pc::kMcrRts;

// BIOS serial status (function 3): line status high, modem status low.
constexpr uint16_t kStatusThrEmpty = pc::kLsrThrEmpty << 8;
constexpr uint16_t kStatusCts = pc::kMsrCts;
// Transmitter idle, nothing received, no error, every modem input low: nobody is there.
constexpr uint16_t kStatusNobody = (pc::kLsrThrEmpty | pc::kLsrTxEmpty) << 8;
// Bit 15 of the send function's result: the board did not raise DSR and CTS in time.
constexpr uint16_t kSendTimedOut = pc::kSerialTimeout << 8;

constexpr unsigned kFailureHz = 400;
constexpr unsigned kSuccessHz = 800;
constexpr unsigned kToneMilliseconds = 150;

// Uses UseCurrentFile and FileName as the transfer menu left them; fills the sent record.
void TransferFile(Xfer& x);
// Waits (without a limit) for an empty transmitter, then the BIOS send; its 16-bit result.
uint16_t SendByte(Xfer& x, uint8_t byte);
// BIOS serial status of PortNumber.
uint16_t PortStatus(Xfer& x);
// Line input into FileName with its own echo; the number of characters stored.
int ReadFileName(Xfer& x);
// Zeroes the first 29 bytes of FileName.
void ClearFileName(Xfer& x);

}  // namespace xfer
