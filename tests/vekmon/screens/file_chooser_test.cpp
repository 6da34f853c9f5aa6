/*
 * Plays scripted keys into FileChooser on a virtual-clock machine whose drive C: is a temporary
 * host directory, then checks the screens, the DOS current directory and the state left behind.
 * The fixture supplies the message texts that the screens are matched against. Tests pick screens
 * by key position, so adding or removing a key shifts the indexes after it. The last fixture makes
 * the drive's file system deny access to named directories.
 */
#include "vekmon/screens/file_chooser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pc/bios/key_words.h"
#include "vekmon/monitor_fixture.h"
#include "vekmon/screens/key_script.h"
#include "vekmon/screens/monitor_screen.h"

namespace vekmon {
namespace {

using pc::keys::kBackspace;
using pc::keys::kEnter;
using pc::keys::kEsc;

constexpr char kKeyPrompt[] = "<Taste>";

// Gives bare key words a vector type, because a braced list cannot be an operand of the + that
// joins them to Typed() text.
std::vector<uint16_t> Keys(std::initializer_list<uint16_t> keys) {
  return std::vector<uint16_t>(keys);
}

class FileChooserTest : public MonitorFixture, public ::testing::Test {
 protected:
  FileChooserTest() {
    // Numbers 3, 5 and 15 match the DOS error codes for path not found, access denied and invalid
    // drive; the message box checks look for these texts.
    UseMessages(
        "3 Verzeichnis nicht gefunden\r\n"
        "5 Zugriff verweigert\r\n"
        "15 Laufwerk ungueltig\r\n"
        "10101 <Taste>\r\n"
        "10107 ESC Ende\r\n"
        "10300 Dateiauswahl\r\n"
        "10301 Verzeichnis:\r\n"
        "10302 Muster:\r\n"
        "10303 c Verzeichnis\r\n"
        "10304 d Liste\r\n"
        "10305 f Muster\r\n"
        "10310 Pfad\r\n");
    SetMonitorWindow(m);
    con.ClearWindow();
  }
  // Shot i is the screen just before key i is read and the last shot follows the chooser's return,
  // so n keys give n + 1 shots.
  std::vector<Shot> Choose(const std::vector<uint16_t>& keys) {
    return RunWithKeys(
        *this, [&] { FileChooser(m); }, keys);
  }
  // The current drive and directory as DOS reports them.
  std::string DosPath() {
    // Function 19h numbers the drives from 0 for A, so 2 becomes C. Function 47h leaves out the
    // drive and the leading backslash, which are put back here: WORK\SUB becomes C:\WORK\SUB, and
    // the root gives C:\.
    pc::Regs r;
    r.set_ah(0x19);
    tm->Int86(0x21, r);
    const char drive = static_cast<char>('A' + r.al());
    char directory[68] = "";
    r = pc::Regs{};
    r.set_ah(0x47);
    r.data = directory;
    tm->Int86(0x21, r);
    return std::string(1, drive) + ":\\" + directory;
  }
  void MakeDirectory(const std::string& name) {
    std::filesystem::create_directories(HostPath(name));
  }
};

// The names a listing page shows: four columns 18 apart in rows 1-15 of the list area.
std::set<std::string> ListedNames(const Shot& shot) {
  std::set<std::string> names;
  for (int row = 6; row <= 20; ++row) {
    for (int column : {2, 20, 38, 56}) {
      // Twelve characters hold a full 8.3 name: 8 + 1 + 3.
      std::string name = shot.At(column, row, 12);
      // For a blank cell find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
      // string is erased and the cell is skipped.
      name.erase(name.find_last_not_of(' ') + 1);
      if (!name.empty()) names.insert(name);
    }
  }
  return names;
}

TEST_F(FileChooserTest, ShowsTheCurrentPathAndItsCommands) {
  const auto shots = Choose({kEsc});
  EXPECT_EQ(shots[0].At(2, 2, 12), "Dateiauswahl");
  EXPECT_EQ(shots[0].At(2, 4, 10), "Pfad: C:\\ ");
  EXPECT_EQ(shots[0].At(2, 24, 36), "c Verzeichnis,  d Liste,  f Muster  ");
  EXPECT_EQ(shots[0].At(2, 25, 8), "ESC Ende");
}

// The last three fields can differ: a successful change keeps the typed spelling on the screen
// while DOS reports upper case, and an invalid drive leaves the typed text to edit although the
// path shown stays C:\.
struct DirectoryCase {
  const char* typed;
  const char* box;       // the message box text, or nullptr
  const char* shown;     // the path in row 4 afterwards
  const char* buffered;  // what the next 'c' offers for editing
  const char* current;   // the DOS drive and directory afterwards
};

TEST_F(FileChooserTest, ChangingTheDirectory) {
  MakeDirectory("WORK/SUB");
  // F4's directory change follows a link inside the drive, and refuses one that leads out.
  std::filesystem::create_directory_symlink("WORK", HostPath("INLINK"));
  // The target is the host's root, outside the temporary directory; INLINK's relative target
  // resolves beside the link and stays inside.
  std::filesystem::create_directory_symlink("/", HostPath("OUTLINK"));
  const DirectoryCase cases[] = {
      {"C:\\WORK", nullptr, "C:\\WORK", "C:\\WORK", "C:\\WORK"},
      {"c:\\work\\sub", nullptr, "c:\\work\\sub", "c:\\work\\sub", "C:\\WORK\\SUB"},
      {"C:\\NOPE", "Verzeichnis nicht gefunden", "C:\\", "C:\\", "C:\\"},
      {"E:\\", "Verzeichnis nicht gefunden", "C:\\", "C:\\", "C:\\"},
      // Without a drive letter the first letter is taken as the drive: W does not exist.
      {"WORK", "Laufwerk ungueltig", "C:\\", "WORK", "C:\\"},
      {"1:\\", "Laufwerk ungueltig", "C:\\", "1:\\", "C:\\"},
      {"C:\\INLINK\\SUB", nullptr, "C:\\INLINK\\SUB", "C:\\INLINK\\SUB", "C:\\INLINK\\SUB"},
      {"C:\\OUTLINK", "Zugriff verweigert", "C:\\", "C:\\", "C:\\"},
  };
  for (const DirectoryCase& c : cases) {
    // The DOS directory outlasts a chooser run, so each case goes back to the root first. The path
    // offered is then C:\, which exactly three backspaces rub out.
    pc::Regs r;
    r.set_ah(0x3B);
    r.data = const_cast<char*>("C:\\");
    tm->Int86(0x21, r);
    std::vector<uint16_t> keys =
        Typed("c") + Keys({kBackspace, kBackspace, kBackspace}) + Typed(c.typed) + Keys({kEnter});
    // An error box takes one ESC of its own; without it the following 'c' would not reach the
    // chooser.
    if (c.box) keys.push_back(kEsc);
    keys = keys + Typed("c") + Keys({kEsc, kEsc});
    const auto shots = Choose(keys);
    const size_t next = shots.size() - 4;  // just before the second 'c'
    if (c.box) {
      const Shot& box = shots[next - 1];
      EXPECT_NE(box.At(5, 11, 70).find(c.box), std::string::npos) << c.typed << box.Dump();
    }
    EXPECT_EQ(shots[next].At(1, 6, 80), std::string(80, ' ')) << c.typed;
    // The 7 counts "Pfad: " and one blank after the path, which shows that no rest of a longer
    // path remains.
    EXPECT_EQ(shots[next].At(2, 4, 7 + std::strlen(c.shown)), std::string("Pfad: ") + c.shown + " ")
        << c.typed;
    const std::string offered = std::string("Verzeichnis: ") + c.buffered + " ";
    EXPECT_EQ(shots[next + 1].At(2, 6, offered.size()), offered) << c.typed;
    EXPECT_EQ(DosPath(), c.current) << c.typed;
  }
}

TEST_F(FileChooserTest, TheListingShowsPlainFilesFourToARowAndPagesAfterFifteenRows) {
  std::set<std::string> files;
  for (int i = 0; i < 70; ++i) {
    const std::string name = "F" + std::to_string(100 + i) + ".TXT";
    WriteHostFile(name, "x");
    files.insert(name);
  }
  WriteHostFile(".versteckt", "x");
  MakeDirectory("SUBDIR");
  const auto shots = Choose(Typed("d") + Keys({kEnter, kEnter, kEsc}));
  const Shot& first = shots[1];
  const Shot& second = shots[2];
  const std::set<std::string> page1 = ListedNames(first), page2 = ListedNames(second);
  // A set drops repeats, so 60 also means that no name appears twice on the page.
  EXPECT_EQ(page1.size(), 60u);
  // Ten names remain for page two, so its third row, screen row 8, fills only columns 2 and 20 and
  // is blank from column 38.
  EXPECT_EQ(second.At(1, 8, 80).substr(37), std::string(43, ' ')) << "70 = 15 x 4 + 4 + 4 + 2";
  std::set<std::string> all = page1;
  all.insert(page2.begin(), page2.end());
  EXPECT_EQ(all, files) << "no directory, no hidden file";
  for (const Shot* page : {&first, &second}) {
    EXPECT_EQ(page->At(2, 22, 7), kKeyPrompt);
    EXPECT_EQ(page->At(2, 2, 12), "Dateiauswahl");
  }
  EXPECT_EQ(shots[3].At(1, 6, 80), std::string(80, ' ')) << "the list area is cleared";
  EXPECT_EQ(shots[3].At(1, 22, 80), std::string(80, ' '));
}

TEST_F(FileChooserTest, ThePatternSelectsTheListedFilesUntilTheChooserCloses) {
  for (const char* name : {"A.HEX", "B.HEX", "C.TXT"})
    WriteHostFile(name, "x");
  // The three backspaces remove the default *.* before the new pattern is typed.
  const auto shots = Choose(Typed("f") + Keys({kBackspace, kBackspace, kBackspace}) +
                            Typed("*.HEX") + Keys({kEnter}) + Typed("d") + Keys({kEnter, kEsc}));
  EXPECT_EQ(shots[1].At(2, 6, 12), "Muster: *.* ");
  EXPECT_EQ(ListedNames(shots[shots.size() - 3]), (std::set<std::string>{"A.HEX", "B.HEX"}));
  // A second call starts with the default pattern again, so C.TXT is back.
  const auto reopened = Choose(Typed("d") + Keys({kEnter, kEsc}));
  EXPECT_EQ(ListedNames(reopened[1]), (std::set<std::string>{"A.HEX", "B.HEX", "C.TXT"}));
}

TEST_F(FileChooserTest, UpperCaseLettersDoNothingAndEscRestoresTheScreen) {
  WriteHostFile("A.HEX", "x");
  con.Print("Zeile vom Board\r\nKMD >");
  const Shot before = TakeShot(tm);
  const int column = con.WhereColumn(), row = con.WhereRow();
  const auto shots = Choose(Typed("CDF") + Keys({kEsc}));
  // Shots 1 to 3 follow C, D and F; each must equal the screen before any key.
  for (size_t i = 1; i < 4; ++i)
    EXPECT_EQ(shots[i].text, shots[0].text) << i;
  EXPECT_EQ(shots.back().text, before.text);
  EXPECT_EQ(shots.back().attr, before.attr);
  EXPECT_EQ(con.WhereColumn(), column);
  EXPECT_EQ(con.WhereRow(), row);
  // The monitor's window and colours must be in force again, since later board output is printed
  // with them.
  EXPECT_EQ(con.window().bottom, 24);
  EXPECT_EQ(con.attribute(), (m.setup.MonitorBackColour << 4) | m.setup.MonitorTextColour);
}

// A directory the user may not enter is refused with its own box and the path stays; one the
// user may not read lists with that box instead of as an empty directory.
class FileChooserPermissionTest : public FileChooserTest {
 protected:
  FileChooserPermissionTest() {
    // The denial comes from the drives' file layer, not from host permission bits, so the outcome
    // does not depend on which user runs the tests.
    io.unreadable = {"LOCKED"};
    io.unsearchable = {"NOSEARCH"};
    WriteHostFile("LOCKED/A.HEX", "a");
    WriteHostFile("NOSEARCH/B.HEX", "b");
  }
};

TEST_F(FileChooserPermissionTest, ADirectoryWithoutSearchPermissionIsRefused) {
  const auto shots = Choose(Typed("c") + Keys({kBackspace, kBackspace, kBackspace}) +
                            Typed("C:\\NOSEARCH") + Keys({kEnter, kEsc, kEsc}));
  // Third from the end is the screen before the ESC that closes the box; the next shot precedes
  // the ESC that leaves the chooser.
  const Shot& box = shots[shots.size() - 3];
  EXPECT_NE(box.At(5, 11, 70).find("Zugriff verweigert"), std::string::npos) << box.Dump();
  EXPECT_EQ(shots[shots.size() - 2].At(2, 4, 10), "Pfad: C:\\ ");
  EXPECT_EQ(DosPath(), "C:\\");
}

TEST_F(FileChooserPermissionTest, AnUnreadableDirectoryIsNotListedAsEmpty) {
  // Entering LOCKED succeeds, so no ESC follows Enter; the box appears only after 'd' tries to
  // list it.
  const auto shots = Choose(Typed("c") + Keys({kBackspace, kBackspace, kBackspace}) +
                            Typed("C:\\LOCKED") + Keys({kEnter}) + Typed("d") + Keys({kEsc, kEsc}));
  EXPECT_EQ(DosPath(), "C:\\LOCKED");
  const Shot& box = shots[shots.size() - 3];
  EXPECT_NE(box.At(5, 11, 70).find("Zugriff verweigert"), std::string::npos) << box.Dump();
}

}  // namespace
}  // namespace vekmon
