// A small program on the real clock for the terminal's end-to-end tests: it draws a known
// screen (colours, box characters, blink), lists the key words it receives in hex, shows the
// mouse position, resets the mouse driver on 'm' (which switches the terminal's mouse
// reporting on), draws a second frame on 'x', runs a shell command on the real terminal on
// 'r' and ends on 'q'.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "host/terminal.h"
#include "pc/machine/machine.h"
#include "session/pc_assembly.h"

namespace {

constexpr int kLogTop = 10;
constexpr int kLogRows = 12;
constexpr int kWordsPerRow = 16;

void Put(pc::Machine& machine, int row, int col, std::string_view text, uint8_t attr) {
  for (char ch : text)
    machine.video().PutCell(row, col++, static_cast<uint8_t>(ch), attr);
}

void DrawFrame(pc::Machine& machine, int frame) {
  const uint8_t title = frame == 1 ? 0x1F : 0x2E;
  const uint8_t box = frame == 1 ? 0x4E : 0x3C;
  for (int col = 0; col < 80; ++col)
    machine.video().PutCell(0, col, ' ', title);
  Put(machine, 0, 0, "VEK terminal demo", title);
  Put(machine, 1, 0, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB", box);
  Put(machine, 2, 0, frame == 1 ? "BLINK" : "STEADY", frame == 1 ? 0x8A : 0x0A);
  for (int n = 0; n < 16; ++n) {
    machine.video().PutCell(3, n, static_cast<uint8_t>('A' + n), static_cast<uint8_t>(n));
  }
  Put(machine, 4, 0, "\x01\xB0\xB1\xB2\xC4\xE1\x81\x9C\xFB", 0x07);
  Put(machine, 5, 0, frame == 1 ? "frame 1" : "frame 2", 0x07);
  Put(machine, kLogTop - 1, 0, "keys:", 0x07);
}

void LogKey(pc::Machine& machine, int index, uint16_t word) {
  const int slot = index % (kLogRows * kWordsPerRow);
  if (slot == 0) machine.video().Scroll(kLogTop, 0, kLogTop + kLogRows - 1, 79, 0, 0x07);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", word);
  Put(machine, kLogTop + slot / kWordsPerRow, (slot % kWordsPerRow) * 5, hex, 0x07);
}

void ShowMouse(pc::Machine& machine) {
  char text[64];
  std::snprintf(text, sizeof text, "mouse %d,%d buttons %d   ", machine.mouse().x() / 8,
                machine.mouse().y() / 8, machine.mouse().buttons());
  Put(machine, 7, 0, text, 0x07);
}

}  // namespace

int main() {
  session::Pc virtualPc({.clock = session::PcClock::kReal});
  pc::Machine& machine = virtualPc.machine();
  std::string error;
  if (!virtualPc.OpenTerminal({}, error)) {
    std::fprintf(stderr, "terminal_demo: %s\n", error.c_str());
    return 1;
  }
  host::Terminal* terminal = virtualPc.terminal();
  terminal->SetNotice("demo notice");
  DrawFrame(machine, 1);
  machine.video().SetCursor(0, kLogTop + kLogRows + 1, 0);
  int keys = 0;
  for (;;) {
    ShowMouse(machine);
    if (!machine.keyboard().HasKey()) {
      machine.Idle();
      continue;
    }
    const uint16_t word = machine.keyboard().WaitKey();
    if ((word & 0xFF) == 'q') break;
    if ((word & 0xFF) == 'r') {
      terminal->RunOnRealTerminal(
          [] { return std::system("echo child on the real terminal; read line"); });
      continue;
    }
    if ((word & 0xFF) == 'm') {
      pc::Regs regs{};
      regs.ax = 0;
      machine.Int86(0x33, regs);
      continue;
    }
    if ((word & 0xFF) == 'x') {
      DrawFrame(machine, 2);
      continue;
    }
    LogKey(machine, keys++, word);
  }
  Put(machine, kLogTop + kLogRows + 1, 0, "demo finished", 0x07);
  machine.video().SetCursor(0, kLogTop + kLogRows + 2, 0);
  terminal->Close();
  return 0;
}
