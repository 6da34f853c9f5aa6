// What the picker's four controls do after each run: the dialog manager asks, they answer
// with an action. The key is the one that ended the control's run.
#include "toolkit/file_picker.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

constexpr int16_t kEventExitKey = ResExitKey;
constexpr int16_t kEventMouseAway = ResMouseAway;
constexpr int16_t kEventNotHandled = ResKeyNotHandled;
constexpr int16_t kEventClicked = ResClicked;

uint16_t Key(const DialogState& state) {
  return static_cast<uint16_t>(state.key);
}
bool IsEnter(uint16_t key) {
  return key == KeyEnter || key == KeyPadEnter;
}

// A press that has been acted on; left standing, LOAD's next run would take it for another
// click on whatever entry is current then.
void SpendPress(Toolkit& tk) {
  tk.mouse.leftDown = 0;
}

void ShowFocused(Toolkit& tk, Button& button, int16_t focused) {
  button.focused = focused;
  ButtonProc(tk, MsgDraw, button);
}

// While the last read failed the path line keeps the focus: `action` only when it did not.
int16_t UnlessReadFailed(Toolkit& tk, int16_t action) {
  if (!tk.picker.ReadFailed) return action;
  RefuseWithBeep(tk);
  return ActStay;
}

// A press elsewhere while the read has failed: on the list or LOAD it beeps and the focus
// stays; on CANCEL the dialog manager moves it there.
int16_t PressWhileReadFailed(Toolkit& tk, DialogState& state) {
  FilePicker& fp = tk.picker;
  const bool onList = ListViewProc(tk, MsgHitTest, fp.names) == ResHit;
  const bool onLoad = ButtonProc(tk, MsgHitTest, fp.load) == ResHit;
  if (onList || onLoad) {
    state.event = 0;
    // One beep for one press: the refused press is spent, not met again by the next run.
    SpendPress(tk);
    RefuseWithBeep(tk);
  }
  return onLoad ? ResHit : ResMouseAway;
}

int16_t PathLineKey(Toolkit& tk, uint16_t key) {
  FilePicker& fp = tk.picker;
  if (key == KeyTab) return UnlessReadFailed(tk, ActNext);
  if (key == KeyShiftTab) {
    if (fp.ReadFailed) return UnlessReadFailed(tk, ActPrev);
    ShowFocused(tk, fp.load, 0);
    return ActPrev;
  }
  if (key == KeyEsc) {
    ShowFocused(tk, fp.load, 0);
    ShowFocused(tk, fp.cancel, 1);
    return ActClose;
  }
  if (IsEnter(key) && ReadPickerList(tk) == 0) ShowFirstEntry(tk);
  return ActStay;
}

int16_t CancelAnswer(const DialogState& state) {
  const uint16_t key = Key(state);
  switch (state.event) {
    case kEventExitKey:
      if (key == KeyTab) return ActNext;
      if (key == KeyShiftTab) return ActPrev;
      if (key == KeyEsc || IsEnter(key)) return ActClose;
      return ActStay;
    case kEventMouseAway:
      return ResMouseAway;
    case kEventClicked:
      return ActClose;
    default:
      return ActStay;
  }
}

}  // namespace

int16_t PathLineHandler(Toolkit& tk, DialogState& state) {
  switch (state.event) {
    case kEventExitKey:
      return PathLineKey(tk, Key(state));
    case kEventNotHandled:
      return IsKey(Key(state), KeyDown) ? UnlessReadFailed(tk, ActNext) : ActStay;
    case kEventMouseAway:
      return tk.picker.ReadFailed ? PressWhileReadFailed(tk, state) : ResMouseAway;
    default:
      return ActStay;
  }
}

int16_t FileListHandler(Toolkit& tk, DialogState& state) {
  const uint16_t key = Key(state);
  switch (state.event) {
    case kEventExitKey:
      if (key == KeyTab) return ActNext;
      if (key == KeyShiftTab) return ActPrev;
      if (key == KeyEsc) return ActClose;
      if (IsEnter(key)) return ChooseEntry(tk, state);
      return ActStay;
    case kEventMouseAway:
      return ResMouseAway;
    case kEventNotHandled:
      ListViewTypeAhead(tk, tk.picker.names);
      return ActStay;
    case kEventClicked:
      return ChooseEntry(tk, state);
    default:
      return ActStay;
  }
}

int16_t LoadHandler(Toolkit& tk, DialogState& state) {
  const uint16_t key = Key(state);
  switch (state.event) {
    case kEventExitKey:
      if (key == KeyTab) {
        ShowFocused(tk, tk.picker.load, 0);
        return ActNext;
      }
      if (key == KeyShiftTab) return ActPrev;  // LOAD stays shown as the default button
      if (key == KeyEsc) return ActClose;
      if (IsEnter(key)) return ChooseEntry(tk, state);
      return ActStay;
    case kEventMouseAway:
      return ResMouseAway;
    case kEventClicked:
      SpendPress(tk);
      return ChooseEntry(tk, state);
    default:
      return ActStay;
  }
}

int16_t CancelHandler(Toolkit& tk, DialogState& state) {
  const int16_t answer = CancelAnswer(state);
  if (answer != ActStay) {
    // LOAD is the default button again.
    ShowFocused(tk, tk.picker.cancel, 0);
    ShowFocused(tk, tk.picker.load, 1);
  }
  return answer;
}

}  // namespace toolkit
