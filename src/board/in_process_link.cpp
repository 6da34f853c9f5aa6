#include "board/in_process_link.h"

namespace board {

InProcessLink::InProcessLink(pc::Clock& clock, pc::Scheduler& scheduler, BoardOptions options,
                             EventLog log)
    : board_(clock, scheduler, *this, std::move(options), std::move(log)) {}

void InProcessLink::Connect(pc::SerialPort* port) {
  port_ = port;
  SendInputs();
}

// Without a UART the byte falls off the end of the cable.
bool InProcessLink::DeliverByte(uint8_t byte) {
  return !port_ || port_->ReceiveByte(byte);
}

void InProcessLink::SetBoardOutputs(const BoardOutputs& outputs) {
  outputs_ = outputs;
  SendInputs();
}

// The null-modem cable: the board's RTS is the PC's CTS, its DTR the PC's DSR and DCD.
void InProcessLink::SendInputs() {
  if (!port_) return;
  port_->SetModemInputs(
      {.cts = outputs_.rts, .dsr = outputs_.dtr, .ri = false, .dcd = outputs_.dtr});
}

}  // namespace board
