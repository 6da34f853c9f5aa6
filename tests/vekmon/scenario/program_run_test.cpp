// Programs run on the simulated board through the monitor: G at the demo, and each example
// program loaded by the monitor's automatic send of its Intel HEX file, then started.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vekmon/scenario/board_scenario.h"

namespace vekmon {
namespace {

std::string Example(const std::string& name) {
  std::ifstream in(std::string(VEK_DATA_DIR) + "/examples/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProgramRunTest : public BoardScenario, public ::testing::Test {};

TEST_F(ProgramRunTest, TheDemoAtItsAddressPrintsItsTextAndTheRegisters) {
  StartUp()
      .Type("G 0100\r")
      .WaitForText("HALLO!")
      .WaitForCursorLine("KMD >")
      .Do("screen",
          [this] {
            EXPECT_TRUE(ScreenHas("PROGRAMM START 0100")) << Screen();
            EXPECT_TRUE(ScreenHas("VEK-CPU 8088 DEMO")) << Screen();
            EXPECT_TRUE(ScreenHas("PROGRAMM ENDE")) << Screen();
            EXPECT_TRUE(ScreenHas("AX=0E00 BX=0000 CX=0000 DX=0000 SP=FFFE")) << Screen();
          })
      .Key(pc::keys::F(10));
  EXPECT_EQ(RunScript(60 * pc::kSecond), 0);
}

struct ExampleCase {
  const char* name;
  std::string typed;                // after the program has started
  std::vector<std::string> screen;  // whole lines its output leaves on the screen
};

class ExampleRunTest : public BoardScenario, public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleRunTest, LoadedByTheMonitorItRunsAndItsOutputIsOnTheScreen) {
  const ExampleCase& example = GetParam();
  const std::string hex = Example(std::string(example.name) + ".hex");
  ASSERT_FALSE(hex.empty()) << "the examples are not built";
  WriteHostFile("PROG.HEX", hex);
  StartUp()
      .Type("LOAD\r")
      .WaitForText(Text(10112))
      .Type("PROG.HEX\r")
      .WaitForText("GELADEN: 0100-")
      .WaitForCursorLine("KMD >")
      .Type("G 0100\r")
      .WaitForText("PROGRAMM START 0100")
      .Pause(300 * pc::kMillisecond)
      .Type(example.typed)
      .WaitForText("PROGRAMM ENDE")
      .WaitForCursorLine("KMD >")
      .Do("screen",
          [this, &example] {
            for (const std::string& line : example.screen) {
              bool whole = false;
              for (const std::string& row : tm.Rows())
                whole = whole || row.substr(0, row.find_last_not_of(' ') + 1) == line;
              EXPECT_TRUE(whole) << line << "\n" << Screen();
            }
          })
      .Key(pc::keys::F(10));
  EXPECT_EQ(RunScript(120 * pc::kSecond), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleRunTest,
    ::testing::Values(
        ExampleCase{"hallo", "", {"HALLO VON DER VEK-CPU 8088!", "DEIN ERSTES PROGRAMM LAEUFT."}},
        ExampleCase{"echo", "Hallo 8088\rzwei.", {"HALLO 8088", "ZWEI"}},
        ExampleCase{"summe", "", {"SUMME DER ZAHLEN 1 BIS 100 = 5050"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vekmon
