#include "host/poll_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/real_clock.h"
#include "pc/core/scheduler.h"

namespace host {
namespace {

// One end of a pipe as a pollable that records what the loop did with it.
class PipeEnd final : public Pollable {
 public:
  explicit PipeEnd(int fd, std::string& trace, char name) : fd_(fd), trace_(trace), name_(name) {}
  int PollFd() const override { return fd_; }
  bool CanWaitForWakeUp() const override { return canWait; }
  void OnPollReady(short revents) override {
    char byte = 0;
    if ((revents & POLLIN) && read(fd_, &byte, 1) == 1) trace_ += std::string{name_, byte};
    if (revents & POLLHUP) trace_ += std::string{name_, '!'};
  }
  void BeforeWait() override { trace_ += '<'; }
  bool canWait = false;

 private:
  int fd_;
  std::string& trace_;
  char name_;
};

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2] = {-1, -1};
};

class PollLoopTest : public ::testing::Test {
 protected:
  PollLoopTest() {
    loop.Add(&ready);
    loop.Add(&idle);
    loop.Add(&closed);
  }

  Pipe pipe_;
  int* fds_ = pipe_.fds;
  std::string trace;
  RealClock clock;
  pc::Scheduler scheduler;
  PollLoop loop{clock, scheduler};
  PipeEnd ready{fds_[0], trace, 'r'};
  PipeEnd idle{fds_[1], trace, 'i'};  // a write end: never readable
  PipeEnd closed{-1, trace, 'c'};     // no descriptor yet: not waited on
};

TEST_F(PollLoopTest, AReadyDescriptorEndsTheWaitAfterEveryPollableFlushed) {
  ASSERT_EQ(write(fds_[1], "x", 1), 1);
  loop.Wait();  // no event is scheduled: only the descriptor can end this wait
  EXPECT_EQ(trace, "<<<rx");
}

TEST_F(PollLoopTest, EventsDueByTheEndOfTheWaitRunAfterTheHandlers) {
  ASSERT_EQ(write(fds_[1], "y", 1), 1);
  scheduler.Schedule(clock.Now(), [this] { trace += 'e'; });
  loop.Wait();  // the event is due at once, and the ready descriptor is still seen
  EXPECT_EQ(trace, "<<<rye");
}

TEST_F(PollLoopTest, ARemovedPollableIsNeitherFlushedNorWaitedOn) {
  loop.Remove(&ready);
  ASSERT_EQ(write(fds_[1], "z", 1), 1);
  scheduler.Schedule(clock.Now(), [this] { trace += 'e'; });
  loop.Wait();
  EXPECT_EQ(trace, "<<e");
}

// Input that can wait does not end the wait; it is read as the wait ends, before the events.
TEST_F(PollLoopTest, InputThatCanWaitIsReadAtTheWakeUpThatSomethingElseCauses) {
  ready.canWait = true;
  ASSERT_EQ(write(fds_[1], "w", 1), 1);
  const pc::Nanos start = clock.HostNow();
  scheduler.Schedule(start + 20 * pc::kMillisecond, [this] { trace += 'e'; });
  loop.Wait();
  EXPECT_GE(clock.HostNow() - start, 20 * pc::kMillisecond) << "the waiting input ended the wait";
  EXPECT_EQ(trace, "<<<rwe");
}

TEST_F(PollLoopTest, AHangUpEndsTheWaitOfInputThatCanWait) {
  Pipe other;
  PipeEnd hungUp{other.fds[0], trace, 'h'};
  hungUp.canWait = true;
  loop.Add(&hungUp);
  close(other.fds[1]);
  other.fds[1] = -1;
  loop.Wait();  // no event is scheduled: only the hang-up can end this wait
  EXPECT_EQ(trace, "<<<<h!");
  loop.Remove(&hungUp);
}

}  // namespace
}  // namespace host
