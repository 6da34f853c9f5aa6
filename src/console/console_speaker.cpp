// Delays and tones of the console: waits on the machine's clock, and the PC speaker driven by
// timer channel 2 through port 0x61.
#include "console/console.h"

namespace console {

namespace {

constexpr uint16_t kPitChannel2 = 0x42;
constexpr uint16_t kPitCommand = 0x43;
constexpr uint16_t kSpeakerPort = 0x61;
// Channel 2, low byte then high byte, mode 3 (square wave), binary.
constexpr uint8_t kChannel2SquareWave = 0xB6;
// Bit 0 gates channel 2, bit 1 connects its output to the speaker.
constexpr uint8_t kSpeakerBits = 0x03;

}  // namespace

void Console::Delay(unsigned milliseconds) {
  machine_.Sleep(static_cast<pc::Nanos>(milliseconds) * pc::kMillisecond);
}

void Console::ToneOn(unsigned hertz) {
  if (hertz == 0) return;
  const int64_t divisor = pc::kPitHz / hertz;
  if (divisor > 0xFFFF) return;
  machine_.PortOut(kPitCommand, kChannel2SquareWave);
  machine_.PortOut(kPitChannel2, static_cast<uint8_t>(divisor & 0xFF));
  machine_.PortOut(kPitChannel2, static_cast<uint8_t>(divisor >> 8));
  machine_.PortOut(kSpeakerPort, machine_.PortIn(kSpeakerPort) | kSpeakerBits);
}

void Console::ToneOff() {
  machine_.PortOut(kSpeakerPort, machine_.PortIn(kSpeakerPort) & ~kSpeakerBits);
}

}  // namespace console
