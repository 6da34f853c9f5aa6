// Waiting on the real clock: one poll() over the pollables' descriptors until the scheduler's
// next deadline, then the handlers of the descriptors that are ready and the events that fell
// due. The machine's real-clock Idle() and vekboard's loop both wait through it.
#pragma once

#include <poll.h>

#include <optional>
#include <vector>

#include "pc/pollable.h"
#include "pc/time.h"

namespace pc {

class Clock;
class Scheduler;

class PollLoop {
 public:
  // Both must outlive the loop.
  PollLoop(Clock& clock, Scheduler& scheduler) : clock_(clock), scheduler_(scheduler) {}

  // The loop does not own its pollables; one is removed before it goes.
  void Add(Pollable* pollable);
  void Remove(Pollable* pollable);

  // Lets every pollable flush what it has buffered; the first step of each wait.
  void BeforeWait();
  struct Ready {
    Pollable* pollable;
    short revents;
  };
  // Blocks until a descriptor is ready or `deadline` (none: a descriptor only); the ready
  // ones, whose handlers Dispatch() runs. The caller runs the events that fell due.
  std::vector<Ready> Poll(std::optional<Nanos> deadline);
  void Dispatch(const std::vector<Ready>& ready);
  void PollUntil(std::optional<Nanos> deadline) { Dispatch(Poll(deadline)); }
  // One whole wait: BeforeWait(), a poll until the scheduler's next event, then the events due.
  void Wait();

 private:
  Clock& clock_;
  Scheduler& scheduler_;
  std::vector<Pollable*> pollables_;
  // What one poll() waits on, kept so that a wait allocates nothing.
  std::vector<pollfd> fds_;
  std::vector<Pollable*> owners_;
};

}  // namespace pc
