/*
 * Runs DialogProc over a table of controls with queued keys and mouse events, then checks where
 * the focus ended, which event or key came last, and what became of the cursor and the buffers.
 * The dialog reports events through DialogState to a control's handler, whose answer says stay, go
 * elsewhere, validate or close; some tests swap in handlers of their own to steer that step. The
 * fixture's constructor sends DlgInit and DlgResetDraw, so a test can start a run directly.
 */
#include "toolkit/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios/mouse_driver.h"
#include "toolkit/button.h"
#include "toolkit/cursor.h"
#include "toolkit/input_line.h"
#include "toolkit/list_view.h"
#include "toolkit/mouse.h"
#include "toolkit_fixture.h"

namespace toolkit {
namespace {

using pc::kMillisecond;

// The file picker's shape: an input line, a list view and two buttons.
struct DialogFixture : ToolkitFixture {
  // Twenty characters, the line's maxLen, plus the closing zero.
  std::vector<char> text = std::vector<char>(21, 0);
  InputLine line{};
  ListView list{};
  Button load{};
  Button cancel{};
  const char* names[6] = {"A.COM", "B.TXT", "C.HEX", "<..", "<SRC", nullptr};
  // The dialog fills in the null handlers, and the entry of kind 0 ends the table, so the count is
  // 4. The entries hold addresses of this fixture's own members: a copied fixture would still
  // drive the original's controls.
  ControlDesc controls[5] = {{KindInputLine, &line, nullptr, nullptr},
                             {KindListView, &list, nullptr, nullptr},
                             {KindButton, &load, nullptr, nullptr},
                             {KindButton, &cancel, nullptr, nullptr},
                             {0, nullptr, nullptr, nullptr}};
  DialogState state{};

  DialogFixture() {
    InputLineProc(tk, MsgInit, line);
    line.row = 2;
    line.col = 10;
    line.width = 20;
    line.maxLen = 20;
    line.buffer = text.data();
    ListViewProc(tk, MsgInit, list);
    list.items = names;
    list.top = 4;
    list.left = 10;
    list.bottom = 10;
    list.right = 40;
    for (Button* b : {&load, &cancel}) {
      ButtonProc(tk, MsgInit, *b);
      b->top = b->bottom = b->textRow = 12;
    }
    load.left = load.textCol = 10;
    load.right = 13;
    load.text = "LOAD";
    cancel.left = cancel.textCol = 20;
    cancel.right = 25;
    cancel.text = "CANCEL";
    Dialog(DlgInit);
    Dialog(DlgResetDraw);
  }
  void Dialog(int16_t message) { DialogProc(tk, message, controls, state); }
  // Runs the dialog with `keys` typed 10 ms apart; the dialog must close within 5 s.
  void Run(const std::vector<uint16_t>& keys) {
    tm.TypeKeys(keys, 10 * kMillisecond, 10 * kMillisecond);
    tm.RunProgram([&] { Dialog(DlgRun); }, 5 * pc::kSecond);
  }
};

TEST(Dialog, DrawCountsTheControlsAndGivesThemTheStandardHandler) {
  DialogFixture f;
  EXPECT_EQ(f.state.count, 4);
  EXPECT_EQ(f.state.event, 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(f.controls[i].handler, &StandardHandler) << i;
  EXPECT_EQ(f.Text(12, 10, 4), "LOAD");
  EXPECT_EQ(f.CellAt(4, 10), 0x07DA) << "the list's frame";
}

TEST(Dialog, TabAndShiftTabWrapAndEscClosesAnywhere) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    int16_t current;
  };
  // `current` is the index in the table: 0 the line, 1 the list, 2 LOAD, 3 CANCEL. Every row ends
  // with Esc, which closes without moving the focus and so shows where the earlier keys led. The
  // last row, for example, goes 0, 1, 2, 3, 2, 1.
  const Case cases[] = {
      {"Tab three times", {KeyTab, KeyTab, KeyTab, KeyEsc}, 3},
      {"Tab wraps to the first", {KeyTab, KeyTab, KeyTab, KeyTab, KeyEsc}, 0},
      {"Shift-Tab on the first goes to the last", {KeyShiftTab, KeyEsc}, 3},
      {"Enter in the line and the list moves on", {KeyEnter, KeyEnter, KeyEsc}, 2},
      {"Down and Right at the end of the text", {KeyRight, KeyEsc}, 1},
      {"Up in the line goes back", {KeyUp, KeyEsc}, 3},
      {"Left at the start of the text stays", {KeyLeft, KeyEsc}, 0},
      {"Down at the list's last entry stays", {KeyTab, KeyEnd, KeyDown, KeyEsc}, 1},
      {"Right and Left on a button", {KeyTab, KeyTab, KeyRight, KeyLeft, KeyLeft, KeyEsc}, 1},
  };
  for (const Case& c : cases) {
    // The text starts empty in each new fixture, so one Right is already past its end and one Left
    // has nowhere to go.
    DialogFixture f;
    f.Run(c.keys);
    EXPECT_EQ(f.state.current, c.current) << c.name;
    EXPECT_EQ(f.state.key, static_cast<int16_t>(KeyEsc)) << c.name;
  }
}

TEST(Dialog, EnterOnAButtonCloses) {
  DialogFixture f;
  f.Run({KeyTab, KeyTab, KeyTab, KeyEnter});
  EXPECT_EQ(f.state.current, 3);
  EXPECT_EQ(f.state.key, static_cast<int16_t>(KeyEnter));
  EXPECT_EQ(f.cancel.focused, 0) << "the standard handler clears the focus flag";
}

TEST(Dialog, TypingIntoTheLastPositionInOverwriteModeMovesOn) {
  DialogFixture f;
  // With three positions in overwrite mode, the `c` fills the last one and the focus moves to the
  // list, where Esc closes.
  f.line.maxLen = 3;
  f.line.insert = 0;
  f.Run({'a', 'b', 'c', KeyEsc});
  EXPECT_EQ(std::string(f.text.data()), "abc");
  EXPECT_EQ(f.state.current, 1);
}

TEST(Dialog, InsSwitchesEveryInputLine) {
  DialogFixture f;
  std::vector<char> second(11, 0);
  InputLine other{};
  InputLineProc(f.tk, MsgInit, other);
  other.row = 14;
  other.maxLen = 10;
  other.buffer = second.data();
  // This overwrites the fixture's end marker, so from here on the dialog must be given the copy in
  // `table`, which gets an end entry of its own.
  f.controls[4] = {KindInputLine, &other, nullptr, nullptr};
  ControlDesc table[6];
  std::copy(std::begin(f.controls), std::end(f.controls), table);
  table[5] = {0, nullptr, nullptr, nullptr};
  DialogProc(f.tk, DlgInit, table, f.state);
  DialogProc(f.tk, DlgResetDraw, table, f.state);
  EXPECT_EQ(f.state.count, 5);
  f.tm.TypeKeys({KeyIns, KeyEsc}, 10 * kMillisecond, 10 * kMillisecond);
  f.tm.RunProgram([&] { DialogProc(f.tk, DlgRun, table, f.state); }, pc::kSecond);
  EXPECT_EQ(f.line.insert, 0);
  EXPECT_EQ(other.insert, 0);
}

TEST(Dialog, APressOnAnotherControlMovesTheFocusAndThatControlSeesIt) {
  DialogFixture f;
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  // The focus is still on the line. No key is queued, so the press alone has to carry the focus
  // from 0 to 3 and make the button answer.
  f.tm.MouseMove(21, 12, 5 * kMillisecond);
  f.tm.MousePress(pc::kMouseLeft, 21, 12, 10 * kMillisecond);  // on CANCEL
  f.tm.MouseRelease(pc::kMouseLeft, 21, 12, 30 * kMillisecond);
  f.tm.RunProgram([&] { f.Dialog(DlgRun); }, pc::kSecond);
  EXPECT_EQ(f.state.current, 3);
  EXPECT_EQ(f.state.event, ResClicked) << "the button's run saw the same press";
}

TEST(Dialog, APressOnNoControlLeavesTheFocus) {
  DialogFixture f;
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.tm.MouseMove(70, 20, 5 * kMillisecond);
  f.tm.MousePress(pc::kMouseLeft, 70, 20, 10 * kMillisecond);
  f.tm.MouseRelease(pc::kMouseLeft, 70, 20, 20 * kMillisecond);
  // Esc comes well after the release, so the press has been dealt with before the dialog closes.
  f.tm.TypeKeys({KeyEsc}, 200 * kMillisecond);
  f.tm.RunProgram([&] { f.Dialog(DlgRun); }, pc::kSecond);
  EXPECT_EQ(f.state.current, 0);
}

TEST(Dialog, OfOverlappingControlsTheEarlierWinsTheHitTest) {
  DialogFixture f;
  f.cancel.top = f.cancel.bottom = 12;
  // CANCEL now spans columns 10 to 25 and LOAD 10 to 13, so a press at column 11 is inside both.
  f.cancel.left = 10;  // now over LOAD as well
  f.tk.mouse.leftDown = 1;
  f.tk.mouse.leftPressRow = 12;
  f.tk.mouse.leftPressCol = 11;
  f.state.event = ResMouseAway;
  ASSERT_EQ(ButtonProc(f.tk, MsgHitTest, f.cancel), ResHit);
  // The standard handler answers 2 and the navigation finds the first control hit.
  f.state.current = 0;
  f.state.key = 0;
  const int16_t action = StandardHandler(f.tk, f.state);
  EXPECT_EQ(action, ResMouseAway);
  f.tk.mouse.leftDown = 0;  // the run below must not see it
  f.tm.TypeKeys({KeyEsc}, 10 * kMillisecond);
  f.tk.mouse.leftDown = 1;
  f.tm.RunProgram([&] { f.Dialog(DlgRun); }, pc::kSecond);
  EXPECT_EQ(f.state.current, 2) << "LOAD comes first in the table";
}

// Sends the focus to index 0 on anything but Esc. The two early events must be answered with
// ActStay first, or the jump would come before the control had run.
int16_t GoToFirst(Toolkit&, DialogState& s) {
  if (s.event == EvStart || s.event == EvBeforeRun) return ActStay;
  if (s.key == static_cast<int16_t>(KeyEsc)) return ActClose;
  s.current = 0;
  return ActGoTo;
}

TEST(Dialog, AHandlerThatSetsCurrentAndAnswersGoToMovesThere) {
  DialogFixture f;
  f.controls[2].handler = GoToFirst;
  f.Run({KeyTab, KeyTab, KeyEnter, KeyEsc});
  // Tab, Tab to LOAD; Enter there: the handler jumps to 0; Esc in the line closes.
  EXPECT_EQ(f.state.current, 0);
}

// Refuses to be left by Tab and passes the rest to StandardHandler. The validation tests use it to
// make one control refuse.
int16_t RefuseTab(Toolkit& tk, DialogState& s) {
  if (s.event == ResExitKey && s.key == static_cast<int16_t>(KeyTab)) return ActStay;
  return StandardHandler(tk, s);
}

TEST(Dialog, ValidationStopsAtTheFirstRefusal) {
  DialogFixture f;
  f.state.current = 3;
  f.Dialog(DlgValidate);
  EXPECT_EQ(f.state.current, 3) << "standard handlers accept";
  f.controls[1].handler = RefuseTab;
  f.Dialog(DlgValidate);
  // No key was typed, yet RefuseTab refused: validation puts a Tab exit to the handlers. The focus
  // leaves 3 for the list at 1.
  EXPECT_EQ(f.state.current, 1);
}

int16_t ValidateOnEnter(Toolkit& tk, DialogState& s) {
  if (s.event == ResExitKey && s.key == static_cast<int16_t>(KeyEnter)) return ActValidate;
  return StandardHandler(tk, s);
}

// The first dialog gets no Esc, because with no refusal ActValidate itself closes it. In the
// second the refusal keeps the dialog open on the list, so an Esc is needed to end the run.
TEST(Dialog, ActValidateClosesWhenAllAcceptOrFocusesTheRefusal) {
  DialogFixture f;
  f.controls[0].handler = ValidateOnEnter;
  f.Run({KeyEnter});
  EXPECT_EQ(f.state.current, 0) << "closed where it was";
  DialogFixture g;
  g.controls[0].handler = ValidateOnEnter;
  g.controls[1].handler = RefuseTab;
  g.Run({KeyEnter, KeyEsc});
  EXPECT_EQ(g.state.current, 1) << "the list refused and got the focus";
}

TEST(Dialog, RestoresTheCursorAndCopesWithAFullStack) {
  DialogFixture f;
  SetCursorPos(f.tk, 20, 5);
  CursorBlock(f.tk);
  f.Run({KeyEsc});
  EXPECT_EQ(f.tm->video().CursorRow(0), 20);
  EXPECT_EQ(f.tm->video().CursorShape(), 0x0107);
  EXPECT_EQ(f.tk.cursors.count, 0);
  // Fills the stack with 64 copies of the cursor the first run restored, at row 20. The dialog's
  // own push then has no room, and its pop brings back row 20 instead of the row 1 set below.
  for (int i = 0; i < 64; ++i)
    PushCursor(f.tk);
  SetCursorPos(f.tk, 1, 1);
  f.Run({KeyEsc});
  EXPECT_EQ(f.tk.cursors.count, 63) << "the push was refused, the pop took an older entry";
  EXPECT_EQ(f.tm->video().CursorRow(0), 20);
}

TEST(Dialog, SetColoursByKind) {
  DialogFixture f;
  // The first colour is the normal one; the second goes to the input field, the list's highlight,
  // scroll bar and title, and the focused button.
  DialogProc(f.tk, DlgSetColours, f.controls, f.state, 0x1F, 0x4E);
  EXPECT_EQ(f.line.labelAttr, 0x1F);
  EXPECT_EQ(f.line.attr, 0x4E);
  EXPECT_EQ(f.list.attr, 0x1F);
  EXPECT_EQ(f.list.highlightAttr, 0x4E);
  EXPECT_EQ(f.list.scrollAttr, 0x4E);
  EXPECT_EQ(f.list.titleAttr, 0x4E);
  EXPECT_EQ(f.load.attr, 0x1F);
  EXPECT_EQ(f.cancel.focusAttr, 0x4E);
}

// An allocator that gives `budget` buffers, then fails; it counts what is still out.
int gBudget = 0;
int gOutstanding = 0;
// A budget of 1 goes 1, 0, -1 over two calls: one buffer, then null. Failures count it below zero,
// so a test must set it again before the next round. The trailing () zeroes the memory.
char* CountedAllocate(size_t bytes) {
  if (gBudget-- <= 0) return nullptr;
  ++gOutstanding;
  return new char[bytes]();
}
void CountedRelease(char* buffer) {
  --gOutstanding;
  delete[] buffer;
}

TEST(Dialog, AllocationFailureFreesWhatItGave) {
  DialogFixture f;
  InputLine second{};
  InputLineProc(f.tk, MsgInit, second);
  // A second input line takes CANCEL's place, so the dialog now needs two buffers.
  f.controls[3] = {KindInputLine, &second, nullptr, nullptr};
  f.tk.lineBuffers = {CountedAllocate, CountedRelease};
  gOutstanding = 0;
  // The first line gets its buffer and the second gets null; the dialog must then give the first
  // back and point the line at the shared default.
  gBudget = 1;
  f.Dialog(DlgAllocBuffers);
  EXPECT_EQ(f.state.event, EvNoMemory);
  EXPECT_EQ(gOutstanding, 0);
  EXPECT_EQ(f.line.buffer, f.tk.defaultLineBuffer.data());
  gBudget = 2;
  f.Dialog(DlgAllocBuffers);
  EXPECT_EQ(f.state.event, 0);
  EXPECT_EQ(gOutstanding, 2);
  EXPECT_NE(f.line.buffer, f.text.data());
  EXPECT_EQ(f.line.buffer[0], 0);
  // A maxLen of 20 needs 21 bytes, so index 20 is the last one, kept for the closing zero.
  EXPECT_EQ(f.line.buffer[20], 0);
  f.Dialog(DlgFreeBuffers);
  EXPECT_EQ(gOutstanding, 0);
  f.Dialog(DlgFreeBuffers);
  EXPECT_EQ(gOutstanding, 0) << "nothing is freed twice, nor the shared buffer";
}

TEST(Dialog, ReservedKindsAreCountedButGetNoMessages) {
  DialogFixture f;
  int dummy = 0;
  f.controls[2] = {5, &dummy, nullptr, nullptr};  // a radio group nobody builds
  f.Dialog(DlgResetDraw);
  EXPECT_EQ(f.state.count, 4);
  f.Run({KeyTab, KeyTab, KeyEsc});
  // From the list, Tab passes the reserved control on to CANCEL.
  EXPECT_EQ(f.state.current, 3);
  EXPECT_EQ(dummy, 0);
}

}  // namespace
}  // namespace toolkit
