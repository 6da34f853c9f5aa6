#include "board/board_memory.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A board made where another was let go may get its pages again: they must read as new ones.
TEST(BoardRamTest, ANewBoardsMemoryIsZeroWhereTheLastBoardOnItsThreadWrote) {
  {
    board::BoardRam last;
    (*last)[0x0000] = 0x55;
    (*last)[0x1234] = 0xAA;
    (*last)[0xFFFF] = 0x01;
  }
  board::BoardRam next;
  EXPECT_TRUE(std::all_of((*next).begin(), (*next).end(), [](uint8_t byte) { return byte == 0; }));
}

}  // namespace
