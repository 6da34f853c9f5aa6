/*
 * Runs a keyboard form in which one index picks a setting's row, range, label and, through Field,
 * its MonitorSetup member. Load copies the running values into SettingsEditorState, StepSetting
 * and Select change them there, and Save puts them into a copy of the setup that goes to the file.
 * The language differs: its value is a position in LanguageList. UndoValue holds the last accepted
 * value of the selected setting. Load must run before DrawScreen, which shows the values and sets
 * the first UndoValue.
 */
#include "vekmon/screens/settings_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "vekmon/core/format_output.h"
#include "vekmon/core/key_codes.h"
#include "vekmon/core/line_input.h"
#include "vekmon/core/message_numbers.h"
#include "vekmon/core/poll_key.h"
#include "vekmon/files/message_file.h"
#include "vekmon/files/setup_file.h"
#include "vekmon/screens/monitor_screen.h"

namespace vekmon {

namespace {

// Screen rows by setting index. The gap between 9 and 13 leaves room for the colour table on rows
// 11 and 12.
constexpr int kRows[kSettingCount] = {3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16};
constexpr int kLanguageSetting = 6;
constexpr int kBaudSetting = 2;
constexpr int kBrown = 6;
// Keys without a character are 256 plus their scan code, so they cannot collide with character
// codes.
constexpr int16_t kShiftTab = 256 + 15;
constexpr int16_t kDown = 256 + 80;
constexpr int16_t kUp = 256 + 72;

struct SettingRange {
  int16_t low, high;
};
// Both ends are inclusive. StepSetting replaces the language's high end with LanguageCount - 1.
constexpr SettingRange kRanges[kSettingCount] = {
    {1, 4}, {1, 15}, {300, 9600}, {0, 3}, {0, 1}, {0, 1}, {0, 0}, {0, 15}, {0, 7}, {0, 15}, {0, 7}};

// The labels of the port settings and of the colours are two runs of message numbers.
int16_t LabelMessage(int index) {
  // Index 6 still belongs to the first run; index 7 is the first colour and gets kMsgColourLabels
  // + 0.
  const int firstColour = kLanguageSetting + 1;
  return static_cast<int16_t>(index < firstColour ? kMsgSettingLabels + index
                                                  : kMsgColourLabels + index - firstColour);
}

// The order must match kRows, kRanges and the label messages. The language has no number to point
// at and gives null, so callers test for kLanguageSetting before they dereference.
int16_t* Field(MonitorSetup& s, int index) {
  int16_t* fields[kSettingCount] = {
      &s.ComPort,           &s.ComIrq,         &s.BaudRate,      &s.PrinterPort,
      &s.BeepOnEsc,         &s.PatchCasInOut,  nullptr,          &s.MonitorTextColour,
      &s.MonitorBackColour, &s.MenuTextColour, &s.MenuBackColour};
  return fields[index];
}

class SettingsForm {
 public:
  SettingsForm(Monitor& m, SettingsEditorState& st) : m_(m), st_(st) {}

  void Run();

 private:
  void Load();
  void DrawScreen();
  void DrawLine(int index, int background);
  void Select(int index);
  bool Save();  // true when the editor closes
  void BlankSaveRow();
  void StoreValues(MonitorSetup& s) const;

  Monitor& m_;
  SettingsEditorState& st_;
};

void SettingsForm::Load() {
  for (int i = 0; i < kSettingCount; ++i) {
    if (i != kLanguageSetting) st_.SettingValues[i] = *Field(m_.setup, i);
  }
  // The first entry that contains the stored name wins. Without a match, languageIndex keeps the
  // value it had.
  for (int j = 0; j < m_.setup.LanguageCount && j < kMaxLanguages; ++j) {
    if (std::strstr(m_.setup.LanguageList[j], m_.setup.Language)) {
      st_.languageIndex = static_cast<int16_t>(j);
      break;
    }
  }
  st_.SettingValues[kLanguageSetting] = st_.languageIndex;
}

void SettingsForm::DrawLine(int index, int background) {
  console::Console& con = m_.console;
  con.GoTo(2, kRows[index]);
  con.SetBackgroundColour(background);
  // The blanks paint the bar and also erase the old value, or 9600 followed by 300 would leave a
  // stray digit.
  con.Print(std::string(70, ' '));
  con.GoTo(2, kRows[index]);
  PrintMessage(m_, LabelMessage(index));
  con.Print(":");
  con.SetTextColour(kWhite);
  if (index == kLanguageSetting) {
    // The value indexes an array directly, so it is clamped first: -1 would read entry 0.
    const int j = std::clamp<int>(st_.SettingValues[index], 0, kMaxLanguages - 1);
    PrintFormat(m_, " %s", {FormatArg(m_.setup.LanguageList[j])});
  } else {
    PrintFormat(m_, " %i", {FormatArg(st_.SettingValues[index])});
  }
  con.SetTextColour(m_.setup.MonitorTextColour);
  con.SetBackgroundColour(m_.setup.MonitorBackColour);
}

void SettingsForm::DrawScreen() {
  console::Console& con = m_.console;
  // The window must cover the whole screen before the save, and the save must precede ClearWindow,
  // because Run restores this image on leaving.
  con.SetWindow(1, 1, 80, 25);
  con.SaveRectangle({1, 1, 80, 25}, std::span<uint8_t>(m_.FullScreenSave));
  con.SetTextColour(m_.setup.MonitorTextColour);
  con.SetBackgroundColour(m_.setup.MonitorBackColour);
  con.ClearWindow();
  con.GoTo(2, 2);
  PrintMessageInWhite(m_, kMsgSettingsTitle);
  for (int i = 0; i <= kLanguageSetting; ++i)
    DrawLine(i, m_.setup.MonitorBackColour);
  con.GoTo(2, 11);
  PrintMessageInWhite(m_, kMsgColourTable);
  con.GoTo(2, 12);
  for (int colour = 0; colour < 16; ++colour) {
    con.SetTextColour(m_.setup.MonitorTextColour);
    PrintFormat(m_, "%i", {FormatArg(colour)});
    con.SetTextColour(colour);
    con.PutChar(1);
    con.SetTextColour(m_.setup.MonitorTextColour);
    con.Print(", ");
  }
  for (int i = kLanguageSetting + 1; i < kSettingCount; ++i)
    DrawLine(i, m_.setup.MonitorBackColour);
  con.GoTo(2, 19);
  PrintMessage(m_, kMsgTabHint);
  con.GoTo(2, 20);
  PrintMessage(m_, kMsgUpDownHint);
  con.GoTo(2, 22);
  PrintInWhite(m_, "S ");
  PrintMessage(m_, kMsgSaveAsNew);
  con.GoTo(50, 22);
  PrintInWhite(m_, "ESC ");
  PrintMessage(m_, kMsgCancel);
  // The selection and UndoValue must always change together, since Select writes UndoValue back
  // into the selected setting.
  st_.selected = 0;
  st_.UndoValue = st_.SettingValues[0];
  DrawLine(0, kBrown);
}

// Leaving a row puts UndoValue back, so a stepped value survives only if Enter accepted it. A baud
// rate stepped from 2400 to 4800 is 2400 again after Down but stays 4800 after Enter. The
// selection wraps at both ends.
void SettingsForm::Select(int index) {
  st_.SettingValues[st_.selected] = st_.UndoValue;
  DrawLine(st_.selected, m_.setup.MonitorBackColour);
  if (index > kSettingCount - 1) index = 0;
  if (index < 0) index = kSettingCount - 1;
  st_.selected = static_cast<int16_t>(index);
  st_.UndoValue = st_.SettingValues[index];
  DrawLine(index, kBrown);
}

void SettingsForm::BlankSaveRow() {
  m_.console.GoTo(2, 24);
  m_.console.SetBackgroundColour(m_.setup.MonitorBackColour);
  m_.console.Print(std::string(70, ' '));
}

// The language name comes from the list inside `s` itself, so `s` must already be a filled setup.
void SettingsForm::StoreValues(MonitorSetup& s) const {
  for (int i = 0; i < kSettingCount; ++i) {
    if (i != kLanguageSetting) *Field(s, i) = st_.SettingValues[i];
  }
  const int j = std::clamp<int>(st_.SettingValues[kLanguageSetting], 0, kMaxLanguages - 1);
  std::memcpy(s.Language, s.LanguageList[j], kLanguageNameSize);
}

// Takes SettingValues as they stand, so a value stepped but not yet accepted with Enter is saved
// too.
bool SettingsForm::Save() {
  console::Console& con = m_.console;
  DrawLine(st_.selected, m_.setup.MonitorBackColour);
  con.GoTo(2, 24);
  con.SetBackgroundColour(kBrown);
  con.Print(std::string(70, ' '));
  con.GoTo(2, 24);
  PrintMessage(m_, kMsgNewSetupName);
  con.Print(" ");
  // Offers the current name without its last four characters, the extension: a 12-character name
  // gives 8. A name shorter than four gives an empty one.
  const size_t length = std::strlen(m_.start.SetupFileName);
  std::snprintf(st_.name, sizeof st_.name, "%.*s", static_cast<int>(length >= 4 ? length - 4 : 0),
                m_.start.SetupFileName);
  const int edited = EditLine(m_, st_.name, 13, false, false);
  con.SetBackgroundColour(m_.setup.MonitorBackColour);
  // Every refusal ends here: the edited values stay, and the bar returns to the first row with a
  // matching UndoValue.
  auto backToEditing = [&] {
    BlankSaveRow();
    st_.selected = 0;
    st_.UndoValue = st_.SettingValues[0];
    DrawLine(0, kBrown);
    return false;
  };
  if (edited < 0) return backToEditing();
  // The size of the name already counts its terminator, so four more bytes are enough for ".cfg".
  char fileName[sizeof st_.name + 4];
  std::snprintf(fileName, sizeof fileName, "%s.cfg", st_.name);
  // The name with its extension must still be a plain 8.3 name, or it would not fit
  // SetupFileName: such a name is refused like a long one.
  int check = CheckFileName(st_.name);
  if (check == kNameValid) check = CheckFileName(fileName);
  if (check != kNameValid) {
    ShowMessageBox(m_, check == kNameEmpty ? kMsgDirectoryNotFound : FileNameMessage(check));
    return backToEditing();
  }
  // Only this copy takes the edited values; m_.setup stays untouched whether or not the write
  // succeeds.
  MonitorSetup edited_setup = m_.setup;
  StoreValues(edited_setup);
  // The writer reports a failure on standard output at the cursor: from the start of the bar
  // the text stays on it (clear of the status line) and goes with it.
  con.GoTo(2, 24);
  if (!WriteSetupFileChecked(m_, edited_setup, fileName)) {
    // The old name stays, so a restart still finds the settings it had.
    ShowMessageBox(m_, kMsgCannotCreate);
    return backToEditing();
  }
  // Twelve characters hold the longest 8.3 name: 8 + 1 + 3.
  std::snprintf(m_.start.SetupFileName, kSetupFileNameSize, "%.12s", fileName);
  return true;
}

void SettingsForm::Run() {
  console::Console& con = m_.console;
  // The cursor is relative to the window and counts from 1, so it is converted before DrawScreen
  // changes the window: left edge 5 and column 3 give 7.
  const console::Rect window = con.window();
  const int column = window.left + con.WhereColumn() - 1;
  const int row = window.top + con.WhereRow() - 1;
  Load();
  DrawScreen();
  for (;;) {
    const int16_t key = PollKey(m_);
    if (key == 0) {
      m_.machine.Idle();
      continue;
    }
    if (key == 9 || key == kShiftTab) {
      int16_t& value = st_.SettingValues[st_.selected];
      value = StepSetting(m_, st_.selected, value, key == 9 ? 1 : -1);
      DrawLine(st_.selected, kBrown);
    } else if (key == 13) {
      // Accepting must come before Select, which would otherwise put the old value back.
      st_.UndoValue = st_.SettingValues[st_.selected];
      Select(st_.selected + 1);
    } else if (key == kDown) {
      Select(st_.selected + 1);
    } else if (key == kUp) {
      Select(st_.selected - 1);
    } else if (key == 'S' || key == 's') {
      if (Save()) break;
    } else if (key == kKeyEsc) {
      break;
    }
  }
  con.SetWindow(1, 1, 80, 25);
  con.RestoreRectangle({1, 1, 80, 25}, std::span<const uint8_t>(m_.FullScreenSave));
  SetMonitorWindow(m_);
  con.GoTo(column, row);
}

}  // namespace

int16_t StepSetting(const Monitor& m, int index, int16_t value, int direction) {
  // Rates double or halve instead of moving by one: 300, 600, 1200 and so on to 9600, then back to
  // 300.
  if (index == kBaudSetting) {
    if (direction > 0) return value >= 9600 ? 300 : static_cast<int16_t>(value * 2);
    return value <= 300 ? 9600 : static_cast<int16_t>(value / 2);
  }
  SettingRange range = kRanges[index];
  if (index == kLanguageSetting) {
    // With no languages the high end would become -1, so the value stays as it is.
    if (m.setup.LanguageCount <= 0) return value;
    range.high = static_cast<int16_t>(m.setup.LanguageCount - 1);
  }
  // For the range 1 to 4, 4 steps up to 1 and 1 steps down to 4.
  if (direction > 0) return value >= range.high ? range.low : static_cast<int16_t>(value + 1);
  return value <= range.low ? range.high : static_cast<int16_t>(value - 1);
}

void SettingsEditor(Monitor& m) {
  SettingsForm editor(m, m.settingsEditor);
  editor.Run();
}

}  // namespace vekmon
