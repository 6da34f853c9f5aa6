#include "xfer/actions/external_tools.h"

#include <string>

#include "xfer/core/mouse_keys.h"
#include "xfer/core/screen.h"

namespace xfer {

namespace {

// Exit statuses of a command line the interpreter could not run (not executable, not found).
// The host's interpreter has then shown why and waited for a key itself.
constexpr int kCannotExecute = 126;
constexpr int kNotFound = 127;

void LeaveScreen(Xfer& x, int background) {
  MouseCall(x, kMouseHide);
  SetWindow(x, kWholeScreen);
  SaveScreen(x);
  DrawPanel(x, kWholeScreen, background, console::kWhite);
}

void ComeBack(Xfer& x) {
  x.console.ClearWindow();
  RestoreScreen(x);
  MouseCall(x, kMouseShow);
  x.LastKey = 0;
}

// DOS buffered input: at most kAssemblerCommandSize - 1 characters, ended by Enter.
std::string ReadCommandLine(Xfer& x) {
  uint8_t buffer[2 + kAssemblerCommandSize] = {kAssemblerCommandSize};
  pc::Regs r;
  r.set_ah(0x0A);
  r.data = buffer;
  x.machine.Int86(0x21, r);
  const int count = buffer[1] < kAssemblerCommandSize ? buffer[1] : kAssemblerCommandSize - 1;
  std::string line(reinterpret_cast<const char*>(buffer + 2), count);
  line.copy(x.assemblerCommand, kAssemblerCommandSize - 1);
  x.assemblerCommand[count] = 0;
  return line;
}

}  // namespace

void RunEditor(Xfer& x) {
  LeaveScreen(x, console::kLightGray);
  x.runtime.System(kEditorCommand);
  ComeBack(x);
}

void RunAssembler(Xfer& x) {
  // The program passes background 8, which shows black.
  LeaveScreen(x, console::kDarkGray);
  if (x.edition.assembler == AssemblerButton::kFixedCommand) {
    Print(x, "%s", kFixedAssemblerText);
    x.runtime.System(kAssemblerCommand);
  } else {
    Print(x, "%s", kAssemblerPrompt);
    const int status = x.runtime.System(ReadCommandLine(x));
    // One key for one message: when the command could not be run, the key that closed the
    // interpreter's message brings the screen back.
    if (status != kCannotExecute && status != kNotFound) {
      Print(x, "%s", kBackWithKeyText);
      WaitForKey(x);
    }
  }
  ComeBack(x);
}

}  // namespace xfer
