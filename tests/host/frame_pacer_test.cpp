/*
 * Checks on simulated time when FramePacer draws: at once for a first change, otherwise no sooner
 * than one frame period after the last frame. The fixture's draw callback records the time and the
 * state it finds, so a test can tell which changes a frame took in. RunFor moves the time on and
 * lets a waiting frame be drawn.
 */
#include "host/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_machine.h"

namespace host {
namespace {

struct Drawn {
  pc::Nanos at;
  int state;
};

struct PacerFixture {
  pc::TestMachine machine;
  int state = 0;
  std::vector<Drawn> draws;
  // Declared last, since the pacer takes the machine's scheduler when it is built and its callback
  // uses the other members; it is also destroyed before them.
  FramePacer pacer{machine->scheduler(), [this] { draws.push_back({machine.Now(), state}); }};

  void Change(int value) {
    state = value;
    pacer.Changed(machine.Now());
  }
};

TEST(FramePacer, FirstChangeDrawsAtOnce) {
  PacerFixture f;
  f.machine.RunFor(5 * pc::kMillisecond);
  f.Change(1);
  ASSERT_EQ(f.draws.size(), 1u);
  EXPECT_EQ(f.draws[0].at, 5 * pc::kMillisecond);
}

// Changes every `gap` for a while: frames keep their distance, and every change is on the
// screen no later than one frame period after it happened.
TEST(FramePacer, AtMostOneFramePerPeriodAndNoChangeWaitsLonger) {
  for (pc::Nanos gap :
       {pc::kMillisecond, 7 * pc::kMillisecond, 16 * pc::kMillisecond, 40 * pc::kMillisecond}) {
    SCOPED_TRACE(gap);
    PacerFixture f;
    std::vector<Drawn> changes;
    for (int i = 1; i <= 60; ++i) {
      f.Change(i);
      changes.push_back({f.machine.Now(), i});
      f.machine.RunFor(gap);
    }
    // The last change may still be waiting for its frame; one more period must bring it out.
    f.machine.RunFor(FramePacer::kFramePeriod);
    for (size_t i = 1; i < f.draws.size(); ++i) {
      EXPECT_GE(f.draws[i].at - f.draws[i - 1].at, FramePacer::kFramePeriod);
    }
    for (const Drawn& change : changes) {
      bool shown = false;
      for (const Drawn& draw : f.draws) {
        // A later state counts as well, because one frame can take in several changes: a draw that
        // finds state 5 also shows changes 3 and 4 if it comes in time for them.
        shown |= draw.state >= change.state && draw.at >= change.at &&
                 draw.at <= change.at + FramePacer::kFramePeriod;
      }
      EXPECT_TRUE(shown) << "change " << change.state;
    }
    EXPECT_EQ(f.draws.back().state, 60);
  }
}

TEST(FramePacer, NoChangeNoFrameAndNoWakeUp) {
  PacerFixture f;
  f.Change(1);
  f.machine.RunFor(pc::kSecond);
  EXPECT_EQ(f.draws.size(), 1u);
  // A wake-up left pending here would have nothing to draw.
  EXPECT_FALSE(f.pacer.WakePending());
}

}  // namespace
}  // namespace host
