// xfer: the transfer tool for the VEK-CPU 8088 board, on this computer's terminal. Built
// twice: XFER_ENGLISH selects the English edition's texts and A86 button.
#include "console/console.h"
#include "dosrt/runtime.h"
#include "session/program_session.h"
#include "xfer/core/xfer.h"
#include "xfer/screens/main_screen.h"

namespace {

#if XFER_ENGLISH
constexpr const char* kName = "xfer-en";
constexpr const char* kLanguage = "en";
const xfer::Edition& kEdition = xfer::kEnglishEdition;
constexpr const char* kNotes =
    "Sends a file to the board under the modem-line handshake. The A86 button runs the\n"
    "command idi2: put a script of that name on PATH that starts the assembler of your\n"
    "choice. EDIT runs $VISUAL, $EDITOR or the first of editor, nano, vi.\n\n";
#else
constexpr const char* kName = "xfer";
constexpr const char* kLanguage = "de";
const xfer::Edition& kEdition = xfer::kGermanEdition;
constexpr const char* kNotes =
    "Sends a file to the board under the modem-line handshake (German edition; xfer-en is\n"
    "the English one). The A86 button asks for a command line and runs it. EDIT runs\n"
    "$VISUAL, $EDITOR or the first of editor, nano, vi.\n\n";
#endif

}  // namespace

int main(int argc, char** argv, char** envp) {
  // xfer reads none of the shipped data: its file manager shows the real directories alone.
  const session::ProgramInfo info{kName, "", "1.0", kNotes, kLanguage, false, 0};
  int status = 0;
  auto session = session::ProgramSession::Create(info, argc, argv, envp, status);
  if (!session) return status;
  return session->Run([](pc::Machine& machine, int, const char* const*) {
    console::Console console(machine);
    dosrt::Runtime runtime(machine);
    auto tool = std::make_unique<xfer::Xfer>(machine, console, runtime, kEdition);
    const int exitStatus = xfer::RunXfer(*tool);
    tool->exits.Run();
    return exitStatus;
  });
}
