#include "board/transmitter.h"

#include <gtest/gtest.h>

#include <vector>

namespace board {
namespace {

struct RecordingLine final : BoardLine {
  explicit RecordingLine(pc::Clock& clock) : clock(clock) {}
  bool DeliverByte(uint8_t) override {
    arrivals.push_back(clock.Now());
    return true;
  }
  void SetBoardOutputs(const BoardOutputs&) override {}
  pc::Clock& clock;
  std::vector<pc::Nanos> arrivals;
};

// On the real clock a character's end runs a little late; the next one still starts where
// the previous one ended, so a long answer keeps the line rate.
TEST(Transmitter, CharactersFollowEachOthersEndsNotTheLateCallbacks) {
  pc::VirtualClock clock;
  pc::Scheduler scheduler;
  RecordingLine line(clock);
  Transmitter tx(clock, scheduler, line, nullptr);
  tx.SetLine(9600, pc::LineFormat{.baud = 9600});
  tx.SetCts(true);
  tx.Send("ABCDEFGHIJ");
  const pc::Nanos late = 300 * pc::kMicrosecond;
  while (const auto next = scheduler.NextDeadline()) {
    clock.AdvanceTo(*next + late);  // every wake-up comes 0.3 ms after its deadline
    scheduler.RunDue(clock.Now());
  }
  const pc::Nanos character = pc::CharacterTime(pc::LineFormat{.baud = 9600});
  ASSERT_EQ(line.arrivals.size(), 10u);
  for (size_t i = 0; i < line.arrivals.size(); ++i)
    EXPECT_EQ(line.arrivals[i], static_cast<pc::Nanos>(i + 1) * character + late) << i;
}

}  // namespace
}  // namespace board
