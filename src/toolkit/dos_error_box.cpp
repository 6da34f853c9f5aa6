/*
 * Shows a modal message: it saves the cursor and the cells under the box, draws, waits, then puts
 * both back. WrapMessage chooses the text rows and returns the row for the prompt. The cells go to
 * the single save area tk.errorBox, which serves one open box at a time.
 */
#include "toolkit/dos_error_box.h"

#include <string>

#include "toolkit/box.h"
#include "toolkit/cursor.h"
#include "toolkit/dos_error_table.h"
#include "toolkit/draw.h"
#include "toolkit/keys.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

constexpr int kLineWidth = 40;

// The search ends at code 0, so 0 itself is never matched: 5 gives "Access denied", 0 gives
// "Unknown Error # 0".
std::string ErrorText(int16_t code) {
  for (const DosErrorText* entry = DosErrorTable; entry->code != 0; ++entry) {
    if (entry->code == code) return entry->text;
  }
  return kUnknownErrorPrefix + std::to_string(code);
}

// Lines as the box counts them: a line feed starts one, and so does every 40th character.
int CountLines(const char* text) {
  int lines = 1;
  int counter = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      ++lines;
      counter = 0;
    }
    // Tested before the character is counted, so 40 characters stay one line and the 41st starts a
    // second.
    if (counter > kLineWidth - 1) {
      ++lines;
      counter = 0;
    }
    ++counter;
  }
  return lines;
}

}  // namespace

void DosErrorBox(Toolkit& tk, int16_t code) {
  const bool wide = DetectScreen(tk)->columns == 80;
  const int16_t left = wide ? 19 : 1;
  const int16_t right = wide ? 60 : 38;
  PushCursor(tk);
  CursorOff(tk);
  tk.mouse.leftDown = 0;
  ErrorBoxSave& save = tk.errorBox;
  // Set afresh for each box, because the first SaveRestoreRect changes the state and that change
  // makes the second call restore.
  save.state = kSaveAndBlank;
  SaveRestoreRect(tk, kErrorBoxAttr, kErrorBoxTop, left, kErrorBoxBottom, right, &save.state,
                  save.cells.data());
  DrawBox(tk, kErrorBoxAttr, 0, kErrorBoxTop, left, kErrorBoxBottom, right);
  const std::string message = ErrorText(code);
  const int16_t promptRow = WrapMessage(tk, message.c_str());
  PutText(tk, kErrorBoxAttr, promptRow, CentreColumn(tk, kErrorBoxPrompt), kErrorBoxPrompt);
  FlushKeys(tk);
  WaitKeyOrClick(tk);
  SaveRestoreRect(tk, kErrorBoxAttr, kErrorBoxTop, left, kErrorBoxBottom, right, &save.state,
                  save.cells.data());
  PopCursor(tk);
  tk.mouse.leftDown = 0;
}

uint16_t WaitKeyOrClick(Toolkit& tk) {
  tk.mouse.leftDown = 0;
  FlushKeys(tk);
  while (KeyPressed(tk) == 0 && tk.mouse.leftDown == 0)
    tk.machine.Idle();
  // If a key and a click arrive together the key wins, and the click is dropped below.
  const uint16_t key = KeyPressed(tk) != 0 ? GetKey(tk) : 0;
  tk.mouse.leftDown = 0;
  return key;
}

int16_t WrapMessage(Toolkit& tk, const char* message) {
  const int lines = CountLines(message);
  // One line goes on row 8 with the prompt on 10; two go on rows 7 and 9, more on 7 to 10, with
  // the prompt on 11. Text beyond row 10 is not shown.
  int16_t row = lines == 1 ? 8 : 7;
  const char* p = message;
  while (*p && row < 11) {
    char line[kLineWidth + 1];
    int length = 0;
    while (*p && *p != '\n' && length < kLineWidth)
      line[length++] = *p++;
    line[length] = '\0';
    if (*p == '\n') ++p;
    PutText(tk, kErrorBoxAttr, row, CentreColumn(tk, line), line);
    row = static_cast<int16_t>(row + (lines == 2 ? 2 : 1));
  }
  return lines == 1 ? 10 : 11;
}

}  // namespace toolkit
