// The EDIT and A86 buttons: a command through the DOS command interpreter on a cleared
// screen, then the main screen back as it was.
#pragma once

#include "xfer/core/xfer.h"

namespace xfer {

inline constexpr char kEditorCommand[] = "edit";
inline constexpr char kAssemblerPrompt[] = "Rufen Sie den Assembler auf\n\r";
inline constexpr char kBackWithKeyText[] =
    "\n\rZur\x81"
    "ck mit Tastendruck";
inline constexpr char kFixedAssemblerText[] = "OHH............JE.............\n\r";

void RunEditor(Xfer& x);
// German edition: a typed command line and a key to come back; English: "idi2".
void RunAssembler(Xfer& x);

}  // namespace xfer
