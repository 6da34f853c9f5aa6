// Running a command: 4Bh with COMMAND.COM /C (what the C runtime's system() does) or another
// program, through the host's command interpreter in the current DOS directory's host folder.
#include <string>
#include <string_view>

#include "pc/core/machine_services.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_error_codes.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_names.h"

namespace pc {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

bool IsCommandInterpreter(std::string_view program) {
  const size_t slash = program.find_last_of("\\/:");
  if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
  return DosEqual(program, "COMMAND.COM") || DosEqual(program, "COMMAND");
}

// The command line an exec request stands for: the text after /C for the interpreter, else
// the program and its tail.
std::string CommandLineOf(const DosExecRequest& request) {
  const std::string_view program = request.program ? request.program : "";
  std::string_view tail = Trimmed(request.commandTail ? request.commandTail : "");
  if (IsCommandInterpreter(program)) {
    if (tail.size() >= 2 && tail[0] == '/' && (tail[1] == 'C' || tail[1] == 'c'))
      return std::string(Trimmed(tail.substr(2)));
    return std::string(tail);
  }
  std::string line(program);
  if (!tail.empty()) line += " " + std::string(tail);
  return line;
}

}  // namespace

void DosFileSystem::Execute(Regs& r) {
  const auto* request = static_cast<const DosExecRequest*>(r.data);
  if (r.al() != 0x00 || !request) return Fail(r, kDosInvalidFunction);
  if (!shell_) return Fail(r, kDosFileNotFound);
  const int status = shell_->Run(CommandLineOf(*request), CurrentHostDirectory());
  if (status < 0) return Fail(r, kDosFileNotFound);
  lastReturnCode_ = static_cast<uint8_t>(status);
  Succeed(r);
}

// 4Dh: the exit code of the last program run (AH 0, a normal end).
void DosFileSystem::ReturnCode(Regs& r) {
  r.ax = lastReturnCode_;
  Succeed(r);
}

}  // namespace pc
