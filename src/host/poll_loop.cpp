/*
 * Waits for descriptors or a deadline, then runs the handlers and the events due. Poll gathers the
 * pollables' current descriptors and leaves its findings in ready_, from which Dispatch calls the
 * handlers. Wait does a whole round by itself; WaitUntil and DispatchReady split the poll from the
 * handlers and share ready_, so they must be called in that order.
 */
#include "host/poll_loop.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "pc/core/clock.h"
#include "pc/core/scheduler.h"
#include "pc/machine/machine.h"

namespace host {

void PollLoop::Add(Pollable* pollable) {
  pollables_.push_back(pollable);
}

void PollLoop::Remove(Pollable* pollable) {
  std::erase(pollables_, pollable);
}

void PollLoop::BeforeWait() {
  for (Pollable* pollable : pollables_)
    pollable->BeforeWait();
}

// A descriptor whose input can wait is polled for a hang-up only; once the wait has ended, a
// second poll that does not block tells what it has.
const std::vector<PollLoop::Ready>& PollLoop::Poll(std::optional<pc::Nanos> deadline) {
  fds_.clear();
  owners_.clear();
  waitingFds_.clear();
  waitingOwners_.clear();
  for (Pollable* pollable : pollables_) {
    const int fd = pollable->PollFd();
    if (fd < 0) continue;
    const bool canWait = pollable->CanWaitForWakeUp();
    fds_.push_back({fd, canWait ? short{0} : pollable->PollEvents(), 0});
    owners_.push_back(pollable);
    if (!canWait) continue;
    waitingFds_.push_back({fd, pollable->PollEvents(), 0});
    waitingOwners_.push_back(pollable);
  }
  timespec timeout{};
  timespec* timeoutPtr = nullptr;
  if (deadline) {
    // A deadline already past gives 0: the descriptors are looked at without blocking. 1.5 s ahead
    // becomes tv_sec 1 and tv_nsec 500,000,000.
    const pc::Nanos wait = std::max<pc::Nanos>(0, *deadline - clock_.HostNow());
    timeout.tv_sec = wait / pc::kSecond;
    timeout.tv_nsec = wait % pc::kSecond;
    timeoutPtr = &timeout;
  }
  // An interrupted wait (EINTR) is a wait that ended early: the caller waits again.
  ready_.clear();
  if (ppoll(fds_.data(), fds_.size(), timeoutPtr, nullptr) > 0) {
    for (size_t i = 0; i < fds_.size(); ++i) {
      if (fds_[i].revents) ready_.push_back({owners_[i], fds_[i].revents});
    }
  }
  // Set before the second poll, so input that could wait does not count as having ended the wait.
  endedByDescriptor_ = !ready_.empty();
  if (!waitingFds_.empty() && poll(waitingFds_.data(), waitingFds_.size(), 0) > 0) {
    for (size_t i = 0; i < waitingFds_.size(); ++i) {
      // A waiting pollable whose hang-up ended the wait is already in the list; a second entry
      // would run its handler twice.
      const bool told = std::any_of(ready_.begin(), ready_.end(), [&](const Ready& r) {
        return r.pollable == waitingOwners_[i];
      });
      if (waitingFds_[i].revents && !told)
        ready_.push_back({waitingOwners_[i], waitingFds_[i].revents});
    }
  }
  return ready_;
}

void PollLoop::Dispatch(const std::vector<Ready>& ready) {
  for (const Ready& r : ready)
    r.pollable->OnPollReady(r.revents);
}

void PollLoop::Wait() {
  BeforeWait();
  const std::vector<Ready>& ready = Poll(scheduler_.NextDeadline());
  // Comes before Dispatch and RunDue, so that handlers and events work with the time of the
  // wake-up, not that from before the wait.
  clock_.AdvanceTo(clock_.HostNow());  // the one clock read of this wake-up
  Dispatch(ready);
  scheduler_.RunDue(clock_.Now());
}

bool PollLoop::WaitUntil(std::optional<pc::Nanos> deadline) {
  Poll(deadline);
  return endedByDescriptor_;
}

void PollLoop::DispatchReady() {
  Dispatch(ready_);
}

PollLoop& HostLoopOf(pc::Machine& machine) {
  if (!machine.hostWait())
    machine.SetHostWait(std::make_unique<PollLoop>(machine.clock(), machine.scheduler()));
  // Only a PollLoop can register pollables, so a wait of another class ends the program.
  auto* loop = dynamic_cast<PollLoop*>(machine.hostWait());
  if (!loop) {
    std::fprintf(stderr, "virtual PC: the machine waits through a host wait of another kind\n");
    std::abort();
  }
  return *loop;
}

}  // namespace host
