/*
 * Drives an input line through InputLineProc one message at a time and compares the report code,
 * the buffer, the cursor, the scroll offset and the cells on the screen with fixed expectations.
 * LineFixture ties a line to its own buffer and offers shortcuts for sending messages and keys, so
 * most tests act directly and look at the result. Tests that need waiting queue keys or mouse
 * events on virtual time first, then let RunProgram execute MsgRun, which picks them up. The table
 * of key cases covers the editing rules; the remaining tests take up filters, scrolling, colours
 * and the mouse.
 */
#include "toolkit/input_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios/mouse_driver.h"
#include "toolkit/char_filter.h"
#include "toolkit/mouse.h"
#include "toolkit_fixture.h"

namespace toolkit {
namespace {

using pc::kMillisecond;

// An input line at row 5, columns 10 on, over a buffer of exactly maxLen + 1 bytes.
struct LineFixture : ToolkitFixture {
  // The line only holds a pointer into this vector, so the vector must not be resized once the
  // constructor has set line.buffer.
  std::vector<char> buffer;
  InputLine line{};

  // MsgInit has to come first, because it writes its own buffer, width, maxLen and cursor, which
  // the assignments below then replace. The text may have at most maxLen characters; a longer one
  // would overwrite the terminating zero.
  LineFixture(int maxLen, const std::string& text, int cursor = 0, int width = 20) {
    InputLineProc(tk, MsgInit, line);
    // With maxLen 10 this gives 11 zero bytes: the terminator is in place whatever the text, and
    // Text() can tell a clean tail from leftovers.
    buffer.assign(static_cast<size_t>(maxLen) + 1, 0);
    text.copy(buffer.data(), text.size());
    line.buffer = buffer.data();
    line.maxLen = static_cast<int16_t>(maxLen);
    line.width = static_cast<int16_t>(width);
    line.row = 5;
    line.col = 10;
    line.cursor = static_cast<int16_t>(cursor);
  }
  int16_t Send(int16_t message, int16_t argument = 0) {
    return InputLineProc(tk, message, line, argument);
  }
  // The cast keeps all 16 bits, so key codes from 0x8000 up travel as negative numbers.
  int16_t Key(uint16_t key) { return Send(MsgKey, static_cast<int16_t>(key)); }
  // The text, checking that every byte after it up to maxLen is zero.
  std::string Text() {
    const std::string text(buffer.data());
    // Starting at text.size() includes the terminator itself. A character left behind by a
    // deletion fails here even when the string in front of it looks right.
    for (size_t i = text.size(); i < buffer.size(); ++i)
      EXPECT_EQ(buffer[i], 0) << "byte " << i << " after the text";
    return text;
  }
  // Reads the cells on the screen, not the buffer. The base class has to be named because Text()
  // above hides the one that takes a position.
  std::string Field() { return ToolkitFixture::Text(line.row, line.col, line.width); }
};

TEST(InputLine, InitSetsTheDefaults) {
  ToolkitFixture f;
  InputLine line;
  // A cursor that is not zero beforehand shows that MsgInit really writes the field.
  line.cursor = 7;
  InputLineProc(f.tk, MsgInit, line);
  EXPECT_EQ(line.labelAttr, 0x07);
  EXPECT_EQ(line.attr, 0x70);
  EXPECT_EQ(line.width, 40);
  EXPECT_EQ(line.maxLen, 40);
  EXPECT_EQ(line.charClass, ClassAny);
  // The default buffer belongs to the toolkit object, so lines of one toolkit that keep the
  // default share their text.
  EXPECT_EQ(line.buffer, f.tk.defaultLineBuffer.data());
  EXPECT_EQ(line.exitKeys, InputLineExitKeys);
  EXPECT_EQ(line.insert, 1);
  EXPECT_EQ(line.insertShape, kShapeBlock);
  EXPECT_EQ(line.overwriteShape, kShapeUnderline);
  EXPECT_EQ(line.cursor, 0);
  EXPECT_EQ(line.label, nullptr);
}

// One row of the editing table: the state before the keys, then the report, text and cursor
// expected after them.
struct KeyCase {
  const char* name;
  int maxLen;
  const char* text;
  int cursor;
  // 1 inserts at the cursor and moves the rest along, 0 overwrites.
  int16_t insert;
  // Characters of the text that the cursor skips and that editing leaves in place, or null for
  // none.
  const char* literals;
  std::vector<uint16_t> keys;
  // The answer to the last key alone; reports of earlier keys are not compared.
  int16_t lastReport;
  const char* result;
  int resultCursor;
};

// In a full field of maxLen 10 the cursor stops at index 9, while a shorter text lets it stand
// just after its last character, so End gives 9 for ten characters and 4 for four. Inserting X at
// the front of "0123456789" pushes the 9 out and reports ResFull. Literals cut the text into
// sections that are edited separately: Backspace at 3 in "12.34" steps over the dot, removes the 2
// at index 1 and fills the section with a space, which gives "1 .34".
const KeyCase kKeyCases[] = {
    {"Right at the last index of a full field",
     10,
     "0123456789",
     9,
     1,
     nullptr,
     {KeyRight},
     ResAtEnd,
     "0123456789",
     9},
    {"End in a full field", 10, "0123456789", 0, 1, nullptr, {KeyEnd}, ResChanged, "0123456789", 9},
    {"End in a shorter text", 10, "0123", 0, 1, nullptr, {KeyEnd}, ResChanged, "0123", 4},
    {"Right at the end of the text", 10, "ab", 2, 1, nullptr, {KeyRight}, ResAtEnd, "ab", 2},
    {"Left at the start", 10, "ab", 0, 1, nullptr, {KeyLeft}, ResAtStart, "ab", 0},
    {"grey Left", 10, "ab", 1, 1, nullptr, {GreyKey(KeyLeft)}, ResChanged, "ab", 0},
    {"overwrite at the last position",
     10,
     "0123456789",
     9,
     0,
     nullptr,
     {'X'},
     ResAtEnd,
     "012345678X",
     9},
    {"overwrite in the middle", 10, "abc", 1, 0, nullptr, {'X'}, ResChanged, "aXc", 2},
    {"insert into maxLen - 1", 10, "012345678", 0, 1, nullptr, {'X'}, ResFull, "X012345678", 1},
    {"insert into a full field", 10, "0123456789", 0, 1, nullptr, {'X'}, ResFull, "X012345678", 1},
    {"insert at the end", 10, "ab", 2, 1, nullptr, {'c'}, ResChanged, "abc", 3},
    {"Backspace before a template", 8, "12.34", 3, 1, ".", {KeyBackspace}, ResChanged, "1 .34", 1},
    {"Delete before a template", 8, "12.34", 0, 1, ".", {KeyDel}, 0, "2 .34", 0},
    {"Delete at the end", 8, "12", 2, 1, nullptr, {KeyDel}, ResNothingToDelete, "12", 2},
    {"Delete shortens the text", 8, "abcd", 1, 1, nullptr, {GreyKey(KeyDel)}, 0, "acd", 1},
    {"Backspace at the start", 8, "abcd", 0, 1, nullptr, {KeyBackspace}, ResAtStart, "abcd", 0},
    {"Right skips a template", 8, "12.34", 1, 1, ".", {KeyRight}, ResChanged, "12.34", 3},
    {"insert within a section", 8, "12.34", 0, 1, ".", {'9'}, ResChanged, "91.34", 1},
    {"Ctrl-Left from a word's start",
     20,
     "abc def",
     4,
     1,
     nullptr,
     {KeyCtrlLeft},
     ResChanged,
     "abc def",
     0},
    {"Ctrl-Left from inside a word",
     20,
     "abc def",
     5,
     1,
     nullptr,
     {KeyCtrlLeft},
     ResChanged,
     "abc def",
     4},
    {"Ctrl-Left from the end",
     20,
     "abc def",
     7,
     1,
     nullptr,
     {KeyCtrlLeft},
     ResChanged,
     "abc def",
     4},
    {"Ctrl-Right over separators",
     20,
     "abc, def",
     0,
     1,
     nullptr,
     {KeyCtrlRight},
     ResChanged,
     "abc, def",
     5},
    {"Ctrl-Right at the last word",
     20,
     "abc def",
     4,
     1,
     nullptr,
     {KeyCtrlRight},
     ResChanged,
     "abc def",
     7},
    {"Ctrl-Right in a full field",
     5,
     "ab cd",
     3,
     1,
     nullptr,
     {KeyCtrlRight},
     ResChanged,
     "ab cd",
     4},
    {"Home", 20, "abc", 3, 1, nullptr, {KeyHome}, ResChanged, "abc", 0},
    {"Alt+N types n tilde", 20, "", 0, 1, nullptr, {0x3100}, ResChanged, "\xA4", 1},
    {"Alt+Z ends the run", 20, "a", 1, 1, nullptr, {0x2C00}, ResKeyNotHandled, "a", 1},
    {"a grey key outside the table",
     20,
     "a",
     1,
     1,
     nullptr,
     {GreyKey(KeyUp)},
     ResKeyNotHandled,
     "a",
     1},
};

TEST(InputLine, KeysAsTheEditingTableSays) {
  for (const KeyCase& c : kKeyCases) {
    // A new fixture for each row keeps scroll, mode and text from leaking into the next case.
    LineFixture f(c.maxLen, c.text, c.cursor);
    f.line.insert = c.insert;
    f.line.literals = c.literals;
    int16_t report = -1;
    for (uint16_t key : c.keys)
      report = f.Key(key);
    EXPECT_EQ(report, c.lastReport) << c.name;
    EXPECT_EQ(f.Text(), c.result) << c.name;
    EXPECT_EQ(f.line.cursor, c.resultCursor) << c.name;
    // The key step redraws the field and places the hardware cursor.
    std::string shown = std::string(c.result).substr(static_cast<size_t>(f.line.scroll));
    // 20 is the fixture's default width; a text shorter than the field must be followed by blanks
    // up to that width.
    shown.resize(20, ' ');
    EXPECT_EQ(f.Field(), shown) << c.name;
    // The field starts at column 10, so cursor 4 with scroll 0 puts the hardware cursor at column
    // 14.
    EXPECT_EQ(f.tm->video().CursorCol(0), 10 + f.line.cursor - f.line.scroll) << c.name;
  }
}

TEST(InputLine, RefusedCharactersChangeNothing) {
  LineFixture f(10, "ab", 2);
  f.line.charClass = ClassDigit;
  EXPECT_EQ(f.Key('x'), ResKeyNotHandled);
  // A listed character that ends the run gives the same report but leaves its code in lastKey, so
  // the 0 here is what marks a refused character.
  EXPECT_EQ(f.line.lastKey, 0);
  EXPECT_EQ(f.Text(), "ab");
  EXPECT_EQ(f.Key('7'), ResChanged);
  EXPECT_EQ(f.Text(), "ab7");
  EXPECT_EQ(f.line.modified, 1);
}

// With listMode 0 the '+' is stored although the class admits digits only. With listMode 1 the
// same key is handed back in lastKey and not stored, so the text still holds a single '+' at the
// end.
TEST(InputLine, CharacterListsEndTheRunOrPassWithoutTheFilter) {
  LineFixture f(10, "", 0);
  f.line.charClass = ClassDigit;
  f.line.charList = "+";
  EXPECT_EQ(f.Key('+'), ResChanged) << "listed: taken without the filter";
  f.line.listMode = 1;
  EXPECT_EQ(f.Key('+'), ResKeyNotHandled);
  EXPECT_EQ(f.line.lastKey, '+');
  EXPECT_EQ(f.Text(), "+");
}

// The line is never drawn before the key, so "ab" would appear in the field if the exit key caused
// a redraw.
TEST(InputLine, ExitKeysEndWithOneAndNoRedraw) {
  LineFixture f(10, "ab", 0);
  EXPECT_EQ(f.Key(KeyTab), ResExitKey);
  EXPECT_EQ(f.line.lastKey, static_cast<int16_t>(KeyTab));
  EXPECT_EQ(f.Field(), std::string(20, ' ')) << "not drawn";
}

// Columns count from 1: column 3 gives cursor 2, and 0 is treated like 1. For "abc" column 4, just
// after the text, is the last one accepted; a refused column leaves the cursor at its starting 1.
TEST(InputLine, SetColumn) {
  struct Case {
    int16_t column;
    int16_t report;
    int cursor;
  };
  for (const Case& c :
       {Case{0, 0, 0}, Case{1, 0, 0}, Case{3, 0, 2}, Case{4, 0, 3}, Case{5, ResBadPosition, 1},
        Case{-3, ResBadPosition, 1}, Case{12, ResBadPosition, 1}}) {
    LineFixture f(10, "abc", 1);
    EXPECT_EQ(f.Send(MsgSetColumn, c.column), c.report) << c.column;
    EXPECT_EQ(f.line.cursor, c.cursor) << c.column;
  }
  // Column 5 is index 4, where the terminator of a four-character field lies. KeyRight and KeyEnd
  // stop at index 3 in such a field, so this state is reached by MsgSetColumn.
  LineFixture full(4, "abcd", 0);
  EXPECT_EQ(full.Send(MsgSetColumn, 5), 0) << "position maxLen itself is accepted";
  EXPECT_EQ(full.Send(MsgChar, 'x'), ResAtEnd) << "but nothing is stored in the last byte";
  EXPECT_EQ(full.Text(), "abcd");
  LineFixture templated(8, "12.34", 0);
  templated.line.literals = ".";
  EXPECT_EQ(templated.Send(MsgSetColumn, 3), ResBadPosition) << "on the template character";
}

TEST(InputLine, ATextLongerThanTheFieldShowsExactlyTheWidth) {
  // The cursor after the 26 letters takes the last of the 10 cells, so scroll is 26 - 10 + 1 = 17
  // and the nine letters from r on remain visible.
  LineFixture f(30, "abcdefghijklmnopqrstuvwxyz", 0, 10);
  f.Send(MsgEnd);
  EXPECT_EQ(f.line.cursor, 26);
  EXPECT_EQ(f.line.scroll, 17);
  f.Send(MsgDraw);
  EXPECT_EQ(f.Field(), "rstuvwxyz ");
  // Drawing takes scroll as it stands and does not correct it, even though the cursor at 26 is now
  // outside the window.
  f.line.scroll = 3;
  f.Send(MsgDrawContents);
  EXPECT_EQ(f.Field(), "defghijklm");
  EXPECT_EQ(f.CellAt(5, 20), 0x0720) << "nothing past the width";
}

// Cursor 4 is the last cell of a field 5 wide. Moving to 5 needs scroll 5 - 5 + 1 = 1, which shows
// b to f; Home brings the window back to the start.
TEST(InputLine, RightScrollsWhenTheCursorLeavesTheWindow) {
  LineFixture f(30, "abcdefghijkl", 4, 5);
  EXPECT_EQ(f.Key(KeyRight), ResChanged);
  EXPECT_EQ(f.line.cursor, 5);
  EXPECT_EQ(f.line.scroll, 1);
  EXPECT_EQ(f.Field(), "bcdef");
  EXPECT_EQ(f.Key(KeyHome), ResChanged);
  EXPECT_EQ(f.line.scroll, 0);
}

// A cell holds the attribute in its high byte and the character in its low byte. markStart and
// markEnd are both inside the marked range, so b and c change colour, while the blanks up to
// column 17 keep the normal attribute.
TEST(InputLine, MarkedCharactersTakeTheMarkColour) {
  LineFixture f(10, "abcdef", 0, 8);
  f.line.markAttr = 0x4F;
  f.line.markStart = 1;
  f.line.markEnd = 2;
  f.Send(MsgDrawContents);
  EXPECT_EQ(f.CellAt(5, 10), 0x7061);
  EXPECT_EQ(f.CellAt(5, 11), 0x4F62);
  EXPECT_EQ(f.CellAt(5, 12), 0x4F63);
  EXPECT_EQ(f.CellAt(5, 13), 0x7064);
  EXPECT_EQ(f.CellAt(5, 17), 0x7020);
}

TEST(InputLine, LabelIsDrawnWithTheLine) {
  LineFixture f(10, "x", 0, 4);
  f.line.label = "Name:";
  f.line.labelRow = 5;
  f.line.labelCol = 2;
  f.Send(MsgDraw);
  EXPECT_EQ(f.ToolkitFixture::Text(5, 2, 5), "Name:");
  EXPECT_EQ(f.CellAt(5, 2), 0x074E);
  EXPECT_EQ(f.Field(), "x   ");
}

// The shape word has the first scan line in the high byte and the last in the low byte: 0x0607 is
// a thin line at the bottom, 0x0107 nearly a full cell. The grey Ins key toggles just like the
// plain one.
TEST(InputLine, InsertKeySwitchesModeAndShape) {
  LineFixture f(10, "", 0);
  EXPECT_EQ(f.Key(KeyIns), 0);
  EXPECT_EQ(f.line.insert, 0);
  EXPECT_EQ(f.tm->video().CursorShape(), 0x0607) << "overwrite: underline";
  EXPECT_EQ(f.Key(GreyKey(KeyIns)), 0);
  EXPECT_EQ(f.tm->video().CursorShape(), 0x0107) << "insert: block";
}

TEST(InputLine, ClearBufferAndReset) {
  LineFixture f(10, "abc", 2);
  f.line.modified = 1;
  f.line.exitKeys = nullptr;
  EXPECT_EQ(f.Send(MsgClearBuffer), 0);
  EXPECT_EQ(f.Text(), "");
  f.Send(MsgReset);
  EXPECT_EQ(f.line.cursor, 0);
  EXPECT_EQ(f.line.modified, 0);
  EXPECT_EQ(f.line.exitKeys, InputLineExitKeys);
  EXPECT_EQ(f.Send(13), 0);
}

// MsgRun returns after each change of the text, so a caller has to call it again until an exit key
// arrives. Three keys therefore give three reports.
TEST(InputLine, RunEndsOnEveryChangeAndOnExitKeys) {
  LineFixture f(10, "", 0);
  f.Send(MsgDraw);
  // The keys are queued before RunProgram starts, since MsgRun waits for them inside it.
  f.tm.TypeKeys({'h', 'i', KeyEnter}, 10 * kMillisecond, 10 * kMillisecond);
  std::vector<int16_t> reports;
  f.tm.RunProgram(
      [&] {
        int16_t r;
        do {
          r = f.Send(MsgRun);
          reports.push_back(r);
        } while (r != ResExitKey);
      },
      pc::kSecond);
  EXPECT_EQ(reports, (std::vector<int16_t>{ResChanged, ResChanged, ResExitKey}));
  EXPECT_EQ(f.Text(), "hi");
  EXPECT_EQ(f.line.lastKey, static_cast<int16_t>(KeyEnter));
  EXPECT_EQ(f.Field(), "hi" + std::string(18, ' '));
}

// Enter only ends the run, so the step from the dot at index 2 to index 3 is made by MsgRun
// itself.
TEST(InputLine, RunSkipsATemplateUnderTheCursor) {
  LineFixture f(8, "12.34", 2);
  f.line.literals = ".";
  f.tm.TypeKeys({KeyEnter}, 10 * kMillisecond);
  f.tm.RunProgram([&] { f.Send(MsgRun); }, pc::kSecond);
  EXPECT_EQ(f.line.cursor, 3);
}

// Column 13 less the field's start at 10 is index 3, the d. Column 25 still lies in the field but
// beyond the six characters, so the cursor goes to 6.
TEST(InputLine, APressPlacesTheCursorAndAPressElsewhereEndsTheRun) {
  LineFixture f(20, "abcdef", 0);
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.Send(MsgDraw);
  // Each press comes after a move to its cell: a press that moves the mouse is a drag.
  f.tm.MouseMove(13, 5, 5 * kMillisecond);
  f.tm.MousePress(pc::kMouseLeft, 13, 5, 10 * kMillisecond);  // on the d
  f.tm.MouseRelease(pc::kMouseLeft, 13, 5, 20 * kMillisecond);
  f.tm.MouseMove(25, 5, 35 * kMillisecond);
  f.tm.MousePress(pc::kMouseLeft, 25, 5, 40 * kMillisecond);  // past the text: End
  f.tm.MouseRelease(pc::kMouseLeft, 25, 5, 50 * kMillisecond);
  f.tm.MouseMove(13, 9, 65 * kMillisecond);
  f.tm.MousePress(pc::kMouseLeft, 13, 9, 70 * kMillisecond);  // another row
  int16_t result = -1;
  std::vector<int> cursors;
  // The two samples fall between the presses, at 30 and 60 ms, because the cursor would otherwise
  // be seen only after the run.
  f.tm->scheduler().Schedule(30 * kMillisecond, [&] { cursors.push_back(f.line.cursor); });
  f.tm->scheduler().Schedule(60 * kMillisecond, [&] { cursors.push_back(f.line.cursor); });
  f.tm.RunProgram([&] { result = f.Send(MsgRun); }, pc::kSecond);
  EXPECT_EQ(cursors, (std::vector<int>{3, 6}));
  EXPECT_EQ(result, ResMouseAway);
  EXPECT_EQ(f.line.lastKey, 0);
  // The last press has no release queued, so the recorded press is still there for the hit test.
  EXPECT_EQ(f.Send(MsgHitTest), ResMouseAway);
}

// The mouse state is written by hand and no event is queued, so MsgRun must end at once. The press
// is inside the field; it is the moved flag that ends the run, and lastKey 1 tells this from a
// press elsewhere, which leaves 0.
TEST(InputLine, APressWhileDraggingEndsTheRunWithLastKeyOne) {
  LineFixture f(20, "abcdef", 0);
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.tk.mouse.leftDown = 1;
  f.tk.mouse.leftPressRow = 5;
  f.tk.mouse.leftPressCol = 12;
  f.tk.mouse.moved = 1;
  EXPECT_EQ(f.Send(MsgRun), ResMouseAway);
  EXPECT_EQ(f.line.lastKey, 1);
  EXPECT_EQ(f.Send(MsgHitTest), ResHit) << "the label does not count, the field does";
}

}  // namespace
}  // namespace toolkit
