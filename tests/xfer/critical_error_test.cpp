// The critical-error handler's lines, and its answer that fails the DOS call.
#include <gtest/gtest.h>

#include "xfer/core/critical_error.h"
#include "xfer/core/screen.h"
#include "xfer/texts/drive_error_texts.h"
#include "xfer/xfer_fixture.h"

namespace xfer {
namespace {

// Calls the critical-error handler directly with an error word and a code, then checks both the
// rows it printed and the answer it returned for the DOS call. Lines does this for the tests that
// need only the handler, and it clears the window before each call, so several calls in one test
// do not see each other's output. The last test takes the other path: it installs the handler and
// lets a failing file open reach it.
class CriticalError : public XferFixture, public ::testing::Test {
 protected:
  // The handler called as DOS calls it, in a cleared 60x6 window; the window's rows.
  std::vector<std::string> Lines(uint16_t errorWord, uint16_t code,
                                 dosrt::CriticalAnswer* answer = nullptr) {
    // The corners count from 1 and are inclusive: columns 11 to 70 make 60 cells, rows 11 to 16
    // make 6. The loop below reads the same cells from 0, as rows 10 to 15 from offset 10.
    DrawPanel(x, {11, 11, 70, 16}, console::kBlue, console::kWhite);
    const dosrt::CriticalAnswer a = CriticalErrorHandler(x, errorWord, code);
    if (answer) *answer = a;
    std::vector<std::string> rows;
    for (int row = 10; row < 16; ++row)
      rows.push_back(Visible(tm.Row(row).substr(10, 60)));
    return rows;
  }
};

TEST_F(CriticalError, DriveBCode2GivesTheAdviceThenTheDriveLine) {
  dosrt::CriticalAnswer answer;
  // The low byte is the drive counted from 0, so 0x3801 names B.
  const std::vector<std::string> rows = Lines(0x3801, 2, &answer);
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1],
            "\x9A"
            "ber Menu DIR Laufwerk wechseln");
  EXPECT_EQ(rows[2], "Fehler bei Laufwerk B: Laufwerk nicht bereit!");
  EXPECT_EQ(rows[3], "");
  EXPECT_TRUE(answer.returnToProgram);
  EXPECT_EQ(answer.value, kCriticalFailureValue);
  // The message stays in x after the call, with the line breaks that the screen rows cannot show.
  EXPECT_STREQ(x.driveMessage, "\n\rFehler bei Laufwerk B: Laufwerk nicht bereit!\r\n");
}

TEST_F(CriticalError, ANonDiskErrorWritesGeraetefehlerOnly) {
  dosrt::CriticalAnswer answer;
  // 0xB800 is 0x3800 with bit 15 set, which marks an error that is not a disk's: the low byte then
  // names no drive.
  const std::vector<std::string> rows = Lines(0xB800, 9, &answer);
  EXPECT_EQ(rows[0], "Ger\x84tefehler");
  EXPECT_EQ(rows[1], "");
  EXPECT_TRUE(answer.returnToProgram);
  EXPECT_EQ(answer.value, kCriticalFailureValue);
}

// Codes above 15 have no text of their own.
TEST_F(CriticalError, Code20IsAnUnknownError) {
  EXPECT_EQ(Lines(0x3802, 20)[2], "Fehler bei Laufwerk C: unbekannter Fehler!");
  EXPECT_EQ(Lines(0x3800, 0xFF)[2], "Fehler bei Laufwerk A: unbekannter Fehler!");
}

TEST_F(CriticalError, EveryCodeHasItsText) {
  // The index is the error code, so the order matters; 13 and 14 share the unknown-error text.
  const char* const texts[] = {"Diskette ist schreibgesch\x81tzt",
                               "unbekannte Einheit",
                               "Laufwerk nicht bereit",
                               "unbekanntes Kommando",
                               "Datenfehler (CRC)",
                               "falsche L\x84nge (Request-Struktur)",
                               "Suchfehler",
                               "unbekannter Mediumstyp",
                               "Sektor nicht gefunden",
                               "Drucker hat kein Papier",
                               "Schreibfehler",
                               "Lesefehler",
                               "allgemeiner Fehler",
                               "unbekannter Fehler",
                               "unbekannter Fehler",
                               "ung\x81ltiger Diskettenwechsel"};
  for (uint16_t code = 0; code < 16; ++code) {
    EXPECT_STREQ(DriveErrorText(code), texts[code]);
    // The closing "!" belongs to the line, not to the table's text.
    const std::string line = Lines(0x3800 | 3, code)[2];
    EXPECT_EQ(line, std::string("Fehler bei Laufwerk D: ") + texts[code] + "!") << code;
  }
}

// Installed through the run time's hook: opening a file on a drive whose medium is gone
// prints the two lines and fails with the handler's value; nothing asks a question.
TEST_F(CriticalError, InstalledItFailsTheDosCallOfADriveThatIsGone) {
  // Drive 0 is A. The directory must exist while it is mapped and be deleted before the open.
  auto stick = std::make_unique<pc::TempDir>();
  MapDrive(0, stick->path());
  stick.reset();
  InstallCriticalErrorHandler(x);
  DrawPanel(x, {11, 11, 70, 16}, console::kBlue, console::kWhite);
  uint16_t error = 0;
  const std::unique_ptr<dosrt::Stream> file = runtime.Open("A:\\PROG.BIN", "rb", &error);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(error, kCriticalFailureValue);
  // Row 12 is the window's third row, the same as rows[2] from Lines.
  EXPECT_EQ(Visible(tm.Row(12).substr(10, 60)), "Fehler bei Laufwerk A: Laufwerk nicht bereit!");
}

}  // namespace
}  // namespace xfer
