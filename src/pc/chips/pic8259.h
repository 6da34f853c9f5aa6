// The cascaded pair of 8259 interrupt controllers (master 0x20/0x21, slave 0xA0/0xA1, slave on
// master input 2). Devices move IRQ lines; the machine asks for the next vector to deliver.
#pragma once

#include <cstdint>

#include "pc/core/io_bus.h"

namespace pc {

class Pic8259 {
 public:
  explicit Pic8259(uint8_t vectorBase) : vectorBase_(vectorBase) {}

  // Edge-triggered: only a rising edge requests an interrupt.
  void SetLine(int input, bool high);
  // A level-sensitive input: the request follows the line (the slave's cascade output).
  void SetLevel(int input, bool high);
  // The highest-priority unmasked request above everything in service, or -1.
  int PendingInput() const;
  // Moves the input from request to in-service; returns its vector.
  uint8_t Acknowledge(int input);

  uint8_t ReadCommand() const { return readIsr_ ? isr_ : irr_; }
  uint8_t ReadData() const { return imr_; }
  void WriteCommand(uint8_t value);
  void WriteData(uint8_t value);

  uint8_t irr() const { return irr_; }
  uint8_t isr() const { return isr_; }
  uint8_t imr() const { return imr_; }
  uint8_t vectorBase() const { return vectorBase_; }

 private:
  int HighestInService() const;

  uint8_t vectorBase_;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = 0;
  uint8_t lines_ = 0;
  bool readIsr_ = false;
  int initStep_ = 0;  // ICW2..ICW4 still expected on the data port
  bool expectIcw4_ = false;
};

class Pic8259Pair final : public IoDevice {
 public:
  static constexpr int kCascadeInput = 2;

  Pic8259Pair();
  void Attach(IoBus& bus);

  // IRQ 0..15. IRQ 8..15 are the slave's inputs 0..7.
  void SetLine(int irq, bool high);
  void Pulse(int irq) {
    SetLine(irq, true);
    SetLine(irq, false);
  }
  // The IRQ that the CPU would take now, or -1.
  int PendingIrq() const;
  // Acknowledges the pending IRQ and returns its vector.
  uint8_t Acknowledge(int irq);

  uint8_t PortRead(uint16_t port) override;
  void PortWrite(uint16_t port, uint8_t value) override;

  Pic8259& master() { return master_; }
  Pic8259& slave() { return slave_; }
  const Pic8259& master() const { return master_; }
  const Pic8259& slave() const { return slave_; }

 private:
  void UpdateCascade() { master_.SetLevel(kCascadeInput, slave_.PendingInput() >= 0); }

  Pic8259 master_;
  Pic8259 slave_;
};

// One IRQ input of the pair, handed to a device that drives only that line (a UART).
class IrqLine {
 public:
  IrqLine(Pic8259Pair& pic, int irq) : pic_(&pic), irq_(irq) {}
  void Set(bool high) { pic_->SetLine(irq_, high); }
  int irq() const { return irq_; }

 private:
  Pic8259Pair* pic_;
  int irq_;
};

}  // namespace pc
