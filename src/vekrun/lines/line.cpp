/*
 * Drives the PC side of a serial link, turning each wait into repeated calls of the host's Idle
 * until a condition holds or a deadline passes. Send waits for CTS, logs the byte and then spends
 * one character time on it through Pause, which is a WaitUntil that can only time out. The link
 * calls back into ReceiveByte and SetModemInputs, which fill received_ and inputs_.
 */
#include "vekrun/lines/line.h"

namespace vekrun {

Line::Line(LineHost& host, pc::SerialLink& link, uint32_t baud, Transcript& transcript)
    : host_(host), link_(&link), start_(host.Now()), transcript_(transcript) {
  const pc::LineFormat format{.baud = baud};
  characterTime_ = pc::CharacterTime(format);
  link_->Connect(this);
  link_->SetLineFormat(format);
  SetOutputs(true, true);
}

Line::~Line() {
  link_->Drain(host_.Now() + 200 * pc::kMillisecond);
  link_->Connect(nullptr);
}

void Line::SetOutputs(bool dtr, bool rts) {
  transcript_.Outputs(Elapsed(), {.dtr = dtr, .rts = rts});
  link_->SetModemOutputs({.dtr = dtr, .rts = rts});
}

bool Line::Send(uint8_t byte, pc::Nanos ctsDeadline) {
  link_->RefreshModemInputs();
  if (!inputs_.cts && !WaitUntil(ctsDeadline, [this] {
        link_->RefreshModemInputs();
        return inputs_.cts;
      }))
    return false;
  transcript_.Sent(Elapsed(), byte);
  // A link that spends the character time itself takes the byte as it starts to shift; the
  // simulated board gets it when it has crossed the line.
  if (link_->TimesItsOwnCharacters()) {
    link_->Transmit(byte);
    Pause(characterTime_);
  } else {
    Pause(characterTime_);
    link_->Transmit(byte);
  }
  return true;
}

bool Line::WaitUntil(pc::Nanos deadline, const std::function<bool()>& done) {
  if (done()) return true;
  // The empty event makes the deadline something Idle can reach. VirtualHost moves its clock only
  // to a scheduled event, so without this one a quiet board would leave the loop spinning at the
  // same time forever.
  const pc::EventId wake = host_.scheduler().Schedule(deadline, [] {});
  bool result = false;
  for (;;) {
    if (done()) {
      result = true;
      break;
    }
    if (host_.Now() >= deadline) break;
    host_.Idle();
  }
  host_.scheduler().Cancel(wake);
  return result;
}

void Line::Pause(pc::Nanos duration) {
  const pc::Nanos until = Now() + duration;
  WaitUntil(until, [] { return false; });
}

bool Line::ReceiveByte(uint8_t byte) {
  transcript_.Received(Elapsed(), byte);
  received_ += static_cast<char>(byte);
  return true;
}

void Line::SetModemInputs(const pc::ModemInputs& inputs) {
  if (inputs.cts != inputs_.cts || inputs.dsr != inputs_.dsr) transcript_.Inputs(Elapsed(), inputs);
  inputs_ = inputs;
}

}  // namespace vekrun
