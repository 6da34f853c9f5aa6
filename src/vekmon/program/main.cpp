// vekmon: the monitor terminal for the VEK-CPU 8088 board, on this computer's terminal.
#include "console/console.h"
#include "session/program_session.h"
#include "vekmon/core/monitor.h"
#include "vekmon/terminal/startup.h"

int main(int argc, char** argv, char** envp) {
  session::ProgramInfo info{"vekmon", "[setup file]", "3.4"};
  info.notes =
      "The monitor terminal for the VEK-CPU 8088 board. Keys: F1 help, F2 printer copy, F3\n"
      "clear and ESC to the board, F4 directory, F5 settings, F6 restart, F10 quit.\n"
      "Ctrl+P, then 1 ... 9, 0 gives F1 ... F10 (for a terminal that keeps F1 or F10 for\n"
      "itself); Ctrl+P twice is one Ctrl+P.\n\n";
  info.functionKeys = true;
  // F6 restarts the monitor, whose ESC to the board makes an RFC 2217 link taken over by
  // another client connect again.
  info.takeBack = host::TakeBack::kRestartKey;
  int status = 0;
  auto session = session::ProgramSession::Create(info, argc, argv, envp, status);
  if (!session) return status;
  return session->Run([](pc::Machine& machine, int programArgc, const char* const* programArgv) {
    console::Console console(machine);
    auto monitor = std::make_unique<vekmon::Monitor>(machine, console);
    return vekmon::RunMonitorProgram(*monitor, programArgc, programArgv);
  });
}
