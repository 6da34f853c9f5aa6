#include "pc/machine/serial_shutdown.h"

#include <algorithm>

namespace pc {

namespace {

bool AnyTransmitting(std::span<Uart16550* const> uarts) {
  return std::any_of(uarts.begin(), uarts.end(),
                     [](const Uart16550* uart) { return !uart->TransmitterEmpty(); });
}

}  // namespace

void FinishSerialOutput(Machine& machine, std::span<Uart16550* const> uarts, Nanos limit) {
  // The program is gone: its handlers may have been freed with it, so none may run while the
  // machine goes on.
  machine.DisableInterrupts();
  const Nanos deadline = machine.Now() + limit;
  // The wake-up keeps a virtual clock from stopping short of the deadline.
  const EventId wake = machine.scheduler().Schedule(deadline, [] {});
  for (Uart16550* uart : uarts)
    uart->WatchTransmitter();
  while (AnyTransmitting(uarts) && machine.Now() < deadline)
    machine.Idle();
  machine.scheduler().Cancel(wake);
  for (Uart16550* uart : uarts) {
    if (uart->link()) uart->link()->Drain(deadline);
  }
}

}  // namespace pc
