// The record test vekmon applies to every Intel HEX line it captures or sends: digits read as
// the monitor reads them (upper case only), all bytes with the checksum adding up to 0 modulo
// 256, the last pair before the end of `text` being the checksum. `text` starts after the
// record's ":" and holds at most one line-end character.
#pragma once

#include <string_view>

namespace vekrun {

bool RecordBad(std::string_view text);

}  // namespace vekrun
