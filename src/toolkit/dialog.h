// The dialog manager: a table of controls (input lines, list views, push buttons) run as one
// modal dialog. It draws them, gives the focus to one at a time, and after every run asks
// that control's handler what next: stay, next, previous, a given control, or close. A press
// on another control moves the focus there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit {

struct Toolkit;
struct DialogState;

// Widget kinds the manager runs; 2, 4, 5, 7 and 100 are reserved and get no messages.
constexpr int16_t KindInputLine = 1;
constexpr int16_t KindButton = 3;
constexpr int16_t KindListView = 6;

// What a handler is asked about besides a widget's result.
constexpr int16_t EvStart = 103;
constexpr int16_t EvBeforeRun = 104;
constexpr int16_t EvNoMemory = 106;

// What a handler answers.
constexpr int16_t ActStay = 5;
constexpr int16_t ActNext = 8;
constexpr int16_t ActPrev = 9;
constexpr int16_t ActGoTo = 10;  // the control whose index state.current holds
constexpr int16_t ActClose = 13;
constexpr int16_t ActCloseHere = 16;
constexpr int16_t ActValidate = 20;

// DialogProc's messages.
constexpr int16_t DlgInit = 0;
constexpr int16_t DlgResetDraw = 1;
constexpr int16_t DlgRun = 3;
constexpr int16_t DlgDraw = 19;
constexpr int16_t DlgValidate = 20;
constexpr int16_t DlgSetColours = 21;
constexpr int16_t DlgInitToo = 100;
constexpr int16_t DlgAllocBuffers = 101;
constexpr int16_t DlgFreeBuffers = 102;

using ControlHandler = int16_t (*)(Toolkit& tk, DialogState& state);

struct ControlDesc {
  int16_t kind;
  void* object;  // the widget record; a null object ends the table
  void* extra;
  ControlHandler handler;  // null: the StandardHandler, given at the first draw
};

struct DialogState {
  int16_t event;
  int16_t key;
  ControlDesc* controls;
  int16_t current;
  int16_t count;
};

// Where the input lines' own buffers come from (DlgAllocBuffers); a test can make it fail.
struct LineBufferAllocator {
  char* (*allocate)(size_t bytes);  // zero-filled, or null
  void (*release)(char* buffer);
};
LineBufferAllocator HeapLineBuffers();

// Always returns &state. `a` and `b` are the colours of DlgSetColours.
DialogState* DialogProc(Toolkit& tk, int16_t message, ControlDesc* controls, DialogState& state,
                        int16_t a = 0, int16_t b = 0);
int16_t StandardHandler(Toolkit& tk, DialogState& state);

}  // namespace toolkit
