// A host object with a file descriptor that the real-time Idle() waits on (the terminal's
// input, a serial device, a socket). Its handler runs on the program's thread, inside Idle().
#pragma once

#include <poll.h>

namespace host {

class Pollable {
 public:
  virtual ~Pollable() = default;
  // -1 while there is nothing to wait for.
  virtual int PollFd() const = 0;
  virtual short PollEvents() const { return POLLIN; }
  virtual void OnPollReady(short revents) = 0;
  // True while what the descriptor brings can wait for the next wake-up that something else
  // causes: the wait does not end for it, but it is read as each wait ends. A hang-up or an
  // error still ends the wait.
  virtual bool CanWaitForWakeUp() const { return false; }
  // Called before every wait: the place to flush output the object has buffered.
  virtual void BeforeWait() {}
};

// The terminal's keys and mouse reports. It feeds the machine's keyboard and mouse driver.
class InputSource : public Pollable {};

}  // namespace host
