/*
 * Models the PC's two chained interrupt controllers, which decide the IRQ to be served next. A
 * device raises a line, which latches a request; PendingIrq picks the most urgent unmasked one,
 * and Acknowledge moves it into service and returns its vector. It then blocks itself and lower
 * priorities until the program writes an end of interrupt. The slave's requests reach the master
 * through its cascade input, so the cascade is updated after each change to the slave.
 */
#include "pc/chips/pic8259.h"

#include <bit>

namespace pc {

namespace {
int LowestBit(uint8_t bits) {
  // Input 0 has the highest priority, so the lowest set bit wins.
  return bits == 0 ? -1 : std::countr_zero(bits);
}
}  // namespace

void Pic8259::SetLine(int input, bool high) {
  const uint8_t bit = static_cast<uint8_t>(1u << input);
  const bool wasHigh = lines_ & bit;
  // Only a rising edge latches a request: a line that stays high asks once, and one that drops
  // again leaves its request standing.
  if (high && !wasHigh) irr_ |= bit;
  lines_ = high ? (lines_ | bit) : (lines_ & ~bit);
}

void Pic8259::SetLevel(int input, bool high) {
  const uint8_t bit = static_cast<uint8_t>(1u << input);
  // Here the request follows the line and disappears when it goes low.
  irr_ = high ? (irr_ | bit) : (irr_ & ~bit);
  lines_ = high ? (lines_ | bit) : (lines_ & ~bit);
}

int Pic8259::HighestInService() const {
  return LowestBit(isr_);
}

int Pic8259::PendingInput() const {
  const int request = LowestBit(irr_ & ~imr_);
  if (request < 0) return -1;
  const int inService = HighestInService();
  // With input 3 in service, a request on 4 or on 3 itself waits, while one on 1 may interrupt.
  if (inService >= 0 && inService <= request) return -1;
  return request;
}

uint8_t Pic8259::Acknowledge(int input) {
  const uint8_t bit = static_cast<uint8_t>(1u << input);
  irr_ &= ~bit;
  isr_ |= bit;
  return static_cast<uint8_t>(vectorBase_ + input);
}

void Pic8259::WriteCommand(uint8_t value) {
  if (value & 0x10) {  // ICW1: start of initialisation
    imr_ = 0;
    isr_ = 0;
    irr_ = 0;
    readIsr_ = false;
    expectIcw4_ = value & 0x01;
    // The next data port writes are taken as setup: vector base, a cascade byte that is ignored,
    // then ICW4 if it was announced. After that they set the mask again.
    initStep_ = 2;
    return;
  }
  if ((value & 0x18) == 0x08) {  // OCW3
    // Bit 1 must be set for bit 0 to change which register is read.
    if (value & 0x02) readIsr_ = value & 0x01;
    return;
  }
  // OCW2
  switch (value & 0xE0) {
    case 0x20: {  // non-specific EOI
      const int top = HighestInService();
      if (top >= 0) isr_ &= ~(1u << top);
      break;
    }
    case 0x60:  // specific EOI
      isr_ &= ~(1u << (value & 7));
      break;
    default:
      break;  // rotation modes are not used on a PC
  }
}

void Pic8259::WriteData(uint8_t value) {
  switch (initStep_) {
    case 2:
      // The low three bits are dropped because Acknowledge adds the input number there.
      vectorBase_ = value & 0xF8;
      initStep_ = 3;
      return;
    case 3:
      initStep_ = expectIcw4_ ? 4 : 0;
      return;
    case 4:
      initStep_ = 0;
      return;
    default:
      imr_ = value;
  }
}

Pic8259Pair::Pic8259Pair() : master_(0x08), slave_(0x70) {}

void Pic8259Pair::Attach(IoBus& bus) {
  bus.Claim(0x20, 2, this);
  bus.Claim(0xA0, 2, this);
}

void Pic8259Pair::SetLine(int irq, bool high) {
  if (irq < 8) {
    master_.SetLine(irq, high);
    return;
  }
  slave_.SetLine(irq - 8, high);
  UpdateCascade();
}

int Pic8259Pair::PendingIrq() const {
  const int input = master_.PendingInput();
  if (input != kCascadeInput) return input;
  const int slaveInput = slave_.PendingInput();
  // Slave input 4 is IRQ 12.
  return slaveInput < 0 ? -1 : 8 + slaveInput;
}

uint8_t Pic8259Pair::Acknowledge(int irq) {
  if (irq < 8) return master_.Acknowledge(irq);
  // Both chips now have an input in service, so the handler must send an end of interrupt to each.
  master_.Acknowledge(kCascadeInput);
  const uint8_t vector = slave_.Acknowledge(irq - 8);
  UpdateCascade();
  return vector;
}

uint8_t Pic8259Pair::PortRead(uint16_t port) {
  Pic8259& pic = port < 0xA0 ? master_ : slave_;
  return (port & 1) ? pic.ReadData() : pic.ReadCommand();
}

void Pic8259Pair::PortWrite(uint16_t port, uint8_t value) {
  Pic8259& pic = port < 0xA0 ? master_ : slave_;
  if (port & 1) {
    pic.WriteData(value);
  } else {
    pic.WriteCommand(value);
  }
  // A changed slave mask or EOI can free or hide the slave's request.
  UpdateCascade();
}

}  // namespace pc
