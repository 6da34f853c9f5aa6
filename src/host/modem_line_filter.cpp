#include "host/modem_line_filter.h"

#include "host/notice_texts.h"

#include <cctype>

namespace host {

namespace {

// What a line without handshake lines shows: the far end is there and ready.
constexpr pc::ModemInputs kActive{true, true, false, true};

}  // namespace

ModemLineFilter::ModemLineFilter(pc::Machine& machine, ModemLineOptions options)
    : machine_(machine), options_(std::move(options)) {}

ModemLineFilter::~ModemLineFilter() {
  machine_.scheduler().Cancel(watchEvent_);
}

NoticeFn ModemLineFilter::LineNotice() {
  return [this](std::string text) {
    lineNoticed_ = true;
    ctsShown_ = false;
    machine_.scheduler().Cancel(watchEvent_);
    watchEvent_ = pc::kNoEvent;
    if (options_.notice) options_.notice(std::move(text));
  };
}

void ModemLineFilter::SetLine(std::unique_ptr<pc::SerialLink> line) {
  line_ = std::move(line);
}

void ModemLineFilter::Connect(pc::SerialPort* port) {
  port_ = port;
  line_->Connect(port ? this : nullptr);
  if (port_ && options_.inputsActive) port_->SetModemInputs(kActive);
}

void ModemLineFilter::SetModemOutputs(const pc::ModemOutputs& outputs) {
  outputs_ = outputs;
  line_->SetModemOutputs(outputs);
  Watch();
}

void ModemLineFilter::SetModemInputs(const pc::ModemInputs& inputs) {
  if (options_.inputsActive) return;
  inputs_ = inputs;
  if (port_) port_->SetModemInputs(inputs);
  if (inputs.cts) {
    lineNoticed_ = false;
    if (ctsShown_ && options_.notice) options_.notice("");
    ctsShown_ = false;
  }
  Watch();
}

// CTS off while the program holds DTR or RTS up: the notice follows unless CTS comes on.
void ModemLineFilter::Watch() {
  const bool waiting = !options_.inputsActive && !inputs_.cts && (outputs_.dtr || outputs_.rts);
  if (!waiting) {
    machine_.scheduler().Cancel(watchEvent_);
    watchEvent_ = pc::kNoEvent;
    return;
  }
  if (watchEvent_ != pc::kNoEvent || ctsShown_ || lineNoticed_) return;
  watchEvent_ = machine_.scheduler().Schedule(machine_.Now() + kCtsOffNotice, [this] {
    watchEvent_ = pc::kNoEvent;
    ShowCtsOff();
  });
}

// One row of 80 columns: the setting itself may be long (an RFC 2217 address), so the hint
// names only what to add to it.
void ModemLineFilter::ShowCtsOff() {
  ctsShown_ = true;
  if (!options_.notice) return;
  options_.notice(CtsOffText(options_.language, options_.portName));
}

}  // namespace host
