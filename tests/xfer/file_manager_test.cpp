// DIR: the file picker on FileName, what the main screen and the transfer see afterwards,
// and a drive that fails while the picker reads it.
#include <gtest/gtest.h>

#include <filesystem>

#include "pc/bios/key_words.h"
#include "toolkit/file_picker.h"
#include "xfer/actions/file_manager.h"
#include "xfer/xfer_fixture.h"

namespace xfer {
namespace {

using pc::kMillisecond;
using pc::kSecond;

constexpr uint16_t kLoadAddress = 0x0100;
constexpr int kDriveD = 3;
constexpr int kPathRow = 6;
constexpr int kPathCol = 7;

// The picker's path line as it stands, without the blanks after it.
std::string PathLine(XferFixture& f) {
  return XferFixture::Visible(f.tm.Row(kPathRow).substr(kPathCol, 72));
}

class FileManager : public ::testing::TestWithParam<const Edition*> {};

// Into a subdirectory and back with the keys, a letter to jump, a file chosen; the main screen
// comes back as it was, the current-file button sends that file and HEX heads with its name.
TEST_P(FileManager, ChoosesAFileThatTheTransferThenSends) {
  XferFixture f(*GetParam());
  f.WriteFile("PROG.BIN", "\x01\x02program");
  f.WriteFile("NOTES.TXT", "notes");
  f.WriteFile("SUB/INNER.BIN", "inner");
  std::vector<std::string> mainScreen;
  f.ChooseCom1().WaitForText("  EDIT").Do("main screen", [&] { mainScreen = f.tm.Rows(); });
  f.script.Type("d").WaitForText(XferFixture::Visible(f.x.edition.fileManagerTitle));
  f.script.Do("the picker", [&] {
    EXPECT_EQ(f.tm.Row(1).find(f.x.edition.fileManagerTitle), 24u);
    EXPECT_EQ(f.tm.Attr(1, 24), console::kLightGray << 4 | console::kYellow);
    EXPECT_EQ(PathLine(f), "C:\\*.*") << "an empty FileName opens on the current directory";
    EXPECT_EQ(f.tm.Attr(kPathRow, kPathCol), 0x70);
    EXPECT_EQ(f.tm.Attr(5, 0), 0x17);
    EXPECT_TRUE(f.tm->mouse().CursorVisible());
  });
  f.script.Key(toolkit::KeyTab).Type("<").Key(toolkit::KeyEnter);
  f.script.Do("in SUB", [&] {
    EXPECT_EQ(PathLine(f), "C:\\SUB\\*.*");
    EXPECT_TRUE(f.script.ScreenHas("INNER.BIN"));
  });
  f.script.Type("<").Key(toolkit::KeyEnter);
  f.script.Do("back", [&] { EXPECT_EQ(PathLine(f), "C:\\*.*"); });
  f.script.Type("p").Key(toolkit::KeyEnter);
  f.script.Do("the main screen again", [&] {
    EXPECT_STREQ(f.x.FileName, "C:\\PROG.BIN");
    EXPECT_EQ(f.tm.Rows(), mainScreen);
    EXPECT_TRUE(f.tm->mouse().CursorVisible());
    EXPECT_EQ(f.x.LastKey, 0);
  });
  f.script.Type(
      "\x81"
      "a");
  f.script.WaitFor("the transfer ends", [&] { return f.TransferEnded(); })
      .Do("sent without asking", [&] {
        EXPECT_FALSE(f.script.ScreenHas(f.x.edition.filePrompt));
        EXPECT_TRUE(f.script.ScreenHas(f.x.edition.acknowledgedText));
      });
  f.script.Type("h").WaitForText("0000").Do("the listing", [&] {
    EXPECT_EQ(f.tm.Row(0).substr(0, 11), "C:\\PROG.BIN");
    EXPECT_EQ(f.tm.Row(2).substr(0, 10), "0000 01 02");
  });
  f.script.Type("n").Pause(500 * kMillisecond).Type("q");
  EXPECT_EQ(f.RunProgram(), kQuitStatus);
  EXPECT_EQ(f.BoardBytes(f.com1, kLoadAddress, 9), "\x01\x02program");
}

// CANCEL leaves FileName as the picker left it: the path the user had reached.
TEST_P(FileManager, CancelKeepsThePathReached) {
  XferFixture f(*GetParam());
  f.WriteFile("SUB/INNER.BIN", "inner");
  std::snprintf(f.x.FileName, kFileNameSize, "C:\\*.BIN");
  f.ChooseCom1().WaitForText("  EDIT").Type("d");
  f.script.WaitForText("DIR:").Key(toolkit::KeyTab).Type("<").Key(toolkit::KeyEnter);
  f.script.Key(toolkit::KeyEsc).Pause(200 * kMillisecond).Type("q");
  EXPECT_EQ(f.RunProgram(), kQuitStatus);
  EXPECT_STREQ(f.x.FileName, "C:\\SUB\\*.BIN");
}

INSTANTIATE_TEST_SUITE_P(Editions, FileManager,
                         ::testing::Values(&kGermanEdition, &kEnglishEdition),
                         [](const auto& info) {
                           return info.param == &kGermanEdition ? "German" : "English";
                         });

// A drive given with --drive D=DIR: its long host names show as their aliases, and the
// chosen alias sends the host file.
TEST(FileManagerDrives, AnAliasOnAnotherDriveSendsTheHostFile) {
  XferFixture f;
  pc::TempDir other;
  other.Write("a long host name.bin", "from the host");
  f.MapDrive(kDriveD, other.path());
  std::snprintf(f.x.FileName, kFileNameSize, "D:\\*.*");
  f.ChooseCom1().WaitForText("  EDIT").Type("d");
  f.script.WaitForText("ALONGH~1.BIN").Key(toolkit::KeyTab).Key(toolkit::KeyEnter);
  f.script.Do("chosen", [&] { EXPECT_STREQ(f.x.FileName, "D:\\ALONGH~1.BIN"); });
  f.script.Type(
      "\x81"
      "a");
  f.script.WaitFor("the transfer ends", [&] { return f.TransferEnded(); }).Type("q");
  EXPECT_EQ(f.RunProgram(), kQuitStatus);
  EXPECT_EQ(f.BoardBytes(f.com1, kLoadAddress, 13), "from the host");
}

// A drive whose directory goes away (a medium taken out) while the picker reads it: the
// handler's two lines, then the picker's own box for the failed read; the list stays empty.
TEST(FileManagerDrives, ADriveErrorPrintsTheHandlersLinesAndThePickersBox) {
  XferFixture f;
  pc::TempDir other;
  f.MapDrive(kDriveD, other.path());
  std::snprintf(f.x.FileName, kFileNameSize, "D:\\*.*");
  // The screen as the first find-first of the read comes back: the handler has printed.
  std::vector<std::string> afterSearch;
  f.ChooseCom1().WaitForText("  EDIT").Do("the drive goes away", [&] {
    std::filesystem::remove_all(other.path());
    const pc::InterruptHandler dos = f.tm->GetVector(0x21);
    f.tm->SetVector(0x21, [&f, &afterSearch, dos](pc::Regs& r) {
      const uint8_t function = r.ah();
      dos(r);
      if (function == 0x4E && afterSearch.empty()) afterSearch = f.tm.Rows();
    });
  });
  f.script.Type("d").WaitForText("Press any key to continue...").Do("the box", [&] {
    EXPECT_EQ(f.x.toolkit.picker.ReadFailed, 1);
    EXPECT_EQ(f.x.toolkit.dir.dirCount, 0);
  });
  f.script.Key(toolkit::KeyEnter).Key(toolkit::KeyEsc).Pause(200 * kMillisecond).Type("q");
  EXPECT_EQ(f.RunProgram(), kQuitStatus);
  EXPECT_STREQ(f.x.FileName, "D:\\*.*");
  // The advice first, the drive's message on the row below it.
  ASSERT_FALSE(afterSearch.empty());
  size_t advice = afterSearch.size();
  for (size_t row = 0; row < afterSearch.size(); ++row) {
    if (afterSearch[row].starts_with("\x9A"
                                     "ber Menu DIR Laufwerk wechseln"))
      advice = row;
  }
  ASSERT_LT(advice + 1, afterSearch.size());
  EXPECT_TRUE(afterSearch[advice + 1].starts_with("Fehler bei Laufwerk D: Laufwerk nicht bereit!"));
}

}  // namespace
}  // namespace xfer
