#include <gtest/gtest.h>

#include "vekmon/files/hex_capture.h"

namespace vekmon {
namespace {

TEST(HexRecordBad, TestsTheIntelHexChecksum) {
  struct Case {
    const char* record;
    int16_t bad;
  };
  const Case cases[] = {
      {":00000001FF\n", 0},
      {":00000001FE\n", 1},
      {":00000001FF\r", 0},
      {":10010000214601360121470136007EFE09D2190140\n", 0},
      {":10010000214601360121470136007EFE09D2190141\n", 1},
      {":10010000214601360121470136007efe09d2190140\n", 1},  // lower case
      {":00000001FF\n\r", 1},  // two line-end characters: the pair is taken as the checksum
      {"\n", 0},               // an empty line has nothing to add up
  };
  for (const Case& c : cases)
    EXPECT_EQ(HexRecordBad(c.record), c.bad) << c.record;
}

}  // namespace
}  // namespace vekmon
