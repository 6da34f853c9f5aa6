/*
 * Waits on the descriptors of the registered pollables and passes what became ready to their
 * handlers. Poll() only collects results, so a caller can move its clock before Dispatch() runs
 * the handlers, as Wait() does.
 */
#include "pc/poll_loop.h"

#include <poll.h>

#include <algorithm>
#include <ctime>

#include "pc/clock.h"
#include "pc/scheduler.h"

namespace pc {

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

std::vector<PollLoop::Ready> PollLoop::Poll(std::optional<Nanos> deadline) {
  fds_.clear();
  owners_.clear();
  for (Pollable* pollable : pollables_) {
    const int fd = pollable->PollFd();
    // A pollable with a negative descriptor sits this wait out. Skipping it in both vectors keeps
    // owners_[i] matched to fds_[i].
    if (fd < 0) continue;
    fds_.push_back({fd, pollable->PollEvents(), 0});
    owners_.push_back(pollable);
  }
  timespec timeout{};
  timespec* timeoutPtr = nullptr;
  if (deadline) {
    // A deadline already past gives a zero timeout, since ppoll rejects a negative one.
    const Nanos wait = std::max<Nanos>(0, *deadline - clock_.HostNow());
    // 1.5 seconds splits into 1 and 500,000,000.
    timeout.tv_sec = wait / kSecond;
    timeout.tv_nsec = wait % kSecond;
    timeoutPtr = &timeout;
  }
  // An interrupted wait (EINTR) is a wait that ended early: the caller waits again.
  std::vector<Ready> ready;
  if (ppoll(fds_.data(), fds_.size(), timeoutPtr, nullptr) > 0) {
    for (size_t i = 0; i < fds_.size(); ++i) {
      // Errors and hang-ups are reported here even if not asked for.
      if (fds_[i].revents) ready.push_back({owners_[i], fds_[i].revents});
    }
  }
  return ready;
}

void PollLoop::Dispatch(const std::vector<Ready>& ready) {
  for (const Ready& r : ready)
    r.pollable->OnPollReady(r.revents);
}

void PollLoop::Wait() {
  BeforeWait();
  const std::vector<Ready> ready = Poll(scheduler_.NextDeadline());
  clock_.AdvanceTo(clock_.HostNow());  // the one clock read of this wake-up
  Dispatch(ready);
  scheduler_.RunDue(clock_.Now());
}

}  // namespace pc
