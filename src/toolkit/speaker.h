// The PC speaker through timer channel 2 and port 0x61, and the time of day from DOS: what a
// beep of a given length is built from.
#pragma once

#include <cstdint>

namespace toolkit {

struct Toolkit;

struct ClockWords {
  uint16_t clockHour;        // 0-23
  uint16_t clockMinute;      // 0-59
  uint16_t clockSecond;      // 0-59
  uint16_t clockHundredths;  // 0-99
};

// The timer's input clock as the divisor is computed from it.
constexpr uint32_t kSpeakerClockHz = 1193280;
// Below this the 16-bit divisor would overflow: such a frequency is not played.
constexpr uint16_t kSpeakerLowestHz = 19;

void SpeakerOn(Toolkit& tk);
void SpeakerOff(Toolkit& tk);
void SpeakerFrequency(Toolkit& tk, uint16_t hertz);
// DOS function 2Ch into the clock words.
void ReadClock(Toolkit& tk);

}  // namespace toolkit
