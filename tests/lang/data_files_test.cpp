#include <gtest/gtest.h>

#include <string>

#include "lang_files.h"

namespace lang_test {
namespace {

std::vector<std::string> AllDataFiles() {
  std::vector<std::string> files = {"vek.cfg", "defaults/english/vek.cfg"};
  for (const char* language : kLanguages)
    for (const char* extension : {".msg", ".hlp", ".khl"})
      files.push_back(LanguageFile(language, extension));
  return files;
}

class DataFileTest : public testing::TestWithParam<std::string> {};

// The monitor reads in DOS text mode: CR LF ends a line, a Ctrl+Z ends the file, and the
// last character of every line is taken for its end.
TEST_P(DataFileTest, IsCodePage437TextWithCrLfLineEnds) {
  const std::string bytes = ReadDataFile(GetParam());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = bytes[i];
    if (c == '\r') {
      EXPECT_EQ(bytes[i + 1], '\n') << "lone CR at " << i;
    } else if (c == '\n') {
      EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF without CR at " << i;
    } else {
      EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "control byte " << int(c) << " at " << i;
      // UTF-8 would put 0xC3 before every umlaut; in code page 437 it is a box corner.
      EXPECT_NE(c, 0xC3) << "UTF-8 left at " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Installed, DataFileTest, testing::ValuesIn(AllDataFiles()));

TEST(DataFiles, GermanTextsCarryCodePage437Umlauts) {
  const std::string messages = ReadDataFile(LanguageFile("deutsch", ".msg"));
  for (const char* umlaut : {"\x84", "\x94", "\x81"})  // ä ö ü
    EXPECT_NE(messages.find(umlaut), std::string::npos) << int(umlaut[0] & 0xFF);
}

// What the setup writer produces for the defaults, with both languages in the list.
TEST(DataFiles, DefaultSetupFileIsTheWritersDefaultsWithBothLanguages) {
  const std::vector<std::string> expected = {
      "Version 3.4 (13.01.2001)",
      "Schnittstelle COM  1 - 4",
      "1",
      "Interrupt der Schnittstelle",
      "4",
      "Baudrate 300 / 600 / 1200 / 2400 / 4800 / 9600",
      "4800",
      "Drucker-Schnittstelle",
      "1",
      "Farbe: Monitor-Schrift 0 - 15",
      "1",
      "Farbe: Monitor-Hintergrund 0 - 7",
      "3",
      "Farbe: Men\x81zeile-Schrift 0 - 15",
      "0",
      "Farbe: Men\x81zeile-Hintergrund 0 - 7",
      "7",
      "Beep bei ESC  0:aus  1:ein",
      "1",
      "Adressen\x84nderung der seriellen Verbindung (CASIN,CASOUT)  0:nein  1:ja",
      "1",
      "aktuelle Sprache (max 8 Zeichen)",
      "deutsch",
      "Sprachauswahl (max 8 Zeichen, max 10 Sprachen)",
      "deutsch",
      "english",
  };
  EXPECT_EQ(SplitLines(ReadDataFile("vek.cfg")), expected);
}

// The English default, chosen by a locale other than German, differs only in the current
// language.
TEST(DataFiles, EnglishDefaultSetupFileNamesEnglish) {
  std::vector<std::string> expected = SplitLines(ReadDataFile("vek.cfg"));
  ASSERT_GT(expected.size(), 22u);
  expected[22] = "english";
  EXPECT_EQ(SplitLines(ReadDataFile("defaults/english/vek.cfg")), expected);
}

TEST(DataFiles, EveryListedLanguageHasItsThreeFiles) {
  const std::vector<std::string> lines = SplitLines(ReadDataFile("vek.cfg"));
  ASSERT_GT(lines.size(), 24u);
  for (size_t i = 24; i < lines.size(); ++i)
    for (const char* extension : {".msg", ".hlp", ".khl"})
      EXPECT_TRUE(DataFileExists(LanguageFile(lines[i], extension))) << lines[i] << extension;
}

}  // namespace
}  // namespace lang_test
