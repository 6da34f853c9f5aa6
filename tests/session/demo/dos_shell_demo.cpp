// A small program for the command interpreter's end-to-end test, wired as every program is
// (host options, drives, terminal): it shows its current DOS directory, runs the command line
// it was given through DOS (COMMAND /C) on 'r', shows the command's exit status and ends on 'q'.
#include <string>

#include "console/console.h"
#include "dosrt/runtime.h"
#include "pc/core/regs.h"
#include "session/program_session.h"

namespace {

std::string CurrentDirectory(pc::Machine& machine) {
  char path[68] = {};
  pc::Regs r;
  r.set_ah(0x47);
  r.set_dl(0);  // the current drive
  r.data = path;
  machine.Int86(0x21, r);
  return std::string("\\") + path;
}

int RunDemo(pc::Machine& machine, int argc, const char* const* argv) {
  console::Console console(machine);
  dosrt::Runtime runtime(machine);
  const std::string command = argc > 1 ? argv[1] : "echo no command given";
  console.ClearWindow();
  runtime.Printf("DOS shell demo in %s\n'r' runs the command, 'q' ends\n",
                 CurrentDirectory(machine).c_str());
  for (;;) {
    const int key = console.ReadKey();
    if (key == 'q') return 0;
    if (key != 'r') continue;
    const int status = runtime.System(command);
    runtime.Printf("back, status %d\n", status);
  }
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  const session::ProgramInfo info{"dos_shell_demo", "[command line]", "1"};
  int status = 0;
  auto session = session::ProgramSession::Create(info, argc, argv, envp, status);
  if (!session) return status;
  return session->Run(RunDemo);
}
