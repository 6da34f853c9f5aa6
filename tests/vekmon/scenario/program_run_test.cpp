// Programs run on the simulated board through the monitor: G at the demo, and each example
// program loaded by the monitor's automatic send of its Intel HEX file, then started.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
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

// ESC from the keyboard stops a program in an endless loop at once, and the board then
// answers commands.
TEST_F(ProgramRunTest, EscapeStopsAnEndlessLoopAndTheBoardAnswersAtOnce) {
  std::copy_n("\x90\xEB\xFD", 3, link.board().memory().begin() + 0x0200);  // nop; jmp 0200
  auto pressed = std::make_shared<pc::Nanos>(0);
  StartUp()
      .Type("G 0200\r")
      .WaitForText("PROGRAMM START 0200")
      .Pause(2 * pc::kSecond)
      .Do("ESC", [this, pressed] { *pressed = tm.Now(); })
      .Key(pc::keys::kEsc)
      .WaitForText("*** ABBRUCH BEI 0000:020")
      .Do("stopped in time",
          [this, pressed] {
            // ESC at 4800 baud, then BEL and the line: 30 characters of 2 ms, and the screen's
            // 10 ms poll; the program itself stopped when the ESC arrived.
            EXPECT_LE(tm.Now() - *pressed, kKeyGap + 100 * pc::kMillisecond);
          })
      .WaitForCursorLine("KMD >")
      .Type("D 0200 0201\r")
      .WaitForText("0200  90 EB")
      .Key(pc::keys::F(10));
  EXPECT_EQ(RunScript(60 * pc::kSecond), 0);
}

// An instruction the 8088 does not have and an interrupt nobody handles, each at its address.
TEST_F(ProgramRunTest, AnInvalidOpcodeAndAnUnhandledInterruptSayWhere) {
  std::copy_n("\x90\x0F\x0B", 3, link.board().memory().begin() + 0x0200);      // nop; ud2
  std::copy_n("\x90\x90\xCD\x60", 4, link.board().memory().begin() + 0x0300);  // int 60h
  StartUp()
      .Type("G 0200\r")
      .WaitForText("*** UNGUELTIGER BEFEHL BEI 0000:0201")
      .WaitForText("CS=0000 IP=0201")
      .WaitForCursorLine("KMD >")
      .Type("G 0300\r")
      .WaitForText("*** INT 60 OHNE BEHANDLUNG")
      .WaitForText("CS=0000 IP=0302")
      .WaitForCursorLine("KMD >")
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
