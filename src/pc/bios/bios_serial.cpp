#include "pc/bios/bios_serial.h"

#include "pc/bios/bios_data_area.h"
#include "pc/chips/uart_registers.h"
#include "pc/core/io_bus.h"
#include "pc/core/machine_services.h"

namespace pc {

namespace {

// Divisors of the rates 110, 150, 300, 600, 1200, 2400, 4800, 9600 (parameter bits 7-5).
constexpr uint16_t kRateDivisors[8] = {1047, 768, 384, 192, 96, 48, 24, 12};

// One call's view of its port: the registers and the deadline of its waits.
struct SerialCall {
  MachineServices& machine;
  uint16_t base;
  Nanos deadline;

  uint8_t Read(uint16_t offset) { return machine.io().Read(static_cast<uint16_t>(base + offset)); }
  void Write(uint16_t offset, uint8_t value) {
    machine.io().Write(static_cast<uint16_t>(base + offset), value);
  }
  // Waits until all `mask` bits of the register are set; false at the deadline. `last` is the
  // register as last read, which the BIOS returns in AH.
  bool WaitFor(uint16_t offset, uint8_t mask, uint8_t& last) {
    for (;;) {
      last = Read(offset);
      if ((last & mask) == mask) return true;
      if (machine.Now() >= deadline) return false;
      machine.Idle();
    }
  }
};

void Status(SerialCall& call, Regs& r) {
  r.set_ah(call.Read(kUartLsr));
  r.set_al(call.Read(kUartMsr));
}

// Bits 4-3 parity, 2 stop bits and 1-0 length go to LCR as they are.
void Initialise(SerialCall& call, Regs& r) {
  const uint16_t divisor = kRateDivisors[r.al() >> 5];
  call.Write(kUartLcr, kLcrDlab);
  call.Write(kUartData, divisor & 0xFF);
  call.Write(kUartIer, static_cast<uint8_t>(divisor >> 8));
  call.Write(kUartLcr, r.al() & 0x1F);
  call.Write(kUartIer, 0);
  Status(call, r);
}

// MCR becomes exactly DTR | RTS (OUT2 and loopback off), as the BIOS writes it.
void Send(SerialCall& call, Regs& r) {
  call.Write(kUartMcr, kMcrDtr | kMcrRts);
  uint8_t last = 0;
  if (!call.WaitFor(kUartMsr, kMsrDsr | kMsrCts, last) ||
      !call.WaitFor(kUartLsr, kLsrThrEmpty, last)) {
    r.set_ah(last | kSerialTimeout);
    return;
  }
  call.Write(kUartData, r.al());
  r.set_ah(last);
}

// The BIOS raises DTR alone to receive: RTS drops, and a peer that reads RTS as its
// clear-to-send stops.
void Receive(SerialCall& call, Regs& r) {
  call.Write(kUartMcr, kMcrDtr);
  uint8_t last = 0;
  if (!call.WaitFor(kUartMsr, kMsrDsr, last) || !call.WaitFor(kUartLsr, kLsrDataReady, last)) {
    r.set_ah(last | kSerialTimeout);
    return;
  }
  r.set_ah(last & kLsrErrorBits);
  r.set_al(call.Read(kUartData));
}

}  // namespace

void InstallBiosSerial(MachineServices& machine) {
  machine.SetVector(0x14, [&machine](Regs& r) { BiosSerialCall(machine, r); });
}

void BiosSerialCall(MachineServices& machine, Regs& r) {
  const uint16_t port = r.dx;
  const uint16_t base = port < 4
                            ? machine.memory().ReadWord(
                                  bda::kSegment, static_cast<uint16_t>(bda::kComBase + 2 * port))
                            : 0;
  if (base == 0) {
    r.set_ah(kSerialTimeout);
    return;
  }
  // The BIOS counts its time-out byte down in roughly one-second loops; 0 wraps to 256.
  const uint8_t seconds =
      machine.memory().ReadByte(bda::kSegment, static_cast<uint16_t>(bda::kComTimeout + port));
  const Nanos timeout = (seconds == 0 ? 256 : seconds) * kSecond;
  SerialCall call{machine, base, machine.Now() + timeout};
  // The waits end at the deadline even when nothing else is due.
  const EventId wake = machine.scheduler().Schedule(call.deadline, [] {});
  switch (r.ah()) {
    case 0x00:
      Initialise(call, r);
      break;
    case 0x01:
      Send(call, r);
      break;
    case 0x02:
      Receive(call, r);
      break;
    case 0x03:
      Status(call, r);
      break;
    default:
      break;
  }
  machine.scheduler().Cancel(wake);
}

}  // namespace pc
