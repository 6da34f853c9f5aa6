// The settings editor's own state; only the language index carries over between openings.
#pragma once

#include <cstdint>

namespace vekmon {

constexpr int kSettingCount = 11;

struct SettingsEditorState {
  int16_t SettingValues[kSettingCount] = {};
  int16_t selected = 0;
  int16_t UndoValue = 0;
  int16_t languageIndex = 0;  // kept when Language is not in the list
  char name[20] = "";
};

}  // namespace vekmon
