// Sending an Intel HEX file for the board's LOAD, record by record, with a pause after each
// record start. Each line's checksum is tested before it goes out. The board's answer is looked
// at once, before the file name is asked ("***" there ends the send before it starts); what the
// board sends during the send is not read.
#pragma once

#include <cstdint>

#include "vekmon/core/monitor.h"

namespace vekmon {

int16_t SendHexFile(Monitor& m);
// The whole send as the terminal loop starts it.
void RunSend(Monitor& m);

}  // namespace vekmon
