#include "vekmon/files/setup_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/standard_output.h"
#include "dosrt/scan_integer.h"
#include "dosrt/stream.h"

namespace vekmon {

namespace {

constexpr int kLineSize = 80;

// The labels, in code page 437 ("\x81" is ü, "\x84" is ä). They name each value for a reader
// of the file; the reader itself takes the lines by position.
constexpr const char* kNumberLabels[] = {
    "Schnittstelle COM  1 - 4",
    "Interrupt der Schnittstelle",
    "Baudrate 300 / 600 / 1200 / 2400 / 4800 / 9600",
    "Drucker-Schnittstelle",
    "Farbe: Monitor-Schrift 0 - 15",
    "Farbe: Monitor-Hintergrund 0 - 7",
    "Farbe: Men\x81zeile-Schrift 0 - 15",
    "Farbe: Men\x81zeile-Hintergrund 0 - 7",
    "Beep bei ESC  0:aus  1:ein",
    "Adressen\x84nderung der seriellen Verbindung (CASIN,CASOUT)  0:nein  1:ja",
};
constexpr char kLanguageLabel[] = "aktuelle Sprache (max 8 Zeichen)";
constexpr char kLanguageListLabel[] = "Sprachauswahl (max 8 Zeichen, max 10 Sprachen)";

// The number fields in file order: the printer port comes right after the baud rate.
int16_t* NumberField(MonitorSetup& s, int i) {
  int16_t* fields[] = {&s.ComPort,           &s.ComIrq,
                       &s.BaudRate,          &s.PrinterPort,
                       &s.MonitorTextColour, &s.MonitorBackColour,
                       &s.MenuTextColour,    &s.MenuBackColour,
                       &s.BeepOnEsc,         &s.PatchCasInOut};
  return fields[i];
}

std::string SetupPath(const Monitor& m, const char* name) {
  return std::string(m.start.StartDirectory) + "\\" + name;
}

void RemoveLastCharacter(char* text) {
  const size_t length = std::strlen(text);
  if (length > 0) text[length - 1] = 0;
}

}  // namespace

void SetDefaultSetup(MonitorSetup& setup) {
  setup.ComPort = 1;
  setup.ComIrq = 4;
  setup.BaudRate = 4800;
  setup.MonitorTextColour = 1;
  setup.MonitorBackColour = 3;
  setup.MenuTextColour = 0;
  setup.MenuBackColour = 7;
  setup.BeepOnEsc = 1;
  setup.PatchCasInOut = 1;
  setup.PrinterPort = 1;
  setup.LanguageCount = 1;
  std::snprintf(setup.Language, kLanguageNameSize, "%s", "deutsch");
  std::snprintf(setup.LanguageList[0], kLanguageNameSize, "%s", "deutsch");
  for (int i = 1; i < kMaxLanguages; ++i)
    setup.LanguageList[i][0] = 0;
}

bool WriteSetupFileChecked(Monitor& m, const MonitorSetup& setup, const char* name) {
  auto file = dosrt::Stream::Open(m.machine, SetupPath(m, name), "w");
  if (!file) {
    console::WriteStdout(m.machine,
                         "File konnte nicht ge\x94"
                         "ffnet werden");
    return false;
  }
  MonitorSetup values = setup;
  file->Printf("%s\n", m.start.VersionText);
  for (int i = 0; i < 10; ++i)
    file->Printf("%s\n%i\n", kNumberLabels[i], *NumberField(values, i));
  file->Printf("%s\n%s\n", kLanguageLabel, values.Language);
  file->Printf("%s\n", kLanguageListLabel);
  for (int i = 0; i < values.LanguageCount && i < kMaxLanguages; ++i) {
    file->Printf("%s\n", values.LanguageList[i]);
  }
  // A file that could not be written whole (a full disk) counts as not written.
  const bool failed = file->Error();
  return file->Close() == 0 && !failed;
}

void WriteSetupFile(Monitor& m, const MonitorSetup& setup, const char* name) {
  WriteSetupFileChecked(m, setup, name);
}

void ReadSetupFile(Monitor& m, const char* name) {
  auto file = dosrt::Stream::Open(m.machine, SetupPath(m, name), "r");
  if (!file) {
    console::WriteStdout(m.machine, dosrt::Sprintf("ERROR: Setupfile-> %s",
                                                   "konnte nicht ge\x94"
                                                   "ffnet werden"));
    m.machine.Sleep(3 * pc::kSecond);
    return;
  }
  MonitorSetup& s = m.setup;
  char line[kLineSize];
  file->Gets(line, kLineSize);  // the version text is not compared
  for (int i = 0; i < 10; ++i) {
    file->Gets(line, kLineSize);
    dosrt::ScanIntegerLine(*file, *NumberField(s, i));
  }
  file->Gets(line, kLineSize);
  if (file->Gets(line, kLanguageNameSize)) {
    RemoveLastCharacter(line);
    std::snprintf(s.Language, kLanguageNameSize, "%.14s", line);
  }
  file->Gets(line, kLineSize);
  s.LanguageCount = 0;
  // Slots go by line position: an empty line empties its slot but is not counted.
  for (int i = 0; i < kMaxLanguages && !file->Eof(); ++i) {
    if (!file->Gets(line, kLanguageNameSize)) break;
    if (line[0] == '\n') {
      s.LanguageList[i][0] = 0;
      continue;
    }
    RemoveLastCharacter(line);
    std::snprintf(s.LanguageList[i], kLanguageNameSize, "%.14s", line);
    ++s.LanguageCount;
  }
  file->Close();
}

}  // namespace vekmon
