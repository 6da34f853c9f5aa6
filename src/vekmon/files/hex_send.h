// Sending an Intel HEX file for the board's LOAD, record by record, with a pause after each
// record start and the board's answer watched for errors.
#pragma once

#include <cstdint>

#include "vekmon/terminal/monitor.h"

namespace vekmon {

int16_t SendHexFile(Monitor& m);
// The whole send as the terminal loop starts it.
void RunSend(Monitor& m);

}  // namespace vekmon
