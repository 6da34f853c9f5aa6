/*
 * Drives the settings editor with key scripts and checks what it shows, what it saves and what it
 * leaves alone. The editor works on its own copy of the settings: stepping a value changes only
 * the display, Enter accepts it, and saving writes a file and changes SetupFileName but not
 * m.setup. The tests read the file back with ReadSetupFile, and the last one goes through a full
 * restart to see it take effect. Settings are addressed by an index from 0 to 10, which is shared
 * by the tables of rows, labels, fields and values.
 */
#include "vekmon/screens/settings_editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/bios/key_words.h"
#include "pc/machine/com_port.h"
#include "support/scripted_link.h"
#include "vekmon/files/setup_file.h"
#include "vekmon/monitor_fixture.h"
#include "vekmon/screens/key_script.h"
#include "vekmon/screens/monitor_screen.h"
#include "vekmon/terminal/startup.h"

namespace vekmon {
namespace {

using pc::keys::kBackspace;
using pc::keys::kDown;
using pc::keys::kEnter;
using pc::keys::kEsc;
using pc::keys::kShiftTab;
using pc::keys::kTab;
using pc::keys::kUp;

constexpr int kBrown = 6;
// Seven general settings stand on rows 3 to 9 and the four colours on rows 13 to 16. The entries
// here, in kLabels and in SettingField must keep the same order.
constexpr int kRows[] = {3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16};
constexpr const char* kLabels[] = {"Port",    "IRQ",     "Baud",  "Drucker", "Beep",      "Patch",
                                   "Sprache", "Schrift", "Grund", "Menue",   "Menuegrund"};

constexpr char kEditorMessages[] =
    "3 Verzeichnis nicht gefunden\r\n"
    "103 Datei nicht erstellt\r\n"
    "1007 Name zu lang\r\n"
    "1008 Falsches Zeichen\r\n"
    "10103 Dateiname:\r\n"
    "10200 Einstellungen\r\n"
    "10201 Farben\r\n"
    "10202 Speichern\r\n"
    "10203 Abbruch\r\n"
    "10204 Tab aendert\r\n"
    "10205 Enter uebernimmt\r\n"
    "10210 Port\r\n"
    "10211 IRQ\r\n"
    "10212 Baud\r\n"
    "10213 Drucker\r\n"
    "10214 Beep\r\n"
    "10215 Patch\r\n"
    "10216 Sprache\r\n"
    "10220 Schrift\r\n"
    "10221 Grund\r\n"
    "10222 Menue\r\n"
    "10223 Menuegrund\r\n";

// The setting the editor shows at `index`, in its order.
int16_t& SettingField(MonitorSetup& s, int index) {
  int16_t* fields[] = {
      &s.ComPort,           &s.ComIrq,         &s.BaudRate,      &s.PrinterPort,
      &s.BeepOnEsc,         &s.PatchCasInOut,  nullptr,          &s.MonitorTextColour,
      &s.MonitorBackColour, &s.MenuTextColour, &s.MenuBackColour};
  // Index 6, the language, is a string and has no int16_t field. Its entry is null, so callers
  // must leave that index out.
  return *fields[index];
}

std::vector<uint16_t> Repeat(uint16_t key, int count) {
  return std::vector<uint16_t>(count, key);
}

// "s", the proposed name "vek" rubbed out, `name` typed and Enter.
std::vector<uint16_t> SaveAs(const std::string& name) {
  // The three backspaces fit only while SetupFileName is "vek.cfg", since the editor proposes the
  // name without its extension.
  return Typed("s") + Repeat(kBackspace, 3) + Typed(name) + std::vector<uint16_t>{kEnter};
}

class SettingsEditorTest : public MonitorFixture, public ::testing::Test {
 protected:
  SettingsEditorTest() {
    UseMessages(kEditorMessages);
    // The name the editor proposes when saving comes from here.
    std::snprintf(m.start.SetupFileName, kSetupFileNameSize, "vek.cfg");
    SetMonitorWindow(m);
    con.ClearWindow();
  }
  std::vector<Shot> Edit(const std::vector<uint16_t>& keys) {
    return RunWithKeys(
        *this, [&] { SettingsEditor(m); }, keys);
  }
  // The setting's line: its label, ":" and the value, and whether it is the selected one.
  std::string Shown(const Shot& shot, int index) const {
    const std::string label = kLabels[index];
    return shot.At(2, kRows[index], label.size() + 12);
  }
  // Builds the text Shown should return: label, colon, value and blanks, cut to the label's length
  // plus 12. For "Port" and "2" that is "Port: 2" and nine blanks. The blanks matter, because they
  // reveal remains of a longer value shown before.
  static std::string Line(int index, const std::string& value) {
    return (std::string(kLabels[index]) + ": " + value + std::string(12, ' '))
        .substr(0, std::strlen(kLabels[index]) + 12);
  }
  static bool Selected(const Shot& shot, int index) {
    // The background is in bits 4 to 6 of the attribute; the mask 7 drops the top bit. Looking at
    // columns 2 and 71 makes sure the bar covers the line and not just the label.
    return ((shot.Attr(2, kRows[index]) >> 4) & 7) == kBrown &&
           ((shot.Attr(71, kRows[index]) >> 4) & 7) == kBrown;
  }
  void UseLanguages() {
    m.setup.LanguageCount = 3;
    std::snprintf(m.setup.LanguageList[0], kLanguageNameSize, "deutsch");
    std::snprintf(m.setup.LanguageList[1], kLanguageNameSize, "english");
    std::snprintf(m.setup.LanguageList[2], kLanguageNameSize, "francais");
    std::snprintf(m.setup.Language, kLanguageNameSize, "english");
  }
};

TEST_F(SettingsEditorTest, ShowsEverySettingAndSelectsTheFirst) {
  const auto shots = Edit({kEsc});
  const char* values[] = {"1", "4", "4800", "1", "1", "1", "deutsch", "1", "3", "0", "7"};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(Shown(shots[0], i), Line(i, values[i]));
    EXPECT_EQ(Selected(shots[0], i), i == 0) << i;
  }
  EXPECT_EQ(shots[0].At(2, 2, 13), "Einstellungen");
  EXPECT_EQ(shots[0].At(2, 12, 7), "0\x01, 1\x01,");
  EXPECT_EQ(shots[0].At(2, 22, 11), "S Speichern");
  EXPECT_EQ(shots[0].At(50, 22, 11), "ESC Abbruch");
}

// index is both the setting tested and the number of Down keys needed to reach it from the first
// line.
struct StepCase {
  int index;
  int16_t start;  // unused for the language, which starts at "english" of three
  std::vector<uint16_t> keys;
  const char* shown;
};

TEST_F(SettingsEditorTest, EveryRangeWrapsBothWays) {
  // Most cases start at an end of the range and step over it. Baud goes through 300, 1200, 2400,
  // 4800 and 9600, so two steps back from 4800 give 1200. For the language, Tab twice from
  // "english" passes "francais" and wraps to "deutsch". Background colours end at 7, text colours
  // at 15.
  const StepCase cases[] = {
      {0, 4, {kTab}, "1"},
      {0, 1, {kShiftTab}, "4"},
      {1, 15, {kTab}, "1"},
      {2, 9600, {kTab}, "300"},
      {2, 300, {kShiftTab}, "9600"},
      {2, 1200, {kTab}, "2400"},
      {2, 4800, {kShiftTab, kShiftTab}, "1200"},
      {3, 0, {kShiftTab}, "3"},
      {4, 1, {kTab}, "0"},
      {6, 0, {kTab, kTab}, "deutsch"},
      {6, 0, {kShiftTab, kShiftTab}, "francais"},
      {8, 7, {kTab}, "0"},
      {9, 0, {kShiftTab}, "15"},
  };
  for (const StepCase& c : cases) {
    m.setup = MonitorSetup{};
    UseLanguages();
    if (c.index != 6) SettingField(m.setup, c.index) = c.start;
    const MonitorSetup running = m.setup;
    const auto shots = Edit(Repeat(kDown, c.index) + c.keys + std::vector<uint16_t>{kEsc});
    // The shot just before the final ESC, the last with the editor still open. The very last shot
    // shows the restored screen.
    const Shot& shown = shots[shots.size() - 2];
    EXPECT_EQ(Shown(shown, c.index), Line(c.index, c.shown)) << c.index << " " << c.start;
    EXPECT_TRUE(Selected(shown, c.index));
    EXPECT_EQ(std::memcmp(&m.setup, &running, sizeof running), 0) << "ESC saves nothing";
  }
}

TEST_F(SettingsEditorTest, AChangeNotAcceptedWithEnterIsDroppedWhenLeavingTheLine) {
  const struct {
    uint16_t leave;
    const char* kept;
  } cases[] = {{kDown, "1"}, {kUp, "1"}, {kEnter, "2"}};
  // Shot 1 follows Tab, shot 2 the key that leaves the line. Enter also moves to the next line, so
  // after it the new value must be seen on a line that is no longer selected.
  for (const auto& c : cases) {
    const auto shots = Edit({kTab, c.leave, kEsc});
    EXPECT_EQ(Shown(shots[1], 0), Line(0, "2"));
    const Shot& after = shots[2];
    EXPECT_EQ(Shown(after, 0), Line(0, c.kept));
    EXPECT_FALSE(Selected(after, 0));
    EXPECT_TRUE(Selected(after, c.leave == kUp ? 10 : 1)) << "Up from the first wraps to the last";
  }
}

TEST_F(SettingsEditorTest, SavingWritesTheFileButLeavesTheRunningSettings) {
  const MonitorSetup running = m.setup;
  // ComPort accepted with Enter; ComIrq stepped and saved as shown, without Enter.
  const auto shots = Edit(std::vector<uint16_t>{kTab, kEnter, kTab} + SaveAs("TEST"));
  // Tab, Enter, Tab and s are keys 0 to 3, so shot 4 shows the prompt before the proposed name is
  // rubbed out.
  const Shot& asking = shots[4];
  EXPECT_EQ(asking.At(2, 24, 15), "Dateiname: vek ");
  EXPECT_EQ((asking.Attr(71, 24) >> 4) & 7, kBrown);
  EXPECT_FALSE(Selected(asking, 1)) << "the line is drawn plain while the name is asked for";
  EXPECT_EQ(Shown(asking, 1), Line(1, "5"));

  EXPECT_STREQ(m.start.SetupFileName, "TEST.cfg");
  // This has to be compared before ReadSetupFile, which loads the saved file into m.setup.
  EXPECT_EQ(std::memcmp(&m.setup, &running, sizeof running), 0) << "the running settings stay";
  ASSERT_TRUE(std::filesystem::exists(HostPath("TEST.cfg")));
  ReadSetupFile(m, "TEST.cfg");
  EXPECT_EQ(m.setup.ComPort, 2);
  EXPECT_EQ(m.setup.ComIrq, 5);
  EXPECT_EQ(m.setup.BaudRate, running.BaudRate);
  EXPECT_STREQ(m.setup.Language, "deutsch");
}

TEST_F(SettingsEditorTest, TheSavedLanguageIsTheListEntryChosen) {
  UseLanguages();
  // Six times Down reaches the language and one Tab steps from "english" to "francais". The saved
  // file must hold that name and not the one in the running settings.
  Edit(Repeat(kDown, 6) + std::vector<uint16_t>{kTab} + SaveAs("LANG"));
  ReadSetupFile(m, "LANG.cfg");
  EXPECT_STREQ(m.setup.Language, "francais");
  EXPECT_EQ(m.setup.LanguageCount, 3);
}

struct RefusedCase {
  std::vector<uint16_t> keys;
  const char* startDirectory;
  const char* box;  // the message box text, or nullptr when ESC left the name
};

TEST_F(SettingsEditorTest, ARefusedNameKeepsTheEditorOpenAndTheSetupFileName) {
  // None of these cases saves, so SetupFileName stays "vek.cfg" and the three backspaces in SaveAs
  // fit each time. "TEST" itself is a good name; there it is the start directory that does not
  // exist. The last case leaves the prompt with ESC and gets no box.
  const RefusedCase cases[] = {
      {SaveAs(""), "C:\\", "Verzeichnis nicht gefunden"},
      {SaveAs("ABCDEFGHI"), "C:\\", "Name zu lang"},
      {SaveAs("A+B"), "C:\\", "Falsches Zeichen"},
      {SaveAs("ABCDEFGH.XYZ"), "C:\\", "Falsches Zeichen"},  // no room for ".cfg"
      {SaveAs("TEST"), "C:\\NOWHERE", "Datei nicht erstellt"},
      {std::vector<uint16_t>{pc::keys::ForChar('S'), kEsc}, "C:\\", nullptr},
  };
  for (const RefusedCase& c : cases) {
    std::snprintf(m.start.StartDirectory, kPathSize, "%s", c.startDirectory);
    // The third setting selected and changed first: after the box the first one is selected.
    std::vector<uint16_t> keys = std::vector<uint16_t>{kDown, kDown, kTab} + c.keys;
    if (c.box) keys.push_back(kEsc);  // closes the box
    // The refused name leaves the editor open, so it takes one more ESC to end it.
    keys.push_back(kEsc);
    const auto shots = Edit(keys);
    const std::string what = c.box ? c.box : "ESC";
    if (c.box) {
      // With a box the last two keys are the ESC that closes it and the ESC that ends the editor.
      // The box is therefore in the third shot from the end and the editor after it in the second
      // from the end.
      const Shot& box = shots[shots.size() - 3];
      EXPECT_TRUE(box.At(5, 11, 70).find(c.box) != std::string::npos) << what << box.Dump();
    }
    const Shot& again = shots[shots.size() - 2];
    EXPECT_EQ(again.At(2, 24, 70), std::string(70, ' ')) << what;
    // Row 24 had the brown bar of the prompt; it must have the colour of the row above again, not
    // just be blank.
    EXPECT_EQ(again.Attr(2, 24), again.Attr(2, 23)) << what;
    EXPECT_TRUE(Selected(again, 0)) << what;
    EXPECT_STREQ(m.start.SetupFileName, "vek.cfg") << what;
    EXPECT_STREQ(m.start.StartDirectory, c.startDirectory) << what;
  }
  // A refused save must not leave a setup file behind, not even an empty one.
  for (const auto& entry : std::filesystem::directory_iterator(dir()))
    EXPECT_NE(entry.path().extension(), ".cfg") << entry.path();
}

// The setup file's writer reports on standard output, where the cursor stands; after the long
// prompt of the language files that is far right on row 24, and the text ran past the bar.
TEST_F(SettingsEditorTest, AFailedSaveLeavesNoTextBehindOnTheLastRows) {
  std::string messages = kEditorMessages;
  const std::string shortPrompt = "10103 Dateiname:";
  // Only the text is exchanged; the line end after it stays, so the next message still starts on
  // its own line.
  messages.replace(messages.find(shortPrompt), shortPrompt.size(),
                   "10103 Name der neuen Setup-Datei (ohne .cfg):");
  UseMessages(messages);
  std::snprintf(m.start.StartDirectory, kPathSize, "C:\\NOWHERE");
  const auto shots = Edit(SaveAs("ABCDEFGH") + std::vector<uint16_t>{kEsc, kEsc});
  const Shot& asking = shots[1];
  const Shot& again = shots[shots.size() - 2];
  EXPECT_EQ(again.At(1, 24, 80), std::string(80, ' ')) << again.Dump();
  // Row 25 is not expected to be blank. It is compared with its state while the name was asked
  // for, before anything was written.
  EXPECT_EQ(again.At(1, 25, 80), asking.At(1, 25, 80)) << again.Dump();
}

TEST_F(SettingsEditorTest, LeavingRestoresTheScreenAndTheCursor) {
  con.Print("Zeile vom Board\r\nKMD >");
  const Shot before = TakeShot(tm);
  const int column = con.WhereColumn(), row = con.WhereRow();
  // The editor can be left in two ways, with ESC after a change or by a successful save, and both
  // must put the screen back.
  for (const auto& keys : {std::vector<uint16_t>{kTab, kEsc}, SaveAs("TEST")}) {
    const auto shots = Edit(keys);
    EXPECT_EQ(shots.back().text, before.text);
    EXPECT_EQ(shots.back().attr, before.attr);
    EXPECT_EQ(con.WhereColumn(), column);
    EXPECT_EQ(con.WhereRow(), row);
    EXPECT_EQ(con.window().bottom, 24);
  }
}

// The saved file takes effect at the restart, which reads it: a start-up against a scripted
// line whose board answers ESC with BEL.
class SettingsRestartTest : public SettingsEditorTest {
 protected:
  // Members are initialised in the order of their declaration, so the scripted line is attached
  // before the UART is fetched.
  SettingsRestartTest()
      : link(tm.pc().Attach<pc::ScriptedLink>(1, tm.machine())), uart(tm.pc().uart(1)) {
    link.SetInputs({.cts = true, .dsr = true, .dcd = true});
    link.SetResponder([this](uint8_t b) {
      if (b == 27) link.Inject("\x07");
    });
    UseMessages(std::string(kEditorMessages) + "20001 COM%d  %d Baud  %s\r\n");
    WriteHostFile("deutsch/deutsch.hlp", "$AAllgemein\r\ntext\r\n#\r\n");
    WriteHostFile("deutsch/deutsch.khl", "$D\r\ntext\r\n#\r\n");
    MonitorSetup defaults;
    SetDefaultSetup(defaults);
    defaults.PatchCasInOut = 0;
    // The first start reads this file, so it has to exist under the name set in the base class.
    WriteSetupFile(m, defaults, "vek.cfg");
  }
  void Start() {
    StartResult result = StartResult::Ended;
    // The key is held back for 100 ms because the start screen has to be waiting for it.
    tm.TypeKeys({kEnter}, 100 * pc::kMillisecond);  // the key on the start screen
    tm.RunProgram([&] { result = StartMonitor(m); }, 10 * pc::kSecond);
    // ASSERT_EQ returns from the function it stands in and so needs one returning void. result
    // begins as Ended, so the check passes only if StartMonitor really returned EnterLoop.
    ASSERT_EQ(result, StartResult::EnterLoop);
  }

  pc::ScriptedLink& link;  // COM1's far end, kept by the PC
  pc::Uart16550& uart;
};

TEST_F(SettingsRestartTest, TheRestartReadsTheSavedFile) {
  Start();
  ASSERT_EQ(m.setup.BaudRate, 4800);
  // Two Down keys select the baud rate, and Tab takes it from 4800 to 9600. The save accepts the
  // value as shown, without Enter.
  Edit(std::vector<uint16_t>{kDown, kDown, kTab} + SaveAs("TEST"));
  EXPECT_EQ(m.setup.BaudRate, 4800) << "not before the restart";
  RestartMonitor(m);
  Start();
  EXPECT_STREQ(m.start.SetupFileName, "TEST.cfg");
  EXPECT_EQ(m.setup.BaudRate, 9600);
  bool greeted = false;
  // The greeting is message 20001 filled in with port and baud rate. It must start a row, and a
  // 9600 there shows that the new rate was used for the line and not merely read.
  for (const std::string& row : tm.Rows())
    greeted |= row.find("COM1  9600 Baud") == 0;
  EXPECT_TRUE(greeted);
  ShutdownMonitor(m);
}

}  // namespace
}  // namespace vekmon
