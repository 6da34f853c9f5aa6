/*
 * Checks how a numbered text is looked up in the message file and how it reaches the screen. The
 * constructor writes one small file whose lines each stand for a case of the parser, so changing a
 * line can upset several tests. Lookups leave their text in the monitor's MessageText, which later
 * calls overwrite.
 */
#include "vekmon/files/message_file.h"

#include <gtest/gtest.h>

#include "pc/bios/key_words.h"
#include "vekmon/monitor_fixture.h"

namespace vekmon {
namespace {

class MessageFileTest : public ::testing::Test {
 protected:
  MessageFileTest() {
    f.UseMessages(
        "# comment 10101 never matches\r\n"
        "\r\n"
        "10101   Weiter mit einer Taste\r\n"
        "2001 Die Platine antwortet nicht\r\n"
        "2001 duplicate\r\n"
        "12345678rest of a long number\r\n"
        " 10102 no number\r\n"
        "20001 COM%d, %d Baud, %s\r\n"
        "10114 ~Save ~Load\r\n"
        "10200 Prozent: 100%%\r\n");
  }
  MonitorFixture f;
};

TEST_F(MessageFileTest, FindsTheTextAfterTheNumberAndItsSpaces) {
  // FindMessage returns the number it found and leaves the line feed in MessageText; GetMessage
  // gives the text without it.
  EXPECT_EQ(FindMessage(f.m, 10101, f.m.start.messagePath), 10101);
  EXPECT_STREQ(f.m.MessageText, "Weiter mit einer Taste\n");
  EXPECT_STREQ(GetMessage(f.m, 10101), "Weiter mit einer Taste");
}

TEST_F(MessageFileTest, FirstOfDuplicatesWinsAndCommentsNeverMatch) {
  EXPECT_STREQ(GetMessage(f.m, 2001), "Die Platine antwortet nicht");
  // The space before 10102 in the file keeps that line from counting as numbered.
  EXPECT_EQ(FindMessage(f.m, 10102, f.m.start.messagePath), 0);
}

TEST_F(MessageFileTest, ANumberFieldOfMoreThanSevenCharactersEndsAtTheSeventh) {
  // "1234567" does not fit 16 bits: it wraps, as the original's integer did.
  const int16_t number = static_cast<int16_t>(1234567);
  // 1234567 is 18 * 65536 + 54919, which as int16_t is -10617. The eighth digit already belongs to
  // the text.
  EXPECT_EQ(FindMessage(f.m, number, f.m.start.messagePath), number);
  EXPECT_STREQ(f.m.MessageText, "8rest of a long number\n");
}

TEST_F(MessageFileTest, AMissingNumberLeavesTheLastNumberedText) {
  EXPECT_EQ(FindMessage(f.m, 999, f.m.start.messagePath), 0);
  // The search ran to the end of the file and left the last line's text behind, so a caller must
  // test for 0 before using MessageText.
  EXPECT_STREQ(f.m.MessageText, "Prozent: 100%%\n");
  EXPECT_EQ(FindMessage(f.m, 1, "C:\\missing.msg"), 0);
}

TEST_F(MessageFileTest, PrintingIsAFormatWithoutArguments) {
  f.con.GoTo(1, 1);
  PrintMessage(f.m, 20001);
  // The conversions print as nothing and the text around them stays, while %% below becomes one
  // percent sign.
  EXPECT_EQ(f.tm.Row(0).substr(0, 20), "COM,  Baud,         ");
  f.con.GoTo(1, 2);
  PrintMessage(f.m, 10200);
  EXPECT_EQ(f.tm.Row(1).substr(0, 14), "Prozent: 100% ");
}

TEST_F(MessageFileTest, HotKeysAreHighlightedAndTheirTildesDropped) {
  f.m.setup.MonitorTextColour = 1;
  f.con.SetBackgroundColour(3);
  f.con.GoTo(1, 1);
  PrintHotKeyText(f.m, 10114, 15);
  EXPECT_EQ(f.tm.Row(0).substr(0, 10), "Save Load ");
  // The high digit is background 3 and the low digit the text colour: 15 for the letter after a
  // tilde, 1 from the setup for the rest.
  EXPECT_EQ(f.tm.Attr(0, 0), 0x3F);
  EXPECT_EQ(f.tm.Attr(0, 1), 0x31);
  EXPECT_EQ(f.tm.Attr(0, 5), 0x3F);
}

TEST_F(MessageFileTest, MessageBoxWaitsForEscAndRestoresTheScreen) {
  f.con.GoTo(1, 12);
  f.con.Print("under the box");
  // The first key is a plain "a", which comes before the ESC that the box waits for.
  f.tm.TypeKeys({0x1E61, pc::keys::kEsc}, 100 * pc::kMillisecond, 100 * pc::kMillisecond);
  bool shown = false;
  f.tm.RunProgram(
      [&] {
        // Looks at 50 ms, before the first key at 100 ms, while the box must still be up.
        f.tm->scheduler().Schedule(f.tm.Now() + 50 * pc::kMillisecond, [&] {
          shown = f.tm.Row(10).find("Die Platine antwortet nicht") != std::string::npos;
        });
        ShowMessageBox(f.m, 2001);
      },
      pc::kSecond);
  EXPECT_TRUE(shown);
  EXPECT_EQ(f.tm.Row(11).substr(0, 13), "under the box");
}

}  // namespace
}  // namespace vekmon
