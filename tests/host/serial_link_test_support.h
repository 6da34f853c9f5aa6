// What the host link tests share: a UART stand-in with a FIFO the test sizes, and a pump that
// serves a link's descriptor the way the machine's real-time Idle() does.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "host/pollable.h"
#include "pc/chips/serial_link.h"
#include "pc/machine/machine.h"

namespace host_test {

struct FakePort : pc::SerialPort {
  std::vector<uint8_t> received;
  std::vector<pc::ModemInputs> inputs;
  size_t room = std::numeric_limits<size_t>::max();  // bytes it takes before refusing

  bool ReceiveByte(uint8_t byte) override {
    if (room == 0) return false;
    --room;
    received.push_back(byte);
    return true;
  }
  void SetModemInputs(const pc::ModemInputs& lines) override { inputs.push_back(lines); }
};

// Rounds of BeforeWait, poll, OnPollReady and the machine's events that are due, until `done`;
// false if it never came. The bound is on rounds, not on time: each round waits at most 1 ms
// for the descriptor.
inline bool Pump(pc::Machine& machine, host::Pollable& link, const std::function<bool()>& done,
                 int rounds = 30000) {
  for (int i = 0; i < rounds && !done(); ++i) {
    machine.scheduler().RunDue(machine.Now());
    link.BeforeWait();
    pollfd fd{link.PollFd(), link.PollEvents(), 0};
    if (fd.fd < 0) break;
    if (fd.events != 0 && poll(&fd, 1, 1) > 0) link.OnPollReady(fd.revents);
  }
  return done();
}

}  // namespace host_test
