// The toolkit's state for one program: the screen and mouse records, the clock words, the
// cursor stack, the directory list and the error box's save area. The program's context owns
// one, made with its machine and the run-time's exit list, and passes it to every toolkit call.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dosrt/exit_list.h"
#include "pc/machine/machine.h"
#include "toolkit/cursor_stack.h"
#include "toolkit/dialog.h"
#include "toolkit/directory.h"
#include "toolkit/dos_error_box.h"
#include "toolkit/dos_helpers.h"
#include "toolkit/file_picker.h"
#include "toolkit/input_line.h"
#include "toolkit/list_view.h"
#include "toolkit/mouse.h"
#include "toolkit/screen_info.h"
#include "toolkit/speaker.h"
#include "toolkit/widget.h"

namespace toolkit {

struct Toolkit {
  Toolkit(pc::Machine& machine, dosrt::ExitList& exits) : machine(machine), exits(exits) {}
  // Takes MouseShutdown off the exit list and, if the event routine is still installed,
  // resets the driver, so the driver never calls into a toolkit that is gone.
  ~Toolkit();
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  pc::Machine& machine;
  dosrt::ExitList& exits;

  ScreenInfo screen{};
  int16_t mousePresent = 0;
  MouseState mouse{};
  int mouseShutdownId = -1;  // the exit list's entry for MouseShutdown, -1 none
  ClockWords clock{};
  WidgetColours colours{};
  std::array<char, kDefaultLineBufferSize> defaultLineBuffer{};
  ListScrollChars listScroll{};
  LineBufferAllocator lineBuffers = HeapLineBuffers();
  std::vector<char*> dialogBuffers;  // what DlgAllocBuffers gave and DlgFreeBuffers takes back
  CursorStack cursors{};
  DirList dir{};
  FindRecord findRecord{};
  ErrorBoxSave errorBox{};
  FilePicker picker{};
};

}  // namespace toolkit
