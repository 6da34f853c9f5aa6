/*
 * Drives the speaker and reads the DOS clock through the machine's ports and interrupts. Gate and
 * tone are separate: SpeakerFrequency only loads the timer, and sound needs SpeakerOn as well.
 */
#include "toolkit/speaker.h"

#include "pc/dos/dos_functions.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint8_t kSpeakerBits = 0x03;  // timer 2 gate and speaker data
constexpr uint16_t kTimerControl = 0x43;
constexpr uint16_t kTimer2Data = 0x42;
constexpr uint8_t kTimer2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3, binary

}  // namespace

void SpeakerOn(Toolkit& tk) {
  // The port is read first so that its other bits keep their values.
  tk.machine.PortOut(kSpeakerPort, tk.machine.PortIn(kSpeakerPort) | kSpeakerBits);
}

void SpeakerOff(Toolkit& tk) {
  tk.machine.PortOut(kSpeakerPort,
                     static_cast<uint8_t>(tk.machine.PortIn(kSpeakerPort) & ~kSpeakerBits));
}

void SpeakerFrequency(Toolkit& tk, uint16_t hertz) {
  if (hertz < kSpeakerLowestHz) return;
  // 1000 Hz gives 1193, 0x04A9, sent as 0xA9 and then 0x04.
  const uint32_t divisor = kSpeakerClockHz / hertz;
  tk.machine.PortOut(kTimerControl, kTimer2SquareWave);
  tk.machine.PortOut(kTimer2Data, divisor & 0xFF);
  tk.machine.PortOut(kTimer2Data, (divisor >> 8) & 0xFF);
}

void ReadClock(Toolkit& tk) {
  pc::Regs r;
  r.set_ah(pc::kDosGetTime);
  tk.machine.Int86(0x21, r);
  tk.clock = {r.ch(), r.cl(), r.dh(), r.dl()};
}

}  // namespace toolkit
