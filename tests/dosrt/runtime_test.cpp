// system() and the critical-error hook of the runtime.
#include "dosrt/runtime.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "pc/dos_fixture.h"
#include "support/failing_file_io.h"

namespace dosrt {
namespace {

// Keeps the command line and host directory of each run at the same index and answers with
// `status`, which a test can change between calls.
class RecordingInterpreter : public pc::CommandInterpreter {
 public:
  int Run(const std::string& commandLine, const std::string& hostDirectory) override {
    lines.push_back(commandLine);
    directories.push_back(hostDirectory);
    return status;
  }
  std::vector<std::string> lines;
  std::vector<std::string> directories;
  int status = 0;
};

TEST(Runtime, SystemRunsTheLineInTheCurrentDirectoryAndReturnsItsStatus) {
  pc::DosFixture dos;
  RecordingInterpreter shell;
  dos.files().SetCommandInterpreter(&shell);
  dos.root.MakeDir("Work");
  // AH=3Bh changes the current directory. The DOS name is "WORK" but the host folder is "Work",
  // and the check on directories[0] wants the host's spelling.
  ASSERT_TRUE(dos.Path(0x3B, "WORK").ok);
  Runtime rt(dos.tm.machine());
  shell.status = 3;
  EXPECT_EQ(rt.System("a86 prog.asm"), 3);
  EXPECT_EQ(rt.System("edit"), 3);
  EXPECT_EQ(shell.lines, (std::vector<std::string>{"a86 prog.asm", "edit"}));
  EXPECT_EQ(shell.directories[0], std::filesystem::canonical(dos.root.At("Work")).string());
  shell.status = -1;
  EXPECT_EQ(rt.System("missing"), -1);
}

TEST(Runtime, ACriticalErrorHandlerCanReturnToTheProgramWithItsOwnError) {
  pc::FailingFileIo io;
  io.error = EIO;
  // Large enough that the flush and the direct write below both fail.
  io.failures = 1000;
  pc::DosFixture dos(&io);
  Runtime rt(dos.tm.machine());
  std::vector<uint16_t> codes;
  rt.SetCriticalErrorHandler([&](uint16_t word, uint16_t code, const char* device) {
    codes.push_back(code);
    EXPECT_EQ(word & 0xFF, pc::kDriveC);
    EXPECT_EQ(device, nullptr);
    return CriticalAnswer::ReturnToProgram(2);
  });
  auto out = rt.Open("OUT.BIN", "wb");
  ASSERT_TRUE(out);
  out->Puts("data");
  EXPECT_EQ(out->Flush(), kEof);
  EXPECT_TRUE(out->Error());
  // A single entry means the handler ran once for the flush: returning to the program ended the
  // write without another try.
  EXPECT_EQ(codes, std::vector<uint16_t>{pc::kCriticalWriteFault});
  // A write made directly, AH=40h with handle, count and data, shows what the program gets back:
  // carry set and the handler's own 2 in AX.
  pc::Regs r;
  r.set_ah(0x40);
  r.bx = out->handle();
  r.cx = 1;
  r.data = const_cast<char*>("x");
  dos.tm->Int86(0x21, r);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 2);
}

}  // namespace
}  // namespace dosrt
