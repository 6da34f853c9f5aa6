// vekrun checks records with vekmon's rule, so a file vekmon would refuse is refused here.
#include "vekrun/running/record_check.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* record;  // after its ":"
  bool bad;
};

class RecordCheck : public ::testing::TestWithParam<Case> {};

TEST_P(RecordCheck, FollowsTheMonitorsRule) {
  EXPECT_EQ(vekrun::RecordBad(GetParam().record), GetParam().bad) << GetParam().record;
}

const Case kCases[] = {
    {"00000001FF\n", false},
    {"00000001FE\n", true},
    {"00000001FF\n\r", true},  // two line-end characters: the pair is taken as the checksum
    {"01010000BE40\n", false},
    {"01010000be40\n", true},  // lower case reads wrong in the monitor
    {"\n", false},             // an empty line passes, as in vekmon, and goes out as LF
};

INSTANTIATE_TEST_SUITE_P(Records, RecordCheck, ::testing::ValuesIn(kCases));

}  // namespace
