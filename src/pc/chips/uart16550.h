// The 16550 serial controller of one COM port: its eight registers, 16-byte FIFOs, interrupt
// sources and character timing. The programs drive it through port I/O and int 14h; its far end
// is a SerialLink (host device, pty, RFC 2217, the simulated board, a test script).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "pc/chips/pic8259.h"
#include "pc/chips/serial_link.h"
#include "pc/chips/uart_registers.h"
#include "pc/core/io_bus.h"
#include "pc/core/scheduler.h"
#include "pc/core/time.h"

namespace pc {

class Clock;

// Time of one character on the line: start bit, data bits, parity and stop bits. `divisor` 0
// counts as 65536, as the 16-bit counter wraps.
Nanos CharacterTime(uint32_t divisor, uint8_t lcr);

// What a UART is wired to: the chip at `base` on `bus`, interrupting on `irq`, its character
// times events on `scheduler` at `clock`'s time. pc::ComPortWiring gives COM1..COM4 of a
// machine.
struct UartWiring {
  Clock& clock;
  Scheduler& scheduler;
  IoBus& bus;
  IrqLine irq;
  uint16_t base;
  // Called with true when a link makes the port exist, false when it goes.
  std::function<void(bool present)> onPresence;
};

class Uart16550 final : public IoDevice, public SerialPort {
 public:
  static constexpr size_t kFifoSize = 16;

  // Everything in `wiring` must outlive the UART. The port stays absent until a link is
  // attached.
  explicit Uart16550(UartWiring wiring);
  ~Uart16550() override;
  Uart16550(const Uart16550&) = delete;
  Uart16550& operator=(const Uart16550&) = delete;

  // With a link the port exists: it answers its ports. nullptr removes the port again. The
  // UART does not own the link. A byte the link offers while the receive FIFO is full is
  // refused; RoomAvailable() follows from inside the register read that made room, and the
  // link may offer the byte again from there.
  void AttachLink(SerialLink* link);
  SerialLink* link() const { return link_; }

  uint16_t base() const { return base_; }
  int irq() const { return irq_.irq(); }
  LineFormat Format() const;
  // One character at the current divisor and line control.
  Nanos CharacterTime() const { return pc::CharacterTime(divisor_, lcr_); }
  // TEMT: nothing waits in THR or the FIFO and the shift register is idle.
  bool TransmitterEmpty() const { return tx_.empty() && !shifting_; }
  // The end of the shifting character wakes a waiting machine (see ScheduleShiftEnd).
  void WatchTransmitter();

  // IoDevice
  uint8_t PortRead(uint16_t port) override;
  void PortWrite(uint16_t port, uint8_t value) override;
  // SerialPort
  bool ReceiveByte(uint8_t byte) override;
  void SetModemInputs(const ModemInputs& inputs) override;

 private:
  uint8_t ReadRegister(uint16_t offset);
  void WriteRegister(uint16_t offset, uint8_t value);
  uint8_t ReadRbr();
  uint8_t ReadIir();
  uint8_t ReadLsr();
  uint8_t ReadMsr();
  void WriteThr(uint8_t value);
  void WriteIer(uint8_t value);
  void WriteFcr(uint8_t value);
  void WriteLcr(uint8_t value);
  void WriteMcr(uint8_t value);
  void WriteDivisor(uint16_t divisor);

  bool FifoEnabled() const { return fcr_ & kFcrEnable; }
  bool Loopback() const { return mcr_ & kMcrLoopback; }
  size_t RxCapacity() const { return FifoEnabled() ? kFifoSize : 1; }
  size_t TriggerLevel() const;
  uint8_t LineStatus() const;
  uint8_t InterruptSource() const;

  void StartTransmitter();
  void ScheduleShiftEnd(bool wakes);
  void EndOfCharacter();
  // A byte whose stop bit arrived; false when it found no room.
  bool AcceptByte(uint8_t byte);
  void RestartTimeout();
  void ScheduleTimeout();
  void ClearRxFifo();
  void NotifyRoom();
  void ApplyModemInputs();
  void SendLineFormat();
  ModemOutputs Outputs() const;
  void SendModemOutputs();
  void UpdateInterrupt();

  Clock& clock_;
  Scheduler& scheduler_;
  IoBus& bus_;
  IrqLine irq_;
  uint16_t base_;
  SerialLink* link_ = nullptr;
  std::function<void(bool)> onPresence_;

  uint16_t divisor_ = 12;  // left at 9600 8N1 as after the BIOS's start-up
  uint8_t lcr_ = kLcrLength8;
  uint8_t ier_ = 0;
  uint8_t fcr_ = 0;
  uint8_t mcr_ = 0;
  uint8_t scr_ = 0;
  uint8_t lsrErrors_ = 0;  // OE, PE, FE, BI until LSR is read
  uint8_t msrDeltas_ = 0;  // DCTS, DDSR, TERI, DDCD until MSR is read
  ModemInputs linkInputs_;
  ModemInputs inputs_;  // what MSR shows: the link's lines, or MCR in loopback

  std::deque<uint8_t> rx_;
  uint8_t lastRbr_ = 0;
  bool refused_ = false;  // a link byte was turned away; tell the link when room appears
  bool timeoutPending_ = false;
  EventId timeoutEvent_ = kNoEvent;
  Nanos timeoutEventAt_ = 0;  // when the pending time-out event runs
  Nanos timeoutDue_ = 0;      // when the time-out is due: at or after the event

  std::deque<uint8_t> tx_;  // THR, or the transmit FIFO
  bool shifting_ = false;
  bool handedOver_ = false;  // the shifting byte went to the link as it started
  uint8_t shiftByte_ = 0;
  EventId shiftEvent_ = kNoEvent;
  Nanos shiftEnd_ = 0;       // when the shifting character's last stop bit has left
  bool shiftWakes_ = false;  // its end wakes a waiting machine
  bool threPending_ = false;

  bool lineHigh_ = false;
  bool rearm_ = false;  // RBR was read: a source still pending needs a fresh edge
  LineFormat sentFormat_;
  ModemOutputs sentOutputs_;
};

}  // namespace pc
