// Fuzz target for the toolkit's dialog manager: a dialog of an input line (with template
// characters or without), a list view with marks and two push buttons, driven by arbitrary key
// words and mouse moves, presses and releases. No input crashes it, hangs it or writes past a
// buffer (the line's buffer is exactly maxLen + 1 bytes), and the line's buffer invariant (the
// text ends by index maxLen and every byte after it is zero) holds after every key.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dosrt/exit_list.h"
#include "fuzz_pc.h"
#include "pc/machine/machine.h"
#include "toolkit/button.h"
#include "toolkit/char_filter.h"
#include "toolkit/mouse.h"
#include "toolkit/toolkit.h"

namespace {

using namespace toolkit;

constexpr pc::Nanos kGap = 10 * pc::kMillisecond;

const uint16_t kKeys[] = {KeyEsc,      KeyBackspace, KeyTab,      KeyShiftTab,  KeyEnter,
                          KeyPadEnter, KeySpace,     KeyCtrlLeft, KeyCtrlRight, KeyCtrlEnd,
                          KeyCtrlHome, KeyHome,      KeyUp,       KeyPgUp,      KeyLeft,
                          KeyRight,    KeyEnd,       KeyDown,     KeyPgDn,      KeyIns,
                          KeyDel,      0x1E00,       0x2C00,      0x1E61,       0x342E};

struct LimitReached {};

// The line under test; libFuzzer gives the handler no context to reach it by.
InputLine* gLine = nullptr;

void CheckLine() {
  const InputLine& l = *gLine;
  const size_t length = strnlen(l.buffer, static_cast<size_t>(l.maxLen) + 1);
  if (length > static_cast<size_t>(l.maxLen)) __builtin_trap();
  for (int i = static_cast<int>(length); i <= l.maxLen; ++i) {
    if (l.buffer[i] != 0) __builtin_trap();
  }
  if (l.cursor < 0 || l.cursor > l.maxLen || l.scroll < 0 || l.scroll > l.maxLen) __builtin_trap();
}

int16_t CheckingHandler(Toolkit& tk, DialogState& state) {
  CheckLine();
  return StandardHandler(tk, state);
}

void Schedule(pc::Machine& m, pc::Nanos at, const uint8_t* event, uint8_t& buttons) {
  const uint8_t kind = event[0];
  const int col = event[1] % 80;
  const int row = event[2] % 25;
  if (kind < 0xA0) {
    const uint16_t key = kind < 0x80 ? kKeys[kind % std::size(kKeys)]
                                     : static_cast<uint16_t>(event[1] << 8 | event[2]);
    m.scheduler().Schedule(at, [&m, key] {
      m.keyboard().PushKey(key);
      CheckLine();
    });
    return;
  }
  uint8_t next = buttons;
  if (kind < 0xC0)
    next |= pc::kMouseLeft;
  else if (kind < 0xE0)
    next &= ~pc::kMouseLeft;
  else if (kind & 1)
    next ^= pc::kMouseRight;
  buttons = next;
  m.scheduler().Schedule(at, [&m, col, row, next] { m.mouse().Report(col, row, next); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  session::Pc virtualPc(fuzzing::FuzzPc());
  pc::Machine& machine = virtualPc.machine();
  pc::TimeGuard guard(machine, fuzzing::kWatchdogCalls);
  dosrt::ExitList exits;
  Toolkit tk(machine, exits);
  if (data[1] & 1) machine.video().SetMode(1);
  MouseInit(tk, 1);

  const int maxLen = 1 + data[0] % 30;
  std::vector<char> buffer(static_cast<size_t>(maxLen) + 1, 0);
  InputLine line{};
  InputLineProc(tk, MsgInit, line);
  line.buffer = buffer.data();
  line.maxLen = static_cast<int16_t>(maxLen);
  line.width = static_cast<int16_t>(1 + data[0] / 30 % 20);
  line.row = 2;
  line.col = 5;
  line.label = "File:";
  if (data[1] & 2) line.literals = ".:";
  if (data[1] & 4) line.charClass = ClassWildPath | ClassUpper;
  gLine = &line;

  const char* names[] = {"A.COM", "B.TXT", "C.HEX", "D.BIN", "E",   "F.F",  "G.GGG", "H",
                         "I.I",   "J.J",   "K.K",   "L.L",   "<..", "<SRC", nullptr};
  std::vector<uint8_t> marks(14, 0);
  ListView list{};
  ListViewProc(tk, MsgInit, list);
  list.items = names;
  list.top = 4;
  list.left = 2;
  list.bottom = static_cast<int16_t>(5 + data[1] / 8 % 8);
  list.right = static_cast<int16_t>(3 + data[1] / 64 * 12);
  if (data[1] & 8) list.marks = marks.data();

  Button load{}, cancel{};
  for (Button* b : {&load, &cancel}) {
    ButtonProc(tk, MsgInit, *b);
    b->top = b->bottom = b->textRow = 20;
  }
  load.left = load.textCol = 2;
  load.right = 5;
  load.text = "LOAD";
  cancel.left = cancel.textCol = 10;
  cancel.right = 15;
  cancel.text = "CANCEL";
  cancel.framed = 1;
  cancel.top = 19;
  cancel.bottom = 21;

  ControlDesc controls[] = {{KindInputLine, &line, nullptr, CheckingHandler},
                            {KindListView, &list, nullptr, nullptr},
                            {KindButton, &load, nullptr, nullptr},
                            {KindButton, &cancel, nullptr, nullptr},
                            {0, nullptr, nullptr, nullptr}};
  DialogState state{};
  DialogProc(tk, DlgInit, controls, state);
  DialogProc(tk, DlgAllocBuffers, controls, state);
  line.buffer = buffer.data();  // the exact-size buffer, so a write past it is caught
  DialogProc(tk, DlgResetDraw, controls, state);

  uint8_t buttons = 0;
  pc::Nanos at = machine.Now() + kGap;
  for (size_t i = 2; i + 3 <= size; i += 3, at += kGap)
    Schedule(machine, at, data + i, buttons);

  // Run the dialog again whenever it closes, until the input is used up.
  const pc::Nanos until = at + pc::kSecond;
  const pc::EventId sentinel = machine.scheduler().Schedule(until + 1, [] {});
  guard.SetTimeLimit(until, [] { throw LimitReached{}; });
  try {
    while (machine.Now() < until) {
      DialogProc(tk, DlgRun, controls, state);
      CheckLine();
      if (state.current < 0 || state.current >= state.count) __builtin_trap();
      machine.Idle();
    }
  } catch (const LimitReached&) {
  }
  guard.SetTimeLimit(std::nullopt);
  machine.scheduler().Cancel(sentinel);
  DialogProc(tk, DlgFreeBuffers, controls, state);
  CheckLine();
  return 0;
}
