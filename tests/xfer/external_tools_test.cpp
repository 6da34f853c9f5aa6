// EDIT and A86 run their commands through the command interpreter and bring the main screen
// back unchanged.
#include <gtest/gtest.h>

#include "pc/bios/key_words.h"
#include "xfer/actions/external_tools.h"
#include "xfer/xfer_fixture.h"

namespace xfer {
namespace {

class Tools : public XferFixture, public ::testing::Test {
 protected:
  explicit Tools(const Edition& e = kGermanEdition) : XferFixture(e) {}
  // Up to the main screen; notes it as it is before the button.
  pc::ScreenScript& ToMainScreen() {
    return ChooseCom1().WaitForText("  EDIT").Pause(200 * pc::kMillisecond).Do("before", [&] {
      before = tm.Rows();
    });
  }
  pc::ScreenScript& ExpectMainScreenBack() {
    return script.Pause(300 * pc::kMillisecond).Do("after", [&] {
      EXPECT_EQ(tm.Rows(), before) << script.Screen();
      EXPECT_TRUE(tm->mouse().CursorVisible());
    });
  }
  std::vector<std::string> during;
  std::vector<std::string> before;
};

TEST_F(Tools, EditRunsTheEditorOnAClearedScreenAndComesBack) {
  interpreter.whileRunning = [&] { during = tm.Rows(); };
  ToMainScreen().Type("e");
  ExpectMainScreenBack().Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  EXPECT_EQ(interpreter.commands, (std::vector<std::string>{"edit"}));
  ASSERT_FALSE(during.empty());
  EXPECT_EQ(during[12], std::string(80, ' '));
}

TEST_F(Tools, GermanA86RunsTheTypedLineAndWaitsForOneKey) {
  ToMainScreen()
      .Click(17, 23)
      .WaitForText("Rufen Sie den Assembler auf")
      .Type("a86 prog.asm\r")
      .WaitForText(
          "Zur\x81"
          "ck mit Tastendruck")
      .Pause(pc::kSecond)
      .Do("still waiting",
          [&] {
            EXPECT_TRUE(
                script.ScreenHas("Zur\x81"
                                 "ck mit"));
          })
      .Type("x");
  ExpectMainScreenBack().Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  EXPECT_EQ(interpreter.commands, (std::vector<std::string>{"a86 prog.asm"}));
  EXPECT_STREQ(x.assemblerCommand, "a86 prog.asm");
}

// DOS buffered input keeps 29 characters; an empty line runs the interpreter with nothing.
TEST_F(Tools, GermanA86KeepsTwentyNineCharactersAndRunsAnEmptyLine) {
  const std::string longLine(40, 'z');
  ToMainScreen().Type("a").WaitForText("Rufen Sie").Type(longLine + "\r");
  script.WaitForText("Tastendruck").Type("x").Pause(300 * pc::kMillisecond);
  script.Type("a").WaitForText("Rufen Sie").Type("\r").WaitForText("Tastendruck").Type("x");
  ExpectMainScreenBack().Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  EXPECT_EQ(interpreter.commands, (std::vector<std::string>{std::string(29, 'z'), ""}));
}

// A command the interpreter cannot find has its message closed by one key (the host's
// interpreter waits for it): the main screen is back without a second key.
TEST_F(Tools, ACommandThatCannotBeRunNeedsNoSecondKey) {
  interpreter.status = 127;
  ToMainScreen().Type("a").WaitForText("Rufen Sie").Type("nosuch\r");
  ExpectMainScreenBack().Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  EXPECT_EQ(interpreter.commands, (std::vector<std::string>{"nosuch"}));
}

class EnglishTools : public Tools {
 protected:
  EnglishTools() : Tools(kEnglishEdition) {}
};

TEST_F(EnglishTools, A86ShowsItsTextAndRunsIdi2WithoutWaiting) {
  interpreter.whileRunning = [&] { during = tm.Rows(); };
  ToMainScreen().Type("A");
  ExpectMainScreenBack().Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  EXPECT_EQ(interpreter.commands, (std::vector<std::string>{"idi2"}));
  ASSERT_FALSE(during.empty());
  EXPECT_EQ(during[0].substr(0, 30), "OHH............JE.............");
}

}  // namespace
}  // namespace xfer
