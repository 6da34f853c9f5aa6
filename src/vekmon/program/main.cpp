// vekmon: the monitor terminal for the VEK-CPU 8088 board, on this computer's terminal.
#include "console/console.h"
#include "session/program_session.h"
#include "vekmon/core/monitor.h"
#include "vekmon/terminal/startup.h"

int main(int argc, char** argv, char** envp) {
  // F6 restarts the monitor, whose ESC to the board makes an RFC 2217 link taken over by
  // another client connect again.
  const session::ProgramInfo info{"vekmon", "[setup file]",    "3.4", "", nullptr,
                                  true,     "F6 takes it back"};
  int status = 0;
  auto session = session::ProgramSession::Create(info, argc, argv, envp, status);
  if (!session) return status;
  return session->Run([](pc::Machine& machine, int programArgc, const char* const* programArgv) {
    console::Console console(machine);
    auto monitor = std::make_unique<vekmon::Monitor>(machine, console);
    return vekmon::RunMonitorProgram(*monitor, programArgc, programArgv);
  });
}
