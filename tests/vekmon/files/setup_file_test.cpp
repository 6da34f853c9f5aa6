/*
 * Checks the setup file's text form both ways: defaults written out byte for byte, and edited
 * files read back into the monitor's setup. The tests build their input from DefaultFile, with
 * WithLine replacing a value by its line number. Read stores the file and sets the defaults before
 * reading, so a field the file does not supply shows its default. The last tests cover writes that
 * fail and links that lead out of the drive.
 */
#include "vekmon/files/setup_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vekmon/monitor_fixture.h"

namespace vekmon {
namespace {

std::string DefaultFile() {
  return "Version 3.4 (13.01.2001)\r\n"
         "Schnittstelle COM  1 - 4\r\n1\r\n"
         "Interrupt der Schnittstelle\r\n4\r\n"
         "Baudrate 300 / 600 / 1200 / 2400 / 4800 / 9600\r\n4800\r\n"
         "Drucker-Schnittstelle\r\n1\r\n"
         "Farbe: Monitor-Schrift 0 - 15\r\n1\r\n"
         "Farbe: Monitor-Hintergrund 0 - 7\r\n3\r\n"
         "Farbe: Men\x81zeile-Schrift 0 - 15\r\n0\r\n"
         "Farbe: Men\x81zeile-Hintergrund 0 - 7\r\n7\r\n"
         "Beep bei ESC  0:aus  1:ein\r\n1\r\n"
         "Adressen\x84nderung der seriellen Verbindung (CASIN,CASOUT)  0:nein  1:ja\r\n1\r\n"
         "aktuelle Sprache (max 8 Zeichen)\r\ndeutsch\r\n"
         "Sprachauswahl (max 8 Zeichen, max 10 Sprachen)\r\ndeutsch\r\n";
}

// The default file with one value line replaced (line numbers from 1).
std::string WithLine(std::string file, int lineNumber, const std::string& text) {
  size_t start = 0;
  for (int i = 1; i < lineNumber; ++i)
    start = file.find("\r\n", start) + 2;
  const size_t end = file.find("\r\n", start);
  return file.replace(start, end - start, text);
}

class SetupFileTest : public ::testing::Test {
 protected:
  void Read(const std::string& bytes) {
    f.WriteHostFile("vek.cfg", bytes);
    // Resets what an earlier read or the fixture left, so that a value the test finds comes from
    // the file or from the defaults.
    SetDefaultSetup(f.m.setup);
    f.tm.RunProgram([&] { ReadSetupFile(f.m, "vek.cfg"); }, 10 * pc::kSecond);
  }
  MonitorFixture f;
};

TEST_F(SetupFileTest, DefaultsAreWrittenAsTwentyFiveLabelledLines) {
  SetDefaultSetup(f.m.setup);
  WriteSetupFile(f.m, f.m.setup, "vek.cfg");
  EXPECT_EQ(f.ReadHostFile("vek.cfg"), DefaultFile());
}

TEST_F(SetupFileTest, ValuesAreReadByPositionInDecimalOctalAndHex) {
  std::string file = DefaultFile();
  file = WithLine(file, 3, "0x3");    // ComPort
  // A leading 0 makes the number octal and 0x makes it hex: 012 is 10, while 0x12 and 022 are both
  // 18. The colours of 18 lie above the limits in their labels and are stored unchanged.
  file = WithLine(file, 5, "012");    // ComIrq: octal 10
  file = WithLine(file, 7, "9600");   // BaudRate
  file = WithLine(file, 9, "7");      // PrinterPort: out of range, taken as it is
  file = WithLine(file, 11, "0x12");  // MonitorTextColour
  file = WithLine(file, 13, "022");   // MonitorBackColour
  Read(file);
  const MonitorSetup& s = f.m.setup;
  EXPECT_EQ(s.ComPort, 3);
  EXPECT_EQ(s.ComIrq, 10);
  EXPECT_EQ(s.BaudRate, 9600);
  EXPECT_EQ(s.PrinterPort, 7);
  EXPECT_EQ(s.MonitorTextColour, 18);
  EXPECT_EQ(s.MonitorBackColour, 18);
  EXPECT_STREQ(s.Language, "deutsch");
  EXPECT_EQ(s.LanguageCount, 1);
}

TEST_F(SetupFileTest, TenLanguagesAreReadAndAnEleventhIsIgnored) {
  std::string file = DefaultFile();
  // Cuts off the one language of the default list, so lang0 takes slot 0 and lang9 the last of the
  // ten.
  file.resize(file.size() - std::string("deutsch\r\n").size());
  for (int i = 0; i < 11; ++i)
    file += "lang" + std::to_string(i) + "\r\n";
  Read(file);
  EXPECT_EQ(f.m.setup.LanguageCount, 10);
  EXPECT_STREQ(f.m.setup.LanguageList[9], "lang9");
}

TEST_F(SetupFileTest, ALongLanguageNameKeepsThirteenCharactersAndSpillsOver) {
  // Seventeen letters, of which a to m, the first thirteen, stay in Language.
  std::string file = WithLine(DefaultFile(), 23, "abcdefghijklmnopq");
  Read(file);
  EXPECT_STREQ(f.m.setup.Language, "abcdefghijklm");
}

// The defaults hold "deutsch" in slot 0; an empty first line of the list must not leave it there.
TEST_F(SetupFileTest, AnEmptyLineOfTheLanguageListIsAnEmptySlot) {
  Read(WithLine(DefaultFile(), 25, "") + "english\r\n");
  EXPECT_STREQ(f.m.setup.LanguageList[0], "");
  EXPECT_STREQ(f.m.setup.LanguageList[1], "english");
  // The empty line takes slot 0 but is not counted, so the count can be lower than the slots in
  // use: english is in slot 1 and the count is 1.
  EXPECT_EQ(f.m.setup.LanguageCount, 1);
}

TEST_F(SetupFileTest, AnEmptyLanguageLineIsAnEmptyLanguage) {
  Read(WithLine(DefaultFile(), 23, ""));
  EXPECT_STREQ(f.m.setup.Language, "");
  EXPECT_STREQ(f.m.setup.LanguageList[0], "deutsch");
}

TEST_F(SetupFileTest, AFileThatEndsEarlyKeepsTheRestAtTheDefaults) {
  const std::string file = DefaultFile();
  Read(WithLine(file.substr(0, file.find("Drucker")), 3, "2"));
  EXPECT_EQ(f.m.setup.ComPort, 2);
  EXPECT_EQ(f.m.setup.PrinterPort, 1);
  EXPECT_EQ(f.m.setup.MenuBackColour, 7);
  EXPECT_STREQ(f.m.setup.Language, "deutsch");
}

TEST_F(SetupFileTest, WritingReportsAFileThatCannotBeCreated) {
  // The file name is relative, so a start directory that does not exist makes creating it fail.
  std::snprintf(f.m.start.StartDirectory, kPathSize, "C:\\NOWHERE");
  EXPECT_FALSE(WriteSetupFileChecked(f.m, f.m.setup, "vek.cfg"));
}

TEST_F(SetupFileTest, WritingReportsADiskThatIsFullOrFailsAtTheClose) {
  // No space at all, space that runs out within the text, and unlimited space (-1) with an error
  // that shows up first at the close.
  const struct {
    long spaceLeft;
    int closeError;
  } cases[] = {{0, 0}, {100, 0}, {-1, EIO}};
  for (const auto& c : cases) {
    f.io.spaceLeft = c.spaceLeft;
    f.io.closeError = c.closeError;
    // Starts as true, so the test passes when the call itself reports the failure.
    bool written = true;
    f.tm.RunProgram([&] { written = WriteSetupFileChecked(f.m, f.m.setup, "vek.cfg"); },
                    pc::kSecond);
    // Ends the fault before the next round sets its own.
    f.io = pc::FailingFileIo{};
    EXPECT_FALSE(written) << c.spaceLeft << " " << c.closeError;
  }
}

// The setup file behind a symbolic link: read and written where the link points when that is
// inside the drive; a link out of it is neither read nor written through.
TEST_F(SetupFileTest, ALinkOutOfTheDriveIsNeitherReadNorWritten) {
  // The file lies beside the fixture's directory, so "../" and its name reach it from inside. That
  // gives one absolute and one relative way out of the drive.
  const std::string outside = f.dir() + "-outside.cfg";
  std::ofstream(outside) << WithLine(DefaultFile(), 3, "3");
  const struct {
    std::string target;
    bool inside;
  } cases[] = {{outside, false},
               {"../" + std::filesystem::path(outside).filename().string(), false},
               {"keep/real.cfg", true}};
  f.WriteHostFile("keep/real.cfg", WithLine(DefaultFile(), 3, "3"));
  for (const auto& c : cases) {
    std::filesystem::remove(f.HostPath("vek.cfg"));
    std::filesystem::create_symlink(c.target, f.HostPath("vek.cfg"));
    SetDefaultSetup(f.m.setup);
    f.tm.RunProgram([&] { ReadSetupFile(f.m, "vek.cfg"); }, 10 * pc::kSecond);
    // The linked files hold port 3 and the defaults port 1, so the number tells whether the link
    // was followed.
    EXPECT_EQ(f.m.setup.ComPort, c.inside ? 3 : 1) << c.target;
    // A value found in neither the files nor the defaults, so a write through the link leaves a
    // trace.
    f.m.setup.ComPort = 4;
    bool written = false;
    f.tm.RunProgram([&] { written = WriteSetupFileChecked(f.m, f.m.setup, "vek.cfg"); },
                    pc::kSecond);
    EXPECT_EQ(written, c.inside) << c.target;
  }
  // The inside target now has 4 on its value line: the write went through the link to the real
  // file.
  EXPECT_EQ(f.ReadHostFile("keep/real.cfg").find("COM  1 - 4\r\n4\r\n") != std::string::npos, true);
  std::ifstream in(outside);
  // Read directly from the host, as the file is outside the drive; it must still hold port 3.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), WithLine(DefaultFile(), 3, "3"));
  // It is not in the fixture's directory, so the test removes it itself.
  std::filesystem::remove(outside);
}

}  // namespace
}  // namespace vekmon
