// vekrun's command line: its own options anywhere before "--", the host options beside them,
// the script first unless -f or -e name the steps.
#include "vekrun/parsing/vekrun_options.h"

#include <gtest/gtest.h>

namespace {

// One command line and what parsing it must give. A row with an error is compared by the start of
// that error alone, so its script, steps and submissions stay empty.
struct Line {
  std::vector<std::string> args;
  const char* script;
  std::vector<std::string> steps;
  std::vector<std::string> submissions;
  const char* error;  // the start of the error; "" when there is none
};

class OptionsLine : public ::testing::TestWithParam<Line> {};

TEST_P(OptionsLine, SplitsScriptStepsSubmissionsAndErrors) {
  vekrun::VekrunOptions options;
  // No environment variables are passed in, so a row's host settings come from its own arguments.
  const std::string error = vekrun::ParseOptions(GetParam().args, {}, options);
  EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
  if (*GetParam().error) return;
  EXPECT_EQ(options.scriptFile, GetParam().script);
  EXPECT_EQ(options.steps, GetParam().steps);
  EXPECT_EQ(options.submissions, GetParam().submissions);
}

// The first plain argument is the script only while neither -f nor -e is given: "-e reset a.hex"
// leaves the script empty and makes a.hex a submission. A value may follow its option as the next
// argument or after "=". Past "--" a leading dash means nothing, so "--odd.hex" is a submission.
const Line kLines[] = {
    {{"grade.vr", "a.hex", "b.hex"}, "grade.vr", {}, {"a.hex", "b.hex"}, ""},
    {{"-e", "reset", "--step=go 0100", "a.hex"}, "", {"reset", "go 0100"}, {"a.hex"}, ""},
    {{"-f", "g.vr", "-e", "end", "a.hex"}, "g.vr", {"end"}, {"a.hex"}, ""},
    {{"g.vr", "a.hex", "--jobs", "3", "--", "--odd.hex"}, "g.vr", {}, {"a.hex", "--odd.hex"}, ""},
    {{"--com1=rfc2217://127.0.0.1:7000", "g.vr"}, "g.vr", {}, {}, ""},
    {{}, "", {}, {}, "no script"},
    {{"--jobs"}, "", {}, {}, "--jobs needs a value"},
    {{"--jobs=many", "g.vr"}, "", {}, {}, "--jobs needs a number from 1 to 256, not \"many\""},
    {{"--timeout", "0", "g.vr"}, "", {}, {}, "--timeout needs seconds"},
    {{"--baud=30", "g.vr"}, "", {}, {}, "--baud needs a rate"},
    {{"--json=yes", "g.vr"}, "", {}, {}, "--json takes no value"},
    {{"--com1=rfc2217://nohost", "g.vr"}, "", {}, {}, "rfc2217://nohost"},
};

INSTANTIATE_TEST_SUITE_P(Lines, OptionsLine, ::testing::ValuesIn(kLines));

TEST(VekrunOptions, TakesTheBoardLineFromTheHostOptionsOrTheEnvironment) {
  vekrun::VekrunOptions options;
  ASSERT_EQ(
      vekrun::ParseOptions({"--board-no-ack", "g.vr"}, {{"VEK_COM1", "/dev/ttyUSB3"}}, options),
      "");
  EXPECT_EQ(options.host.com[0].kind, host::ComSetting::Kind::Device);
  EXPECT_EQ(options.host.com[0].path, "/dev/ttyUSB3");
  // Kept as typed, dashes included, which is the form board::ParseBoardOption takes.
  EXPECT_EQ(options.host.boardOptions, std::vector<std::string>{"--board-no-ack"});
}

}  // namespace
