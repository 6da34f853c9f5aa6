#include "vekmon/serial/uart_driver.h"

#include "pc/bios_data_area.h"
#include "vekmon/serial/interrupt_controller.h"

namespace vekmon {

namespace {

uint16_t Reg(uint16_t base, uint16_t offset) {
  return static_cast<uint16_t>(base + offset);
}

void ChangeMcr(pc::Machine& machine, uint16_t base, uint8_t bits, bool on) {
  const uint8_t mcr = machine.PortIn(Reg(base, kUartMcr));
  machine.PortOut(Reg(base, kUartMcr), on ? (mcr | bits) : (mcr & ~bits));
}

uint8_t LengthBits(uint8_t code) {
  switch (code) {
    case 6:
    case '6':
      return 0x01;
    case 7:
    case '7':
      return 0x02;
    case 8:
    case '8':
      return 0x03;
    default:
      return 0x00;  // 5 bits, and anything unknown
  }
}

uint8_t ParityBits(uint8_t code) {
  switch (code) {
    case 'O':
    case 'U':
      return 0x08;
    case 'E':
    case 'G':
      return 0x18;
    case 1:
    case '1':
      return 0x28;
    case 0:
    case '0':
      return 0x38;
    default:
      return 0x00;  // 'N' and anything unknown
  }
}

}  // namespace

uint16_t ComPortBase(pc::Machine& machine, int port) {
  if (port < 1 || port > 4) return 0;
  return machine.PeekWord(pc::bda::kSegment, static_cast<uint16_t>(2 * (port - 1)));
}

void UartReset(pc::Machine& machine, uint16_t base) {
  UartSetBaud(machine, base, 9600);
  machine.PortOut(Reg(base, kUartLcr), 0x03);
  machine.PortOut(Reg(base, kUartIer), 0x00);
  machine.PortOut(Reg(base, kUartMcr), 0x00);
  machine.PortOut(Reg(base, kUartFcr), 0x06);
  machine.PortOut(Reg(base, kUartLcr), 0x00);
  machine.PortOut(Reg(base, kUartFcr), 0x00);
}

void UartSetBaud(pc::Machine& machine, uint16_t base, int32_t rate) {
  const uint8_t lcr = machine.PortIn(Reg(base, kUartLcr));
  machine.PortOut(Reg(base, kUartLcr), lcr | 0x80);
  machine.PortOutWord(Reg(base, kUartData), static_cast<uint16_t>(115200 / rate));
  machine.PortOut(Reg(base, kUartLcr), lcr);
}

void UartSetFifo(pc::Machine& machine, uint16_t base, uint8_t enable, uint8_t level) {
  if (!enable) {
    machine.PortOut(Reg(base, kUartFcr), 0x00);
    return;
  }
  uint8_t levelBits = 0x00;
  switch (level) {
    case 4:
      levelBits = 0x40;
      break;
    case 8:
      levelBits = 0x80;
      break;
    case 14:
      levelBits = 0xC0;
      break;
    default:
      break;
  }
  machine.PortOut(Reg(base, kUartFcr), 0x01 | levelBits);
}

void UartSetLineControl(pc::Machine& machine, uint16_t base, uint8_t dataBits, uint8_t parity,
                        uint8_t stopBits) {
  const uint8_t stop = (stopBits == 2 || stopBits == '2') ? 0x04 : 0x00;
  const uint8_t lcr = machine.PortIn(Reg(base, kUartLcr));
  machine.PortOut(Reg(base, kUartLcr),
                  (lcr & 0xC0) | LengthBits(dataBits) | ParityBits(parity) | stop);
}

void UartRaiseDtrRts(pc::Machine& machine, uint16_t base) {
  machine.PortOut(Reg(base, kUartMcr), 0x03);
}

void UartSetRts(pc::Machine& machine, uint16_t base, uint8_t on) {
  ChangeMcr(machine, base, 0x02, on);
}

void UartSetDtr(pc::Machine& machine, uint16_t base, uint8_t on) {
  ChangeMcr(machine, base, 0x01, on);
}

void UartEnableOut2(pc::Machine& machine, uint16_t base) {
  ChangeMcr(machine, base, 0x08, true);
}

void UartDisableOut2(pc::Machine& machine, uint16_t base) {
  ChangeMcr(machine, base, 0x08, false);
}

void UartSend(pc::Machine& machine, uint16_t base, const uint8_t* bytes, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    while ((machine.PortIn(Reg(base, kUartLsr)) & kLsrTransmitterEmpty) == 0)
      machine.Idle();
    machine.PortOut(Reg(base, kUartData), bytes[i]);
  }
}

bool UartClearToSend(pc::Machine& machine, uint16_t base) {
  return machine.PortIn(Reg(base, kUartMsr)) & kMsrCts;
}

pc::InterruptHandler UartInstall(pc::Machine& machine, uint16_t base, int irq,
                                 pc::InterruptHandler handler, uint8_t ier) {
  machine.PortOut(Reg(base, kUartIer), ier);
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
