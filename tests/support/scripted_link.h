// The far end of a serial line for tests: records what the UART transmitted, with the virtual
// time of each byte, and every change of its modem outputs; plays bytes and modem inputs into
// it, the bytes paced at the line's character time and held while the UART has no room.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/chips/serial_link.h"
#include "pc/machine/machine.h"

namespace pc {

class ScriptedLink final : public SerialLink {
 public:
  struct TimedByte {
    uint8_t byte;
    Nanos at;
  };
  struct OutputChange {
    ModemOutputs outputs;
    Nanos at;
  };

  // The machine must outlive the link, and the link the UART it is attached to.
  explicit ScriptedLink(Machine& machine) : machine_(machine) {}
  ~ScriptedLink() override;
  ScriptedLink(const ScriptedLink&) = delete;
  ScriptedLink& operator=(const ScriptedLink&) = delete;

  // --- Towards the PC -----------------------------------------------------------------------
  // The first byte's start bit goes out `delay` from now (or when the line is free), each
  // byte arrives one character time after its start bit, the next starts at once. A byte the
  // UART refuses waits, with those behind it, until the UART makes room.
  void Inject(std::string_view bytes, Nanos delay = 0);
  void Inject(const std::vector<uint8_t>& bytes, Nanos delay = 0);
  // CTS, DSR, RI, DCD as the PC sees them, `delay` from now.
  void SetInputs(const ModemInputs& inputs, Nanos delay = 0);
  const ModemInputs& inputs() const { return inputs_; }
  // Bytes injected and not yet taken by the UART.
  size_t Unsent() const { return queue_.size(); }
  // The UART turned the front byte away and has not reported room since.
  bool Holding() const { return holding_; }
  // Bytes the UART took, with the time it took each.
  const std::vector<TimedByte>& delivered() const { return delivered_; }

  // --- From the PC --------------------------------------------------------------------------
  const std::vector<TimedByte>& transmitted() const { return transmitted_; }
  std::string TransmittedText() const;
  void ClearTransmitted() { transmitted_.clear(); }
  // Runs after each transmitted byte is recorded: the place for a scripted reply.
  void SetResponder(std::function<void(uint8_t)> responder) { responder_ = std::move(responder); }
  const std::vector<OutputChange>& outputChanges() const { return outputChanges_; }
  const ModemOutputs& outputs() const { return outputs_; }
  const LineFormat& format() const { return format_; }
  SerialPort* port() const { return port_; }

  // --- SerialLink ---------------------------------------------------------------------------
  void Connect(SerialPort* port) override;
  void SetLineFormat(const LineFormat& format) override { format_ = format; }
  void SetModemOutputs(const ModemOutputs& outputs) override;
  void Transmit(uint8_t byte) override;
  void RoomAvailable() override;

 private:
  struct Queued {
    uint8_t byte;
    Nanos notBefore;  // start of the injection this byte opens, else 0
  };
  void ScheduleNext();
  void Offer();

  Machine& machine_;
  SerialPort* port_ = nullptr;
  LineFormat format_;
  ModemOutputs outputs_;
  ModemInputs inputs_;
  std::deque<Queued> queue_;
  Nanos lineFreeAt_ = 0;
  bool holding_ = false;
  EventId offerEvent_ = kNoEvent;
  std::vector<EventId> inputEvents_;
  std::vector<TimedByte> delivered_;
  std::vector<TimedByte> transmitted_;
  std::vector<OutputChange> outputChanges_;
  std::function<void(uint8_t)> responder_;
};

}  // namespace pc
