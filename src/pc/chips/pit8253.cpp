/*
 * Models the timer by arithmetic on the machine's clock: no counter is decremented, and a read
 * derives the count from the time since the last load. Port writes assemble a count according to
 * the channel's access mode and pass it to LoadCount, which restarts channel 0's chain of IRQ 0
 * events or re-evaluates the speaker tone. Each channel 0 event pulses the PIC and schedules its
 * successor.
 */
#include "pc/chips/pit8253.h"

#include "pc/chips/pic8259.h"
#include "pc/core/clock.h"

namespace pc {

Pit8253::Pit8253(Clock& clock, Scheduler& scheduler, Pic8259Pair& pic)
    : clock_(clock), scheduler_(scheduler), pic_(pic) {}

Pit8253::~Pit8253() {
  // The pending callback captures this, so it must not outlive the object.
  scheduler_.Cancel(tickEvent_);
}

void Pit8253::Attach(IoBus& bus) {
  bus.Claim(0x40, 4, this);
  bus.Claim(0x61, 1, this);
}

void Pit8253::PowerOn() {
  StartChannel0();
}

void Pit8253::StartChannel0() {
  // Without the cancel, the old count's event would keep rescheduling itself beside the new chain.
  scheduler_.Cancel(tickEvent_);
  channels_[0].start = clock_.Now();
  Channel0Period(1);
}

// Period k of the current count ends k whole periods after the load, so no rounding drifts.
void Pit8253::Channel0Period(int64_t periodIndex) {
  nextPeriodIndex_ = periodIndex;
  tickEvent_ = scheduler_.ScheduleLazy(Channel0PeriodEnd(periodIndex), [this, periodIndex] {
    pic_.Pulse(0);
    Channel0Period(periodIndex + 1);
  });
}

Nanos Pit8253::Channel0PeriodEnd(int64_t periodIndex) const {
  return channels_[0].start +
         PitClocksToNanos(periodIndex * static_cast<int64_t>(channels_[0].divisor));
}

Nanos Pit8253::Channel0PulseTime(int64_t n) const {
  // With nextPeriodIndex_ 5, n = 1 gives the end of period 5 and n = 3 that of period 7.
  return Channel0PeriodEnd(nextPeriodIndex_ + n - 1);
}

void Pit8253::LoadCount(int index, uint32_t count) {
  channels_[index].divisor = count == 0 ? 65536 : count;
  if (index == 0) StartChannel0();
  if (index == 2) {
    channels_[2].start = clock_.Now();
    SpeakerMaybeChanged();
  }
}

uint16_t Pit8253::CurrentCount(int index) const {
  const Channel& ch = channels_[index];
  const int64_t elapsed = (clock_.Now() - ch.start) * kPitHz / kSecond;
  // Runs from divisor down to 1; a full 65536 becomes 0 in the 16-bit result.
  const int64_t remaining = ch.divisor - (elapsed % ch.divisor);
  return static_cast<uint16_t>(remaining);
}

uint8_t Pit8253::PortRead(uint16_t port) {
  if (port == 0x61) return port61_;
  if (port == 0x43 || port == 0x41) return 0xFF;
  Channel& ch = channels_[port - 0x40];
  const uint16_t value = ch.latched ? ch.latch : CurrentCount(port - 0x40);
  uint8_t result;
  if (ch.access == 1) {
    result = value & 0xFF;
    ch.latched = false;
  } else if (ch.access == 2) {
    result = value >> 8;
    ch.latched = false;
  } else if (!ch.readHigh) {
    // A latch stays held here so that the high byte comes from the same count.
    result = value & 0xFF;
    ch.readHigh = true;
  } else {
    result = value >> 8;
    ch.readHigh = false;
    ch.latched = false;
  }
  return result;
}

void Pit8253::PortWrite(uint16_t port, uint8_t value) {
  if (port == 0x61) {
    port61_ = value;
    SpeakerMaybeChanged();
    return;
  }
  if (port == 0x43) {
    const int index = value >> 6;
    if (index == 3) return;  // read-back command: 8254 only
    Channel& ch = channels_[index];
    const uint8_t access = (value >> 4) & 3;
    if (access == 0) {  // counter latch
      ch.latch = CurrentCount(index);
      ch.latched = true;
      ch.readHigh = false;
      return;
    }
    // A control word loads no count: channel 0 keeps pulsing at its old divisor until LoadCount
    // runs.
    ch.access = access;
    ch.mode = (value >> 1) & 7;
    ch.lowWritten = false;
    ch.readHigh = false;
    return;
  }
  if (port == 0x41) return;
  const int index = port - 0x40;
  Channel& ch = channels_[index];
  switch (ch.access) {
    case 1:
      LoadCount(index, value);
      break;
    case 2:
      LoadCount(index, static_cast<uint32_t>(value) << 8);
      break;
    default:
      if (!ch.lowWritten) {
        ch.pendingLow = value;
        ch.lowWritten = true;
      } else {
        ch.lowWritten = false;
        // Writing 0x34 then 0x12 loads 0x1234.
        LoadCount(index, ch.pendingLow | (static_cast<uint32_t>(value) << 8));
      }
  }
}

unsigned Pit8253::SpeakerHertz() const {
  if ((port61_ & 0x03) != 0x03) return 0;
  return static_cast<unsigned>(kPitHz / channels_[2].divisor);
}

void Pit8253::SpeakerMaybeChanged() {
  const unsigned hertz = SpeakerHertz();
  // Port 0x61 writes that leave the tone unchanged do not reach the listener.
  if (hertz == lastHertz_) return;
  lastHertz_ = hertz;
  if (speakerListener_) speakerListener_(hertz);
}

}  // namespace pc
