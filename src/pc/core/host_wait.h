// The host's side of a wait on the real clock: the host objects with something to deliver (the
// terminal's input, a serial device, a socket) end it early. The machine's real-clock Idle()
// waits through it; the host implements it (host::PollLoop).
#pragma once

#include <optional>

#include "pc/core/time.h"

namespace pc {

class HostWait {
 public:
  virtual ~HostWait() = default;
  // Lets every host object flush what it has buffered; the first step of each wait, on the
  // virtual clock too.
  virtual void BeforeWait() = 0;
  // Blocks until a host object is ready or the clock's host time reaches `deadline` (none: an
  // object only). True when one is ready: DispatchReady() then hands over what it brought.
  virtual bool WaitUntil(std::optional<Nanos> deadline) = 0;
  // Runs the handlers of the objects the last WaitUntil() found ready.
  virtual void DispatchReady() = 0;
};

}  // namespace pc
