/*
 * Turns each serial operation into register reads and writes at the port's base. Shared registers
 * are read, changed in the bits concerned and written back, while UartReset and UartRaiseDtrRts
 * overwrite them whole. UartInstall and UartUninstall join the chip's interrupt output to the
 * interrupt controller through PicSwapVector, so they come after the line is set up.
 */
#include "vekmon/serial/uart_driver.h"

#include "pc/bios/bios_data_area.h"
#include "vekmon/serial/interrupt_controller.h"

namespace vekmon {

namespace {

uint16_t Reg(uint16_t base, uint16_t offset) {
  return static_cast<uint16_t>(base + offset);
}

// DTR, RTS and OUT2 share this register, so a change to one must keep the others.
void ChangeMcr(pc::Machine& machine, uint16_t base, uint8_t bits, bool on) {
  const uint8_t mcr = machine.PortIn(Reg(base, pc::kUartMcr));
  machine.PortOut(Reg(base, pc::kUartMcr), on ? (mcr | bits) : (mcr & ~bits));
}

uint8_t LengthBits(uint8_t code) {
  switch (code) {
    case 6:
    case '6':
      return pc::kLcrLength6;
    case 7:
    case '7':
      return pc::kLcrLength7;
    case 8:
    case '8':
      return pc::kLcrLength8;
    default:
      return 0x00;  // 5 bits, and anything unknown
  }
}

uint8_t ParityBits(uint8_t code) {
  switch (code) {
    case 'O':
    case 'U':
      return pc::kLcrParityOdd;
    case 'E':
    case 'G':
      return pc::kLcrParityEven;
    case 1:
    case '1':
      return pc::kLcrParityMark;
    case 0:
    case '0':
      return pc::kLcrParitySpace;
    default:
      return 0x00;  // 'N' and anything unknown
  }
}

}  // namespace

uint16_t ComPortBase(pc::Machine& machine, int port) {
  if (port < 1 || port > 4) return 0;
  // The table holds one word per port: COM 3 is at offset 4.
  return machine.PeekWord(pc::bda::kSegment, static_cast<uint16_t>(2 * (port - 1)));
}

void UartReset(pc::Machine& machine, uint16_t base) {
  UartSetBaud(machine, base, 9600);
  // This also clears DLAB. With it set, the next write would reach the divisor's high byte instead
  // of the interrupt enable register.
  machine.PortOut(Reg(base, pc::kUartLcr), pc::kLcrLength8);
  machine.PortOut(Reg(base, pc::kUartIer), 0x00);
  machine.PortOut(Reg(base, pc::kUartMcr), 0x00);
  machine.PortOut(Reg(base, pc::kUartFcr), pc::kFcrClearRx | pc::kFcrClearTx);
  machine.PortOut(Reg(base, pc::kUartLcr), 0x00);
  machine.PortOut(Reg(base, pc::kUartFcr), 0x00);
}

// DLAB turns the first two registers into the divisor latch, so it is set only around the word
// write, and the old line control is put back. At 9600 the divisor is 12; at 300 it is 384, which
// sends 0x80 to the low byte and 0x01 to the high one.
void UartSetBaud(pc::Machine& machine, uint16_t base, int32_t rate) {
  const uint8_t lcr = machine.PortIn(Reg(base, pc::kUartLcr));
  machine.PortOut(Reg(base, pc::kUartLcr), lcr | pc::kLcrDlab);
  machine.PortOutWord(Reg(base, pc::kUartData), static_cast<uint16_t>(115200 / rate));
  machine.PortOut(Reg(base, pc::kUartLcr), lcr);
}

void UartSetFifo(pc::Machine& machine, uint16_t base, uint8_t enable, uint8_t level) {
  if (!enable) {
    machine.PortOut(Reg(base, pc::kUartFcr), 0x00);
    return;
  }
  uint8_t levelBits = 0x00;
  switch (level) {
    case 4:
      levelBits = pc::kFcrTrigger4;
      break;
    case 8:
      levelBits = pc::kFcrTrigger8;
      break;
    case 14:
      levelBits = pc::kFcrTrigger14;
      break;
    // Any other level leaves the trigger bits at zero, which means an interrupt from one byte on.
    default:
      break;
  }
  machine.PortOut(Reg(base, pc::kUartFcr), pc::kFcrEnable | levelBits);
}

void UartSetLineControl(pc::Machine& machine, uint16_t base, uint8_t dataBits, uint8_t parity,
                        uint8_t stopBits) {
  const uint8_t stop = (stopBits == 2 || stopBits == '2') ? pc::kLcrTwoStopBits : 0x00;
  const uint8_t lcr = machine.PortIn(Reg(base, pc::kUartLcr));
  // DLAB and the break bit are kept; length, parity and stop bits are replaced together.
  machine.PortOut(Reg(base, pc::kUartLcr), (lcr & (pc::kLcrDlab | pc::kLcrBreak)) |
                                               LengthBits(dataBits) | ParityBits(parity) | stop);
}

void UartRaiseDtrRts(pc::Machine& machine, uint16_t base) {
  // A plain write, so OUT2 goes off as well; it has to come before UartInstall, which turns OUT2
  // on.
  machine.PortOut(Reg(base, pc::kUartMcr), pc::kMcrDtr | pc::kMcrRts);
}

void UartSetRts(pc::Machine& machine, uint16_t base, uint8_t on) {
  ChangeMcr(machine, base, pc::kMcrRts, on);
}

void UartSetDtr(pc::Machine& machine, uint16_t base, uint8_t on) {
  ChangeMcr(machine, base, pc::kMcrDtr, on);
}

void UartEnableOut2(pc::Machine& machine, uint16_t base) {
  ChangeMcr(machine, base, pc::kMcrOut2, true);
}

void UartDisableOut2(pc::Machine& machine, uint16_t base) {
  ChangeMcr(machine, base, pc::kMcrOut2, false);
}

void UartSend(pc::Machine& machine, uint16_t base, const uint8_t* bytes, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    while ((machine.PortIn(Reg(base, pc::kUartLsr)) & pc::kLsrTxEmpty) == 0)
      machine.Idle();
    machine.PortOut(Reg(base, pc::kUartData), bytes[i]);
  }
}

bool UartClearToSend(pc::Machine& machine, uint16_t base) {
  return machine.PortIn(Reg(base, pc::kUartMsr)) & pc::kMsrCts;
}

pc::InterruptHandler UartInstall(pc::Machine& machine, uint16_t base, int irq,
                                 pc::InterruptHandler handler, uint8_t ier) {
  // On a PC, OUT2 connects the chip's interrupt line to the controller, so both IER and OUT2 are
  // needed before an interrupt can arrive. PicSwapVector unmasks the IRQ last, and only for a
  // non-empty handler.
  machine.PortOut(Reg(base, pc::kUartIer), ier);
  UartEnableOut2(machine, base);
  return PicSwapVector(machine, irq, std::move(handler));
}

void UartUninstall(pc::Machine& machine, uint16_t base, int irq, pc::InterruptHandler previous) {
  UartDisableOut2(machine, base);
  // Installing the previous handler sets OUT2 again; the IRQ is masked right after.
  UartInstall(machine, base, irq, std::move(previous), 0x00);
  PicMaskIrq(machine, irq);
}

}  // namespace vekmon
