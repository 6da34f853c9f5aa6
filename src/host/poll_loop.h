// Waiting on the real clock: one poll() over the pollables' descriptors until the scheduler's
// next deadline, then the handlers of the descriptors that are ready and the events that fell
// due. The machine's real-clock Idle() (as its pc::HostWait) and vekboard's loop both wait
// through it.
#pragma once

#include <poll.h>

#include <optional>
#include <vector>

#include "host/pollable.h"
#include "pc/core/host_wait.h"
#include "pc/core/time.h"

namespace pc {
class Clock;
class Machine;
class Scheduler;
}  // namespace pc

namespace host {

class PollLoop final : public pc::HostWait {
 public:
  // Both must outlive the loop.
  PollLoop(pc::Clock& clock, pc::Scheduler& scheduler) : clock_(clock), scheduler_(scheduler) {}

  // The loop does not own its pollables; one is removed before it goes.
  void Add(Pollable* pollable);
  void Remove(Pollable* pollable);

  // Lets every pollable flush what it has buffered; the first step of each wait.
  void BeforeWait() override;
  struct Ready {
    Pollable* pollable;
    short revents;
  };
  // Blocks until a descriptor is ready or `deadline` (none: a descriptor only); the ready
  // ones, whose handlers Dispatch() runs, among them those that could wait for the wake-up and
  // have something now. The caller runs the events that fell due. The list is the loop's own,
  // valid until the next Poll (a handler never waits).
  const std::vector<Ready>& Poll(std::optional<pc::Nanos> deadline);
  // The last Poll ended for a descriptor, not for its deadline.
  bool endedByDescriptor() const { return endedByDescriptor_; }
  void Dispatch(const std::vector<Ready>& ready);
  void PollUntil(std::optional<pc::Nanos> deadline) { Dispatch(Poll(deadline)); }
  // One whole wait: BeforeWait(), a poll until the scheduler's next event, then the events due.
  void Wait();

  // The machine's wait: Poll(), true when a descriptor ended it; then the handlers of what it
  // found ready.
  bool WaitUntil(std::optional<pc::Nanos> deadline) override;
  void DispatchReady() override;

 private:
  pc::Clock& clock_;
  pc::Scheduler& scheduler_;
  std::vector<Pollable*> pollables_;
  // What one poll() waits on, kept so that a wait allocates nothing.
  std::vector<pollfd> fds_;
  std::vector<Pollable*> owners_;
  // The descriptors whose input waits for the wake-up, looked at once it has come.
  std::vector<pollfd> waitingFds_;
  std::vector<Pollable*> waitingOwners_;
  std::vector<Ready> ready_;
  bool endedByDescriptor_ = false;
};

// The loop a machine waits in, where host objects register their descriptors: the one its
// real clock made, or one made now for a machine on another clock (a test's virtual one, where
// only the flushes before each wait matter).
PollLoop& HostLoopOf(pc::Machine& machine);

}  // namespace host
