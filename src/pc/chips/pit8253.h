// The 8253 timer: channel 0 drives IRQ 0 at the period of its divisor (mode 2, 0 meaning
// 65536), channel 2 with port 0x61 drives the speaker. Channel 1 (DRAM refresh) is not used.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/core/io_bus.h"
#include "pc/core/scheduler.h"
#include "pc/core/time.h"

namespace pc {

class Clock;
class Pic8259Pair;

class Pit8253 final : public IoDevice {
 public:
  // The BIOS's divisor at power-up (65536, the 18.2 Hz tick).
  static constexpr uint32_t kBiosDivisor = 65536;

  Pit8253(Clock& clock, Scheduler& scheduler, Pic8259Pair& pic);
  ~Pit8253() override;
  void Attach(IoBus& bus);
  // Starts channel 0 at the BIOS rate.
  void PowerOn();

  uint8_t PortRead(uint16_t port) override;
  void PortWrite(uint16_t port, uint8_t value) override;

  uint32_t Channel0Divisor() const { return channels_[0].divisor; }
  Nanos Channel0Period() const { return PitClocksToNanos(channels_[0].divisor); }
  // When channel 0's `n`-th next IRQ 0 pulse comes (n = 1: the next one). The pulses are lazy
  // scheduler events: they run in order when anything wakes the machine, and the machine wakes
  // for one of them only when the program says it needs it.
  Nanos Channel0PulseTime(int64_t n) const;
  // The speaker's frequency while gate and data bits are on, else 0.
  unsigned SpeakerHertz() const;
  // Called whenever the speaker's tone changes.
  void SetSpeakerListener(std::function<void(unsigned)> listener) {
    speakerListener_ = std::move(listener);
  }

 private:
  struct Channel {
    uint32_t divisor = kBiosDivisor;
    uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
    uint8_t mode = 2;
    bool lowWritten = false;  // low byte of a two-byte load is in
    uint8_t pendingLow = 0;
    bool latched = false;
    uint16_t latch = 0;
    bool readHigh = false;
    Nanos start = 0;  // when the current count was loaded
  };

  void LoadCount(int index, uint32_t count);
  void StartChannel0();
  void Channel0Period(int64_t periodIndex);
  Nanos Channel0PeriodEnd(int64_t periodIndex) const;
  uint16_t CurrentCount(int index) const;
  void SpeakerMaybeChanged();

  Clock& clock_;
  Scheduler& scheduler_;
  Pic8259Pair& pic_;
  Channel channels_[3];
  EventId tickEvent_ = kNoEvent;
  int64_t nextPeriodIndex_ = 1;  // the period of the current count that ends next
  uint8_t port61_ = 0;
  unsigned lastHertz_ = 0;
  std::function<void(unsigned)> speakerListener_;
};

}  // namespace pc
