// The PC end of one board line for a run: it takes the board's bytes and modem lines as a
// UART would (attached to the link for the run's time; a real board's link serves its runs one
// after the other), sends ours one character time apart under the board's CTS, and waits on the
// line's clock (virtual for a simulated board, real for a device or an RFC 2217 server) until
// what it waits for has come or its deadline has passed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pc/chips/serial_link.h"
#include "vekrun/lines/line_host.h"
#include "vekrun/lines/transcript.h"

namespace vekrun {

class Line final : private pc::SerialPort {
 public:
  // `host` carries the clock, the scheduler and the wait; `link` is attached here and set to
  // 8N1 at `baud` with DTR and RTS up.
  Line(LineHost& host, pc::SerialLink& link, uint32_t baud, Transcript& transcript);
  ~Line() override;
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  pc::Nanos Now() const { return host_.Now(); }
  // The time since the run took the line, as the transcript counts it.
  pc::Nanos Elapsed() const { return Now() - start_; }
  // Sends one byte once the board's CTS is on (a line without modem lines reads it as on);
  // false when CTS stays off until `ctsDeadline`. Returns when the byte has left.
  bool Send(uint8_t byte, pc::Nanos ctsDeadline);
  void SetOutputs(bool dtr, bool rts);
  pc::ModemInputs inputs() const { return inputs_; }
  // Everything the board sent in this run.
  const std::string& received() const { return received_; }
  // Waits until `done` is true or the clock reaches `deadline`; true when it became true.
  bool WaitUntil(pc::Nanos deadline, const std::function<bool()>& done);
  void Pause(pc::Nanos duration);
  pc::Nanos characterTime() const { return characterTime_; }

 private:
  // SerialPort
  bool ReceiveByte(uint8_t byte) override;
  void SetModemInputs(const pc::ModemInputs& inputs) override;

  LineHost& host_;
  pc::SerialLink* link_;
  pc::Nanos start_;
  Transcript& transcript_;
  pc::Nanos characterTime_;
  pc::ModemInputs inputs_{};
  std::string received_;
};

}  // namespace vekrun
