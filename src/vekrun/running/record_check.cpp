#include "vekrun/running/record_check.h"

#include <cstdint>

namespace vekrun {

namespace {

// The monitor's digit value: letters from "A" on as A-F, everything else from "0"; a
// lower-case digit thus reads wrong and the record fails.
uint8_t DigitValue(char c) {
  const auto value = static_cast<int8_t>(c);
  return static_cast<uint8_t>(value >= 'A' ? value - 55 : value - 48);
}

}  // namespace

bool RecordBad(std::string_view text) {
  // Positions as in a text that still has its ":" in front.
  const size_t n = text.size() + 1;
  uint8_t sum = 0;
  uint8_t check = 0;
  for (size_t p = 1; p < n - 1;) {
    const auto value = static_cast<uint8_t>(16 * DigitValue(text[p - 1]) + DigitValue(text[p]));
    p += 2;
    if (p < n - 2) {
      sum = static_cast<uint8_t>(sum + value);
    } else {
      check = static_cast<uint8_t>(-value);
    }
  }
  return sum != check;
}

}  // namespace vekrun
