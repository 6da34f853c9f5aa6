// Every text of the two editions, once per edition: the table against the texts each edition
// must show, and a session that brings each text to the screen.
#include <gtest/gtest.h>

#include <cerrno>

#include "xfer/texts/edition.h"
#include "xfer/xfer_fixture.h"

namespace xfer {
namespace {

// Keeps the texts expected of each edition in one table and checks them three ways: field by field
// against the Edition a row points to, on the screen during a normal session, and through the
// faults that bring up the failure texts. The tests are parameterized over the table, so a new row
// gets all of these checks. A session first queues its waits and keys as a script and then plays
// them in RunProgram, which has to return kQuitStatus; the closing q in each script is what ends
// the program.
struct Expected {
  const Edition* edition;
  const char* name;
  int setUpCreditColumn;
  const char* title;
  const char* portQuestion;
  const char* baudPrompt;
  const char* transferButton;
  const char* longTitle;
  const char* shortTitle;
  const char* currentFile;
  const char* newFile;
  const char* filePrompt;
  const char* waitText;
  const char* notReady;
  const char* noAnswer;
  const char* progress;  // for 1234 bytes
  const char* acknowledged;
  const char* printPrompt;
  const char* fileManagerTitle;
  AssemblerButton assembler;
};

// The values are positional and must follow the field order of Expected. Non-ASCII letters are
// code page 437 bytes, and a literal is split after such an escape when the next letter is a hex
// digit: "\x9A" followed directly by B would be read as one longer number.
const Expected kEditions[] = {
    {&kGermanEdition,
     "German",
     30,
     "Programmpaket f\x81r VEK-CPU 8088",
     "Welche serielle Schnittstelle w\x81nschen Sie  COM1=1 oder  COM2=2)",
     "Geben Sie die Baudrate ein",
     " \x9A"
     "BERTR",
     "      \x9A B E R T R A G E N  ",
     "   \x9A B E R T R A G E N  ",
     "   Datei",
     " Neue Datei",
     "Geben Sie die Datei ein",
     " Bitte warten",
     "\r\nEmpf\x84nger nicht bereit ",
     "\n\r  Empf\x84nger meldet sich nicht",
     "\r     1234 Byte \x81"
     "bertragen",
     "Empfang quittiert",
     "\n\nWollen Sie die Daten ausdrucken, geben Sie j ein  ",
     "D E R  D A T E I M A N A G E R ",
     AssemblerButton::kTypedCommand},
    {&kEnglishEdition,
     "English",
     28,
     "           VEK-CPU 8088",
     "(Select the serial Port COM1=1 or COM2=2)",
     "Select the Baud Rate",
     " TRANSF",
     "      T R A N S F E R  ",
     "   T R A N S F E R   ",
     "   FILE",
     " New File ",
     "Select the file",
     " Please wait",
     "\r\nReceiver not OK ",
     "\n\r  Receiver not OK",
     "\r     1234 Byte transfer",
     "receive OK ",
     "\n\nLineprinter ON, type j on the keyboard  ",
     "T H E  F I L E M A N A G E R ",
     AssemblerButton::kFixedCommand},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Expected; failure messages then show the edition's name instead of raw bytes.
void PrintTo(const Expected& e, std::ostream* os) {
  *os << e.name;
}

class Editions : public ::testing::TestWithParam<Expected> {};

TEST_P(Editions, TheTableHoldsTheEditionsTexts) {
  const Expected& want = GetParam();
  const Edition& e = *want.edition;
  EXPECT_EQ(e.setUpCreditColumn, want.setUpCreditColumn);
  EXPECT_STREQ(e.title, want.title);
  EXPECT_STREQ(e.portQuestion, want.portQuestion);
  EXPECT_STREQ(e.baudPrompt, want.baudPrompt);
  EXPECT_STREQ(e.transferButton, want.transferButton);
  EXPECT_STREQ(e.longTransferTitle, want.longTitle);
  EXPECT_STREQ(e.shortTransferTitle, want.shortTitle);
  EXPECT_STREQ(e.currentFileButton, want.currentFile);
  EXPECT_STREQ(e.newFileButton, want.newFile);
  EXPECT_STREQ(e.filePrompt, want.filePrompt);
  EXPECT_STREQ(e.waitText, want.waitText);
  EXPECT_STREQ(e.notReadyText, want.notReady);
  EXPECT_STREQ(e.noAnswerText, want.noAnswer);
  // The table holds a format here, so it is compared after a long has been filled in; 1234 is also
  // the size of the file the session below sends.
  EXPECT_EQ(dosrt::Sprintf(e.progressText, 1234L), want.progress);
  EXPECT_STREQ(e.acknowledgedText, want.acknowledged);
  EXPECT_STREQ(e.printPrompt, want.printPrompt);
  EXPECT_STREQ(e.fileManagerTitle, want.fileManagerTitle);
  EXPECT_EQ(e.assembler, want.assembler);
  // The credit lines are ours: they fit their boxes and name no person.
  EXPECT_LE(std::string(e.programCredit).size(), 37u);
  // The credit starts at the edition's column, so its room differs: at most 46 characters from
  // column 30, 48 from column 28.
  EXPECT_LE(want.setUpCreditColumn + std::string(e.setUpCredit).size(), 76u);
}

// One session that shows the start-up, menu, transfer and listing texts of the edition.
TEST_P(Editions, ASessionShowsTheTexts) {
  const Expected& want = GetParam();
  XferFixture f(*want.edition);
  f.WriteFile("A.BIN", std::string(1234, 'x'));
  const auto shows = [&](const std::string& text) {
    f.script.WaitForText(XferFixture::Visible(text));
  };
  // The waits are met in order, so these lines must follow the order in which the program shows
  // its texts.
  shows(want.edition->programCredit);
  shows(want.title);
  shows(std::string(want.portQuestion).substr(0, 30));
  shows(want.edition->setUpCredit);
  f.script.Pause(pc::kSecond).Type("1");
  shows(want.baudPrompt);
  shows(want.transferButton);
  // The l picks 9600 baud, and \x9A, the code page 437 byte for Ü, is the transfer button's hot
  // key.
  f.script.Type("l").Type("\x9A");
  shows(want.longTitle);
  shows(want.currentFile);
  shows(want.newFile);
  // The short title is printed and at once cleared by the file prompt: only the table shows it.
  f.script.Type("N");
  shows(want.filePrompt);
  f.script.Type("A.BIN\r");
  shows(want.waitText);
  shows(want.progress);
  shows(want.acknowledged);
  f.script.Type("H").WaitForText("0000 ");
  // One key for each pause of the listing: 1234 bytes at 16 a row make 78 rows, with pauses after
  // rows 14, 28, 42, 56 and 70.
  for (int i = 0; i < 5; ++i)
    f.script.Pause(200 * pc::kMillisecond).Type(" ");
  shows(want.printPrompt);
  f.script.Type("n").Pause(200 * pc::kMillisecond).Type("q");
  EXPECT_EQ(f.RunProgram(), kQuitStatus);
}

// The failure texts, each from the fault that brings it.
TEST_P(Editions, TheFailureTextsShow) {
  const Expected& want = GetParam();
  struct Fault {
    // A pointer to member, so each row can name the one board switch that it turns on.
    bool board::BoardOptions::*fault;
    const char* text;
  };
  // The missing acknowledgement has one text for both editions, so it comes from a shared constant
  // and not from Expected.
  const Fault faults[] = {{&board::BoardOptions::notReady, want.notReady},
                          {&board::BoardOptions::deaf, want.noAnswer},
                          {&board::BoardOptions::noAck, kNoAcknowledgementText}};
  for (const Fault& fault : faults) {
    // Each fault gets a fresh fixture, because the board's options are passed at construction and
    // q ends the session.
    XferFixture f(*want.edition, WithFault(fault.fault));
    f.WriteFile("A.BIN", "abc");
    f.ChooseCom1().WaitForText("  EDIT");
    f.SendNewFile("A.BIN").WaitForText(XferFixture::Visible(fault.text)).Type("q");
    EXPECT_EQ(f.RunProgram(), kQuitStatus) << fault.text;
  }
  // The board has no fault here; NONE is simply never written to the drive. The message is
  // expected in German from both editions.
  XferFixture missing(*want.edition);
  missing.ChooseCom1().WaitForText("  EDIT");
  missing.SendNewFile("NONE").WaitForText("  keine Datei mit dem Namen").Type("q");
  EXPECT_EQ(missing.RunProgram(), kQuitStatus);
}

// The name becomes the suffix of the test's name, so GoogleTest needs it unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Both, Editions, ::testing::ValuesIn(kEditions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xfer
