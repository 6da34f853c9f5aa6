#include "toolkit/delay.h"

#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

// Hundredths since midnight, from ReadClock.
uint32_t ClockNow(Toolkit& tk) {
  ReadClock(tk);
  const ClockWords& c = tk.clock;
  return c.clockHour * 360000u + c.clockMinute * 6000u + c.clockSecond * 100u + c.clockHundredths;
}

}  // namespace

void Delay(Toolkit& tk, uint16_t hundredths) {
  const uint32_t start = ClockNow(tk);
  const uint32_t end = start + hundredths;
  for (;;) {
    uint32_t now = ClockNow(tk);
    if (now < start) now += kHundredthsPerDay;  // midnight passed
    if (now >= end) return;
    // The BIOS tick wakes nobody, so sleep for what the clock says is left; the clock, read
    // again, decides the end.
    tk.machine.Sleep(static_cast<pc::Nanos>(end - now) * 10 * pc::kMillisecond);
  }
}

void Beep(Toolkit& tk, uint16_t hertz, uint16_t hundredths) {
  SpeakerOn(tk);
  SpeakerFrequency(tk, hertz);
  Delay(tk, hundredths);
  SpeakerOff(tk);
}

}  // namespace toolkit
