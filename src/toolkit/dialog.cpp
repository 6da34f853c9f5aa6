/*
 * Runs a table of controls as one modal loop over a shared DialogState. DlgInit comes first, since
 * the other messages take the table from state.controls and not from DialogProc's parameter.
 * During a run, RunControl leaves its result in event and key, the control's handler turns these
 * into an action, and Navigate turns the action into a new state.current or a close. Table walks
 * stop at the first null object, so the table must have that end entry.
 */
#include "toolkit/dialog.h"

#include <algorithm>
#include <new>

#include "toolkit/button.h"
#include "toolkit/cursor.h"
#include "toolkit/input_line.h"
#include "toolkit/list_view.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

// These casts trust kind: nothing checks that object points to that record type, so each use
// follows a test of kind.
InputLine& Line(ControlDesc& c) {
  return *static_cast<InputLine*>(c.object);
}
Button& ButtonOf(ControlDesc& c) {
  return *static_cast<Button*>(c.object);
}
ListView& List(ControlDesc& c) {
  return *static_cast<ListView*>(c.object);
}

// The message to a control by its kind; reserved and unknown kinds get none.
int16_t Send(Toolkit& tk, ControlDesc& c, int16_t message) {
  switch (c.kind) {
    case KindInputLine:
      return InputLineProc(tk, message, Line(c));
    case KindButton:
      return ButtonProc(tk, message, ButtonOf(c));
    case KindListView:
      return ListViewProc(tk, message, List(c));
    default:
      return 0;
  }
}

// Every input line of the table before `end` (all of them for -1).
template <class F>
void ForEachLine(DialogState& s, int end, F f) {
  for (int i = 0; s.controls[i].object && i != end; ++i) {
    if (s.controls[i].kind == KindInputLine) f(Line(s.controls[i]));
  }
}

int16_t Count(const ControlDesc* controls) {
  int16_t n = 0;
  while (controls[n].object)
    ++n;
  return n;
}

// A run may come before the first draw has filled in the handlers, so null is still handled here.
// The index picks whose handler is asked, but StandardHandler works on state.current.
int16_t CallHandler(Toolkit& tk, DialogState& s, int index) {
  ControlHandler handler = s.controls[index].handler;
  return handler ? handler(tk, s) : StandardHandler(tk, s);
}

// Asks the handlers in turn as if Tab had just left their control. At the first ActStay it returns
// with state.current on the control that refused; if none refuses, the old index is put back. A
// null handler counts as agreeing. The event and key set here are not restored.
int16_t Validate(Toolkit& tk, DialogState& s) {
  const int16_t remembered = s.current;
  s.current = 0;
  s.event = ResExitKey;
  s.key = static_cast<int16_t>(KeyTab);
  for (int i = 0; s.controls[i].object; ++i) {
    if (s.controls[i].handler && s.controls[i].handler(tk, s) == ActStay) return ActStay;
    ++s.current;
  }
  s.current = remembered;
  return ActClose;
}

int16_t Navigate(Toolkit& tk, DialogState& s, int16_t action) {
  int f = s.current;
  // StandardHandler merely clears focused when a button is left; this draw makes the change
  // visible.
  if (s.controls[f].kind == KindButton && action != ActStay) Send(tk, s.controls[f], MsgDraw);
  switch (action) {
    case ActNext:
      ++f;
      break;
    case ActPrev:
      --f;
      break;
    case ActGoTo:
      f = s.current;
      break;
    case ActCloseHere:
      f = s.current;
      action = ActClose;
      break;
    case ActValidate:
      action = Validate(tk, s);
      f = s.current;
      break;
    default:
      break;
  }
  // A press on a control overrides the handler's action, even ActClose: the first control in table
  // order that answers ResHit gets the focus.
  if (s.event == ResMouseAway) {
    bool claimed = false;
    for (int i = 0; s.controls[i].object && !claimed; ++i) {
      s.event = Send(tk, s.controls[i], MsgHitTest);
      if (s.event == ResHit) {
        f = i;
        action = ActGoTo;
        claimed = true;
      }
    }
    // A press on no control is spent here: left standing, it would end every run at once
    // until the button came up.
    if (!claimed) tk.mouse.leftDown = 0;
  }
  // Wraps at both ends: with 3 controls, next from 2 gives 3 and becomes 0, previous from 0 gives
  // -1 and becomes 2.
  if (f > s.count - 1) f = 0;
  if (f < 0) f = s.count - 1;
  s.current = static_cast<int16_t>(f);
  return action;
}

// Runs control k; its result becomes the event and its last key the key.
void RunControl(Toolkit& tk, DialogState& s, int k) {
  ControlDesc& c = s.controls[k];
  switch (c.kind) {
    case KindInputLine: {
      s.event = InputLineProc(tk, MsgRun, Line(c));
      // Copying insert to every line makes a change of mode in one hold in the others.
      ForEachLine(s, -1, [&](InputLine& other) { other.insert = Line(c).insert; });
      s.key = Line(c).lastKey;
      break;
    }
    case KindButton:
      // Set before the draw so that the button appears focused; StandardHandler clears it again.
      ButtonOf(c).focused = 1;
      ButtonProc(tk, MsgDraw, ButtonOf(c));
      s.event = ButtonProc(tk, MsgRun, ButtonOf(c));
      s.key = ButtonOf(c).lastKey;
      break;
    case KindListView:
      s.event = ListViewProc(tk, MsgRun, List(c));
      s.key = List(c).lastKey;
      break;
    default:
      // A kind without a procedure cannot take the focus: as if Tab had left it.
      tk.machine.Idle();
      s.event = ResExitKey;
      s.key = static_cast<int16_t>(KeyTab);
      break;
  }
}

void Run(Toolkit& tk, DialogState& s) {
  PushCursor(tk);
  CursorUnderline(tk);
  s.event = EvStart;
  if (Navigate(tk, s, CallHandler(tk, s, s.current)) != ActClose) {
    for (;;) {
      s.event = EvBeforeRun;
      // The index is read after the handler, which may have set state.current itself, but before
      // Navigate; -1 stands for a close.
      const int k = [&] {
        const int16_t action = CallHandler(tk, s, s.current);
        const int chosen = s.current;
        return Navigate(tk, s, action) == ActClose ? -1 : chosen;
      }();
      if (k < 0) break;
      RunControl(tk, s, k);
      // Taken now because the hit tests in Navigate overwrite state.event.
      const bool mouseAway = s.event == ResMouseAway;
      if (Navigate(tk, s, CallHandler(tk, s, k)) == ActClose) break;
      // The press that ended the run lies on the same control again (a drag over an input
      // line): wait for the mouse to change before running it again.
      if (mouseAway && s.current == k) tk.machine.Idle();
    }
  }
  PopCursor(tk);
}

void Draw(Toolkit& tk, DialogState& s) {
  s.count = 0;
  for (int i = 0; s.controls[i].object; ++i) {
    Send(tk, s.controls[i], MsgDraw);
    if (!s.controls[i].handler) s.controls[i].handler = StandardHandler;
    ++s.count;
  }
  s.event = 0;
}

// Only stores the attributes; the new colours need a draw to show.
void SetColours(DialogState& s, int16_t normal, int16_t highlight) {
  for (int i = 0; s.controls[i].object; ++i) {
    ControlDesc& c = s.controls[i];
    if (c.kind == KindInputLine) {
      Line(c).labelAttr = normal;
      Line(c).attr = highlight;
    } else if (c.kind == KindListView) {
      List(c).attr = normal;
      List(c).highlightAttr = List(c).scrollAttr = List(c).titleAttr = highlight;
    } else if (c.kind == KindButton) {
      ButtonOf(c).attr = normal;
      ButtonOf(c).focusAttr = highlight;
    }
  }
}

// Frees a line's buffer when DlgAllocBuffers gave it: a line may hold the shared default
// buffer or one of the caller's own, which are not the manager's to free. The line gets the
// default buffer back.
void ReleaseLineBuffer(Toolkit& tk, InputLine& line) {
  auto given = std::find(tk.dialogBuffers.begin(), tk.dialogBuffers.end(), line.buffer);
  if (!line.buffer || given == tk.dialogBuffers.end()) return;
  tk.lineBuffers.release(line.buffer);
  // With the entry gone and the default buffer back in the line, a second DlgFreeBuffers does not
  // free it again.
  tk.dialogBuffers.erase(given);
  line.buffer = tk.defaultLineBuffer.data();
}

void FreeBuffers(Toolkit& tk, DialogState& s) {
  ForEachLine(s, -1, [&](InputLine& line) { ReleaseLineBuffer(tk, line); });
  s.event = 0;
}

void AllocBuffers(Toolkit& tk, DialogState& s) {
  for (int i = 0; s.controls[i].object; ++i) {
    if (s.controls[i].kind != KindInputLine) continue;
    InputLine& line = Line(s.controls[i]);
    // One byte beyond maxLen: 20 gives 21, and a negative maxLen counts as 0 and gives 1.
    const size_t bytes = static_cast<size_t>(std::max<int16_t>(line.maxLen, 0)) + 1;
    char* buffer = tk.lineBuffers.allocate(bytes);
    if (!buffer) {
      // All or nothing: the lines before entry i lose the buffers just given, and EvNoMemory tells
      // the caller. Lines from i on keep what they had.
      ForEachLine(s, i, [&](InputLine& given) { ReleaseLineBuffer(tk, given); });
      s.event = EvNoMemory;
      return;
    }
    tk.dialogBuffers.push_back(buffer);
    line.buffer = buffer;
  }
  s.event = 0;
}

// The rules every kind shares, by the event.
int16_t CommonRules(DialogState& s) {
  ControlDesc& c = s.controls[s.current];
  const auto key = static_cast<uint16_t>(s.key);
  switch (s.event) {
    case ResExitKey:
      if (key == KeyEnter || key == KeyPadEnter || key == KeyTab) return ActNext;
      if (key == KeyShiftTab) return ActPrev;
      if (key == KeyEsc) return ActClose;
      return ActStay;
    case ResMouseAway:
      if (c.kind == KindButton) ButtonOf(c).focused = 0;
      // The target is not known here; Navigate sees the event and finds it by hit test.
      return ResMouseAway;
    case ResKeyNotHandled:
      if (IsKey(key, KeyUp) || IsKey(key, KeyLeft)) return ActPrev;
      if (IsKey(key, KeyRight) || IsKey(key, KeyDown)) return ActNext;
      return ActStay;
    case ResClicked:
      return ActClose;
    default:
      return ActStay;
  }
}

}  // namespace

LineBufferAllocator HeapLineBuffers() {
  return {[](size_t bytes) -> char* { return new (std::nothrow) char[bytes](); },
          [](char* buffer) { delete[] buffer; }};
}

int16_t StandardHandler(Toolkit&, DialogState& s) {
  ControlDesc& c = s.controls[s.current];
  if (c.kind == KindInputLine && s.event == ResAtEnd) return ActNext;
  if (c.kind == KindButton) {
    const auto key = static_cast<uint16_t>(s.key);
    // Enter on a button closes the dialog, whereas CommonRules would take it as a move to the next
    // control.
    const int16_t action = s.event == ResExitKey && (key == KeyEnter || key == KeyPadEnter)
                               ? ActClose
                               : CommonRules(s);
    if (action != ActStay) ButtonOf(c).focused = 0;
    return action;
  }
  return CommonRules(s);
}

DialogState* DialogProc(Toolkit& tk, int16_t message, ControlDesc* controls, DialogState& s,
                        int16_t a, int16_t b) {
  switch (message) {
    case DlgInit:
    case DlgInitToo:
      s = DialogState{};
      s.controls = controls;
      break;
    case DlgResetDraw:
      s.current = 0;
      s.count = 0;
      for (int i = 0; s.controls[i].object; ++i) {
        Send(tk, s.controls[i], MsgReset);
        ++s.count;
      }
      Draw(tk, s);
      break;
    case DlgRun:
      // A run without an earlier draw still needs the count, on which Navigate's wrap-around
      // depends. An empty table is not run, since its only entry has no object.
      if (s.count == 0) s.count = Count(s.controls);
      if (s.count > 0) Run(tk, s);
      break;
    case DlgDraw:
      Draw(tk, s);
      break;
    case DlgValidate:
      Validate(tk, s);  // the verdict shows in state.current
      break;
    case DlgSetColours:
      SetColours(s, a, b);
      break;
    case DlgAllocBuffers:
      AllocBuffers(tk, s);
      break;
    case DlgFreeBuffers:
      FreeBuffers(tk, s);
      break;
    default:
      break;
  }
  return &s;
}

}  // namespace toolkit
