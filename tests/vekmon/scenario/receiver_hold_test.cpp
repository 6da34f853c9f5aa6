// The monitor's RTS hold while a help page is open over a long dump: DTR stays on and RTS is
// low for seconds, then rises, which is the shape of xfer's start signal. The board must not
// take it for one: its memory stays as it was and it still answers what is typed.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/board_memory.h"
#include "board/monitor_firmware.h"
#include "vekmon/scenario/board_scenario.h"

namespace vekmon {
namespace {

class ReceiverHoldTest : public BoardScenario, public ::testing::Test {};

TEST_F(ReceiverHoldTest, AHelpPageOverADumpLeavesTheBoardsMemoryAlone) {
  board::BoardMemory powerUp{};
  board::PowerUpMemory(powerUp);
  std::copy(std::begin(board::kCasPatch), std::end(board::kCasPatch),
            powerUp.begin() + board::kCasVectors);  // the monitor's patch at start-up
  StartUp()
      .Type("D 0000 07FF\r")
      .Key(pc::keys::F(1))
      .Pause(3 * pc::kSecond)
      .Do("the hold: DTR on, RTS off", [this] { EXPECT_EQ(tm->PortIn(0x3F8 + 4) & 0x03, 0x01); })
      .Key(pc::keys::kEsc)
      .WaitForText("07F0  ")
      .WaitForCursorLine("KMD >")
      .Type("D 0100 010F\r")
      .WaitForText("0100  BE 20 01")
      .WaitForCursorLine("KMD >")
      .Key(pc::keys::F(10));
  EXPECT_EQ(RunScript(120 * pc::kSecond), 0);
  for (int at = 0; at < 0x10000; ++at)
    ASSERT_EQ(link.board().memory()[at], powerUp[at]) << "at " << std::hex << at;
}

}  // namespace
}  // namespace vekmon
