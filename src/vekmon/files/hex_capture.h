// Capturing the board's Intel HEX output into a PC file: the name prompt, the record count on
// screen, a checksum test of every record, and the end at the end record, silence or ESC.
#pragma once

#include <cstdint>

#include "vekmon/core/message_numbers.h"
#include "vekmon/core/monitor.h"

namespace vekmon {

// Asks for the PC file name at `column` of the current row; 0 with TransferFileName valid,
// 27 on ESC.
int16_t PromptFileName(Monitor& m, int column);
// 0 when the record (from its ":" up to the line end) has a correct checksum.
int16_t HexRecordBad(const char* record);
int16_t CaptureHexFile(Monitor& m);
// The whole capture as the terminal loop starts it.
void RunCapture(Monitor& m);

}  // namespace vekmon
