// The monitor's settings as kept in its setup file. Copied whole by the settings editor.
#pragma once

#include <cstdint>

namespace vekmon {

constexpr int kLanguageNameSize = 15;  // 14 characters and NUL
constexpr int kMaxLanguages = 10;

struct MonitorSetup {
  int16_t ComPort = 1;
  int16_t ComIrq = 4;
  int16_t BaudRate = 4800;
  int16_t MonitorTextColour = 1;
  int16_t MonitorBackColour = 3;
  int16_t MenuTextColour = 0;
  int16_t MenuBackColour = 7;
  int16_t BeepOnEsc = 1;
  int16_t PatchCasInOut = 1;
  int16_t PrinterPort = 1;
  int16_t LanguageCount = 1;
  char Language[kLanguageNameSize] = "deutsch";
  char LanguageList[kMaxLanguages][kLanguageNameSize] = {"deutsch"};
};

}  // namespace vekmon
