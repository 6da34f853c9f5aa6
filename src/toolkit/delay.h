// Timed waits measured on the time of day: Delay in hundredths of a second (across midnight),
// and Beep, a tone of a given frequency for that long. Both wait through pc::Idle().
#pragma once

#include <cstdint>

namespace toolkit {

struct Toolkit;

constexpr uint32_t kHundredthsPerDay = 8'640'000;

void Delay(Toolkit& tk, uint16_t hundredths);
void Beep(Toolkit& tk, uint16_t hertz, uint16_t hundredths);

}  // namespace toolkit
