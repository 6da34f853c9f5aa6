// The setup file's number reader: the conversion "%i\n" of the C runtime's scanf on a stream.
// Used by the setup-file reader.
#pragma once

#include <cstdint>

#include "dosrt/stream.h"

namespace dosrt {

// Leading white space skipped, an optional sign, then decimal, octal after a leading 0 or
// hexadecimal after 0x; then all white space that follows (line ends and empty lines
// included). 1 when a number was read into `value` (kept to 16 bits, as the int it was);
// 0 when the text does not begin with one (`value` unchanged; what was looked at beyond one
// character stays consumed, as with scanf); kEof at the end of the file.
int ScanIntegerLine(Stream& stream, int16_t& value);

}  // namespace dosrt
