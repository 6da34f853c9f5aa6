/*
 * Feeds queued bytes to the port one scheduled offer at a time. An accepted byte schedules the
 * next; a refused one stops the chain until RoomAvailable or Connect starts it again.
 */
#include "support/scripted_link.h"

#include <algorithm>

#include "pc/chips/uart16550.h"

namespace pc {

ScriptedLink::~ScriptedLink() {
  machine_.scheduler().Cancel(offerEvent_);
  // The pending events capture this link, so none may fire after it is gone.
  for (EventId id : inputEvents_)
    machine_.scheduler().Cancel(id);
}

void ScriptedLink::Inject(std::string_view bytes, Nanos delay) {
  Inject(std::vector<uint8_t>(bytes.begin(), bytes.end()), delay);
}

void ScriptedLink::Inject(const std::vector<uint8_t>& bytes, Nanos delay) {
  // Only the first byte carries the delay; the 0 of the others lets them follow as soon as the
  // line is free.
  for (size_t i = 0; i < bytes.size(); ++i)
    queue_.push_back({bytes[i], i == 0 ? machine_.Now() + delay : 0});
  ScheduleNext();
}

void ScriptedLink::SetInputs(const ModemInputs& inputs, Nanos delay) {
  auto apply = [this, inputs] {
    inputs_ = inputs;
    if (port_) port_->SetModemInputs(inputs);
  };
  if (delay == 0) {
    apply();
    return;
  }
  inputEvents_.push_back(machine_.scheduler().Schedule(machine_.Now() + delay, apply));
}

void ScriptedLink::ScheduleNext() {
  if (holding_ || queue_.empty() || machine_.scheduler().IsPending(offerEvent_)) return;
  const Nanos start = std::max({lineFreeAt_, queue_.front().notBefore, machine_.Now()});
  // The character time is taken now, so a format change while a byte is under way affects only the
  // bytes after it.
  offerEvent_ = machine_.scheduler().Schedule(start + CharacterTime(format_), [this] {
    offerEvent_ = kNoEvent;
    Offer();
  });
}

void ScriptedLink::Offer() {
  if (queue_.empty()) return;
  if (!port_ || !port_->ReceiveByte(queue_.front().byte)) {
    holding_ = true;
    return;
  }
  delivered_.push_back({queue_.front().byte, machine_.Now()});
  queue_.pop_front();
  // Counted from acceptance, so a byte that was held also pushes back those behind it.
  lineFreeAt_ = machine_.Now();
  ScheduleNext();
}

void ScriptedLink::RoomAvailable() {
  if (!holding_) return;
  holding_ = false;
  // The held byte has already spent its character time, so it is offered at once.
  Offer();
}

void ScriptedLink::Connect(SerialPort* port) {
  port_ = port;
  if (!port_) return;
  port_->SetModemInputs(inputs_);
  RoomAvailable();
}

void ScriptedLink::SetModemOutputs(const ModemOutputs& outputs) {
  outputs_ = outputs;
  outputChanges_.push_back({outputs, machine_.Now()});
}

void ScriptedLink::Transmit(uint8_t byte) {
  transmitted_.push_back({byte, machine_.Now()});
  if (responder_) responder_(byte);
}

std::string ScriptedLink::TransmittedText() const {
  std::string text;
  for (const TimedByte& b : transmitted_)
    text += static_cast<char>(b.byte);
  return text;
}

}  // namespace pc
