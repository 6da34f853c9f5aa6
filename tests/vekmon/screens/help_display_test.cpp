/*
 * Runs the help index, the keyword list and the keyword search on an emulated PC and compares the
 * text and colours of the screen at fixed rows and columns. Apart from the test for missing files,
 * a test first writes a small help or keyword file, then hands a display function and a key script
 * to Run. Run returns one shot per key, taken just before that key arrives, and one more after the
 * display has returned. What key i did is therefore seen in shots[i + 1]. The display must still
 * be waiting when its last key arrives, so the scripts end with the ESC that closes it.
 */
#include "vekmon/screens/help_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pc/bios/key_words.h"
#include "vekmon/monitor_fixture.h"
#include "vekmon/screens/key_script.h"
#include "vekmon/screens/monitor_screen.h"

namespace vekmon {
namespace {

constexpr int kWhite = 15;
constexpr char kKeyPrompt[] = "<Taste>";

class HelpDisplayTest : public MonitorFixture, public ::testing::Test {
 protected:
  // The paths put into the start settings name the same files that Help and Keywords write below:
  // "deutsch/deutsch.hlp" on the host is C:\deutsch\deutsch.hlp for the monitor. The message texts
  // must stay as they are, because the tests look for them literally and by length.
  HelpDisplayTest() {
    UseMessages(
        "10101 <Taste>\r\n"
        "10104 Stichwort\r\n"
        "10105 Nicht gefunden\r\n"
        "10106 Hilfe-Index\r\n"
        "10107 ESC Ende\r\n"
        "10400 Stichworte\r\n"
        "10401 Liste aller Stichworte\r\n");
    std::snprintf(m.start.helpPath, kPathSize, "C:\\deutsch\\deutsch.hlp");
    std::snprintf(m.start.keywordPath, kPathSize, "C:\\deutsch\\deutsch.khl");
    SetMonitorWindow(m);
    con.ClearWindow();
  }
  void Help(const std::string& text) { WriteHostFile("deutsch/deutsch.hlp", text); }
  void Keywords(const std::string& text) { WriteHostFile("deutsch/deutsch.khl", text); }
  std::vector<Shot> Run(void (*display)(Monitor&), const std::vector<uint16_t>& keys) {
    return RunWithKeys(
        *this, [&] { display(m); }, keys);
  }
};

// Numbers the lines from 01 so that a test can tell which line landed on which row. The buffer
// holds 16 bytes, and blank, two digits, CR, LF and the terminator take 6 of them, which leaves 10
// characters for the stem.
std::string Lines(const std::string& stem, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "%s %02d\r\n", stem.c_str(), i);
    text += line;
  }
  return text;
}

TEST_F(HelpDisplayTest, TheIndexListsEveryHeadingButOnlyFifteenLettersCanBeChosen) {
  std::string file = "vor der ersten Ueberschrift\r\n";
  // Twenty headings, A to T, are five more than can be chosen. They fill the index from row 4 to
  // row 23.
  for (char letter = 'A'; letter < 'A' + 20; ++letter)
    file += std::string("$") + letter + " Thema " + letter + "\r\nText " + letter + "\r\n";
  Help(file + "#\r\n");
  // 'p' is the 16th letter, 'o' the 15th; the key after the topic returns to the index.
  const auto shots =
      Run(ShowHelpPages, Typed("po") + std::vector<uint16_t>{pc::keys::kSpace, pc::keys::kEsc});
  // With the keys p, o, Space, ESC the shots are: 0 the index, 1 after p, 2 after o (the topic), 3
  // after Space (the index again).
  const Shot& index = shots[0];
  EXPECT_EQ(index.At(5, 2, 11), "Hilfe-Index");
  for (int i = 0; i < 20; ++i) {
    const std::string letter(1, static_cast<char>('A' + i));
    EXPECT_EQ(index.At(5, 4 + i, 9), letter + " Thema " + letter) << "row " << 4 + i;
    // Column 5 holds the letter to press, in white; the title starts at column 7 in the normal
    // text colour.
    EXPECT_EQ(index.Attr(5, 4 + i) & 0x0F, kWhite);
    EXPECT_EQ(index.Attr(7, 4 + i) & 0x0F, m.setup.MonitorTextColour);
  }
  EXPECT_EQ(index.At(5, 25, 3), "=> ");
  EXPECT_EQ(shots[1].text, index.text) << "the 16th letter does nothing";
  const Shot& topic = shots[2];
  EXPECT_EQ(topic.At(5, 2, 9), "O Thema O");
  EXPECT_EQ(topic.At(5, 4, 6), "Text O");
  // The single text line is on row 4, so row 5 is the next free one and the prompt stands on row
  // 7.
  EXPECT_EQ(topic.At(5, 7, 7), kKeyPrompt) << "two rows below the next free row";
  EXPECT_EQ(shots[3].text, index.text) << "a key at the end of the topic returns to the index";
}

TEST_F(HelpDisplayTest, ALongTopicPausesAfterRowTwentyOneAndGoesOnAtRowTwo) {
  // The first topic's 30 lines do not fit on one page: 18 of them go on rows 4 to 21 and the other
  // 12 on the next page. The second heading with the same letter marks the topic's end and must
  // not be shown as its text.
  Help("$AErstes A\r\n" + Lines("Zeile", 30) + "$AZweites A\r\nmehr\r\n#\r\n");
  const auto shots = Run(
      ShowHelpPages, {pc::keys::ForChar('a'), pc::keys::kSpace, pc::keys::kSpace, pc::keys::kEsc});
  const Shot& full = shots[1];
  EXPECT_EQ(full.At(5, 4, 8), "Zeile 01");
  EXPECT_EQ(full.At(5, 21, 8), "Zeile 18");
  EXPECT_EQ(full.At(1, 22, 80), std::string(80, ' '));
  EXPECT_EQ(full.At(5, 24, 7), kKeyPrompt);
  const Shot& next = shots[2];
  EXPECT_EQ(next.At(5, 2, 8), "Zeile 19") << "no heading on the second page";
  EXPECT_EQ(next.At(5, 13, 8), "Zeile 30");
  EXPECT_EQ(next.At(5, 16, 7), kKeyPrompt) << "the next heading ends the topic";
  // The prompt of the full page stood on this row, so blanks here show that the page was cleared
  // before reading went on.
  EXPECT_EQ(next.At(1, 24, 80), std::string(80, ' '));
  EXPECT_EQ(shots[3].At(5, 2, 11), "Hilfe-Index");
}

TEST_F(HelpDisplayTest, EscAtAFullPageGoesOnToAFurtherTopicWithTheSameLetter) {
  // ESC at the full page drops the remaining 12 lines but does not leave the help: reading goes on
  // past the B topic to the next heading with the letter A. The script therefore needs one key for
  // the end of that topic and another ESC for the index.
  Help("$AErstes A\r\n" + Lines("Zeile", 30) + "$BAnderes\r\nb\r\n$AZweites A\r\nmehr\r\n#\r\n");
  const auto shots = Run(
      ShowHelpPages, {pc::keys::ForChar('a'), pc::keys::kEsc, pc::keys::kSpace, pc::keys::kEsc});
  const Shot& further = shots[2];
  EXPECT_EQ(further.At(5, 2, 10), "AZweites A");
  EXPECT_EQ(further.Attr(5, 2) & 0x0F, kWhite);
  EXPECT_EQ(further.At(5, 4, 4), "mehr");
  EXPECT_EQ(further.At(5, 7, 7), kKeyPrompt);
  EXPECT_FALSE(further.Has("Zeile")) << "the screen was cleared for the further topic";
}

TEST_F(HelpDisplayTest, AnExtendedKeyAtTheTopicEndPrintsTheMarkerAndReadsOn) {
  // A line starting with # ends the topic, here "#Ende" after one line of text. The Down key at
  // the prompt does not return to the index: the marker line itself is printed on row 5, the
  // following text on row 6, and the next # line brings up the prompt again, on row 7 + 2 = 9.
  Help("$AEins\r\neins\r\n#Ende\r\nnach dem Ende\r\n#\r\n");
  const auto shots = Run(
      ShowHelpPages, {pc::keys::ForChar('A'), pc::keys::kDown, pc::keys::kSpace, pc::keys::kEsc});
  EXPECT_EQ(shots[1].At(5, 7, 7), kKeyPrompt);
  const Shot& readOn = shots[2];
  EXPECT_EQ(readOn.At(5, 5, 5), "#Ende");
  EXPECT_EQ(readOn.At(5, 6, 13), "nach dem Ende");
  EXPECT_EQ(readOn.At(5, 9, 7), kKeyPrompt);
  EXPECT_EQ(shots[3].At(5, 2, 11), "Hilfe-Index");
}

TEST_F(HelpDisplayTest, AFullPageOfKeywordsPromptsAndTheNextKeywordFollowsOnANewPage) {
  std::string file;
  // A page takes 15 rows of 8 keywords, 120 in all, so the 121st is the smallest count that needs
  // a second page.
  for (int i = 0; i < 121; ++i) {
    char heading[32];
    std::snprintf(heading, sizeof heading, "$K%03d zum Thema\r\ntext\r\n\r\n", i);
    file += heading;
  }
  Keywords("# Stichworte\r\n" + file + "#\r\n");
  const auto shots = Run(ShowKeywordList, {pc::keys::kSpace, pc::keys::kEsc});
  const Shot& page = shots[0];
  EXPECT_EQ(page.At(2, 2, 10), "Stichworte");
  EXPECT_EQ(page.Attr(2, 2) & 0x0F, kWhite);
  EXPECT_EQ(page.At(2, 4, 22), "Liste aller Stichworte");
  EXPECT_EQ(page.At(2, 25, 8), "ESC Ende");
  for (int i = 0; i < 120; ++i) {
    char keyword[8];
    std::snprintf(keyword, sizeof keyword, "K%03d", i);
    // Keywords stand in columns 10 cells apart, filled row by row from row 6. K013, for example,
    // is at column 2 + 10 * 5 = 52 on row 6 + 1 = 7, and K119 ends the page at column 72 on row
    // 20. The blank compared after the word shows that the rest of the heading, "zum Thema", is
    // left out.
    EXPECT_EQ(page.At(2 + 10 * (i % 8), 6 + i / 8, 5), std::string(keyword) + " ") << i;
  }
  EXPECT_EQ(page.At(2, 22, 7), kKeyPrompt) << "row 17 of the list area";
  const Shot& second = shots[1];
  EXPECT_EQ(second.At(1, 6, 12), " K120       ");
  for (int row = 7; row <= 23; ++row)
    EXPECT_EQ(second.At(1, row, 80), std::string(80, ' ')) << row;
  EXPECT_EQ(second.At(2, 4, 22), "Liste aller Stichworte") << "only the list area is cleared";
}

TEST_F(HelpDisplayTest, EscAtTheLastPagePromptEndsTheKeywordListAtOnce) {
  std::string file;
  // 125 keywords fill the first page and leave five over. ESC at the prompt must close the list
  // without showing those, so a single key is enough for the whole run.
  for (int i = 0; i < 125; ++i)
    file += "$K" + std::to_string(i) + "\r\n";
  Keywords(file);
  const Shot before = TakeShot(tm);
  const auto shots = Run(ShowKeywordList, {pc::keys::kEsc});
  EXPECT_EQ(shots[0].At(2, 22, 7), kKeyPrompt);
  EXPECT_EQ(shots.back().text, before.text);
}

struct SearchCase {
  const char* typed;
  const char* keyword;  // shown in white, or nullptr when not found
  const char* firstLine;
};

class KeywordSearchTest : public HelpDisplayTest,
                          public ::testing::WithParamInterface<SearchCase> {};

TEST_P(KeywordSearchTest, FindsTheWordInUpperCaseAtTheEndOfAHeading) {
  // The headings differ in where the word stands. "$SUB zieht ab SUB" ends with its word and is
  // found, while "$ADD Addiert" ends with another one, so "add" finds nothing. "addiert" fails
  // too, because it is searched as ADDIERT and the heading has small letters. An empty input
  // matches the first heading, MOV.
  Keywords(
      "# Befehle\r\n"
      "$MOV\r\nKopiert\r\n\r\nZiel, Quelle\r\n#\r\n"
      "$ADD Addiert\r\nAddiert zwei Werte\r\n"
      "$SUB zieht ab SUB\r\nZieht ab\r\n#\r\n");
  const SearchCase& c = GetParam();
  const auto shots = Run(SearchKeywordHelp,
                         Typed(c.typed) + std::vector<uint16_t>{pc::keys::kEnter, pc::keys::kEsc});
  // The typed letters take one shot each and Enter one more, so this is the screen after Enter and
  // before ESC: shots[4] for "mov", shots[1] for the empty input.
  const Shot& shown = shots[1 + std::string(c.typed).size()];
  EXPECT_EQ(shown.At(2, 2, 9), "Stichwort");
  EXPECT_EQ(shown.At(2, 25, 8), "ESC Ende");
  if (!c.keyword) {
    EXPECT_TRUE(shown.Has(" Nicht gefunden"));
    return;
  }
  const int row = shown.RowWith(1, std::string(" ") + c.keyword + " ");
  // RowWith gives 0 when no row matches, and row 0 would index before the first line of the shot,
  // so the test has to stop here.
  ASSERT_GT(row, 0) << c.typed << "\n" << shown.Dump();
  EXPECT_EQ(shown.Attr(2, row) & 0x0F, kWhite);
  EXPECT_EQ(shown.Attr(2, row + 1) & 0x0F, m.setup.MonitorTextColour);
  EXPECT_EQ(shown.At(1, row + 1, std::string(c.firstLine).size() + 1),
            std::string(" ") + c.firstLine);
  EXPECT_FALSE(shown.Has("Nicht gefunden"));
}

INSTANTIATE_TEST_SUITE_P(Words, KeywordSearchTest,
                         ::testing::Values(SearchCase{"mov", "MOV", "Kopiert"},
                                           SearchCase{"", "MOV", "Kopiert"},
                                           SearchCase{"sub", "SUB", "Zieht ab"},
                                           SearchCase{"add", nullptr, nullptr},
                                           SearchCase{"addiert", nullptr, nullptr},
                                           SearchCase{"xyz", nullptr, nullptr}));

TEST_F(HelpDisplayTest, AKeywordEntryLongerThanNineteenLinesPauses) {
  Keywords("$LANG\r\n" + Lines("Zeile", 30) + "#\r\n$NEXT\r\nnichts\r\n");
  // The same entry is read twice, once going on with Space at the prompt and once stopping with
  // ESC. Either way the search stays open and asks for the next word, which is why a final ESC
  // follows.
  for (bool stop : {false, true}) {
    const auto shots =
        Run(SearchKeywordHelp,
            Typed("lang") + std::vector<uint16_t>{pc::keys::kEnter,
                                                  stop ? pc::keys::kEsc : pc::keys::kSpace,
                                                  pc::keys::kEsc});
    // Four letters and Enter are keys 0 to 4, so shot 5 shows the paused entry and shot 6 what the
    // key at the prompt did.
    const Shot& paused = shots[5];
    const int prompt = paused.RowWith(20, kKeyPrompt);
    ASSERT_GT(prompt, 0);
    EXPECT_EQ(paused.At(1, prompt - 1, 9), " Zeile 18") << "the heading and 18 lines";
    EXPECT_FALSE(paused.Has("Zeile 19"));
    EXPECT_EQ(paused.RowWith(1, " Zeile 01"), paused.RowWith(1, " LANG") + 1) << paused.Dump();
    const Shot& after = shots[6];
    EXPECT_EQ(after.Has("Zeile 30"), !stop);
    EXPECT_FALSE(after.Has("nichts")) << "the entry ends at the next heading";
    const int last = after.RowWith(1, stop ? " Zeile 18" : " Zeile 30");
    EXPECT_EQ(after.At(1, last + 2, 12), " Stichwort: ") << "the next word is asked for";
  }
}

// Every display puts back the screen, its colours and the cursor it found.
TEST_F(HelpDisplayTest, EscRestoresTheScreenAndTheCursor) {
  Help("$AEins\r\neins\r\n#\r\n");
  Keywords("$MOV\r\nKopiert\r\n#\r\n");
  const struct {
    void (*display)(Monitor&);
    std::vector<uint16_t> keys;
  } cases[] = {
      {ShowHelpPages, {pc::keys::ForChar('a'), pc::keys::kSpace, pc::keys::kEsc}},
      {ShowKeywordList, {pc::keys::kEsc}},
      {SearchKeywordHelp, Typed("mov") + std::vector<uint16_t>{pc::keys::kEnter, pc::keys::kEsc}},
  };
  // Each pass starts from a screen with text in two colours and the cursor behind "gelb", at
  // column 21 of row 9, so a display that restored only the text, or put the cursor in a corner,
  // would fail.
  for (const auto& c : cases) {
    SetMonitorWindow(m);
    con.ClearWindow();
    con.Print("Zeile vom Board\r\nKMD >");
    con.SetTextColour(14);
    con.GoTo(17, 9);
    con.Print("gelb");
    const Shot before = TakeShot(tm);
    const int column = con.WhereColumn(), row = con.WhereRow();
    const auto shots = Run(c.display, c.keys);
    EXPECT_NE(shots[0].text, before.text) << "the display was shown";
    EXPECT_EQ(shots.back().text, before.text);
    EXPECT_EQ(shots.back().attr, before.attr);
    EXPECT_EQ(con.WhereColumn(), column);
    EXPECT_EQ(con.WhereRow(), row);
    EXPECT_EQ(con.window().bottom, 24);
    // The colour for further output is the monitor's own from the setup, background in the high
    // four bits and text in the low four, not the 14 chosen before the display ran.
    EXPECT_EQ(con.attribute(), (m.setup.MonitorBackColour << 4) | m.setup.MonitorTextColour);
  }
}

TEST_F(HelpDisplayTest, AMissingFileShowsNothing) {
  // Neither file is written in this test, so the paths from the constructor lead nowhere. No key
  // is typed either: the display has to return by itself and leave the screen as it was.
  for (void (*display)(Monitor&) : {ShowHelpPages, ShowKeywordList, SearchKeywordHelp}) {
    con.Print("bleibt");
    const Shot before = TakeShot(tm);
    tm.RunProgram([&] { display(m); }, pc::kSecond);
    EXPECT_EQ(TakeShot(tm).text, before.text);
  }
}

}  // namespace
}  // namespace vekmon
