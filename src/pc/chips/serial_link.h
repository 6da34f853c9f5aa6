// The seam between a UART and what lies beyond its line: a host serial device, a pseudo
// terminal, an RFC 2217 server, or the simulated board. Bytes cross whole, at the UART's pace.
#pragma once

#include <cstdint>

#include "pc/core/time.h"

namespace pc {

// The PC's 1.8432 MHz serial clock divided by 16: the rate of divisor 1.
constexpr uint32_t kUartBaseRate = 115200;

struct LineFormat {
  uint32_t baud = 9600;  // 115200 / divisor; 0 when the divisor is 0
  uint8_t dataBits = 8;  // 5..8
  char parity = 'N';     // N, O, E, M (always 1), S (always 0)
  uint8_t stopBits = 1;  // 1 or 2
  bool operator==(const LineFormat&) const = default;
};

// Bit times of one character in halves: start, data, parity and stop bits (1.5 stop bits
// with 5 data bits and "2" stop bits). The baud does not matter.
int64_t CharacterHalfBits(const LineFormat& format);
// Time of one character at the format's baud; baud 0 is divisor 0, which counts as 65536.
Nanos CharacterTime(const LineFormat& format);

struct ModemOutputs {  // driven by the PC
  bool dtr = false;
  bool rts = false;
  bool operator==(const ModemOutputs&) const = default;
};

struct ModemInputs {  // seen by the PC
  bool cts = false;
  bool dsr = false;
  bool ri = false;
  bool dcd = false;
  bool operator==(const ModemInputs&) const = default;
};

// The UART side, as a link sees it.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // A byte whose stop bit has arrived. False: the receive FIFO has no room; the link keeps the
  // byte and offers it again after RoomAvailable().
  virtual bool ReceiveByte(uint8_t byte) = 0;
  virtual void SetModemInputs(const ModemInputs& inputs) = 0;
};

class SerialLink {
 public:
  virtual ~SerialLink() = default;
  virtual void Connect(SerialPort* port) = 0;
  virtual void SetLineFormat(const LineFormat& format) = 0;
  virtual void SetModemOutputs(const ModemOutputs& outputs) = 0;
  // A byte from the UART: as its start bit goes out when the link times its own characters,
  // else when its last stop bit has left.
  virtual void Transmit(uint8_t byte) = 0;
  // True for a real line (a host device, RFC 2217): it spends the character time itself, so
  // the UART hands each byte over as the byte starts to shift, not a character time later. A
  // simulated far end gets the byte when it has crossed the line.
  virtual bool TimesItsOwnCharacters() const { return false; }
  // The program reads the modem status: a link that must ask its device for the lines does it
  // now, so they are fresh without a timer waking an idle program.
  virtual void RefreshModemInputs() {}
  // The receive FIFO has room again after a refused byte.
  virtual void RoomAvailable() {}
  // The program has ended: everything Transmit() was given leaves the link before it goes
  // (into the device, onto the socket), waiting no later than `deadline` on the machine's
  // clock. A link that hands each byte on at once has nothing to do.
  virtual void Drain(Nanos deadline) { (void)deadline; }
};

}  // namespace pc
