// Critical errors: host failures that reach the program's int 24h handler.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>

#include "pc/bios/printer.h"
#include "pc/dos_fixture.h"
#include "support/failing_file_io.h"

namespace pc {
namespace {

// One call of the int 24h handler: AX with the drive and the flags, DI with the error code, and
// whether a data pointer came with it.
struct Call24 {
  uint16_t ax;
  uint16_t di;
  bool device;
};

class DosCritical : public ::testing::Test {
 protected:
  DosCritical() : dos(&io) {
    // The handler reads answer and returnValue at the time of each call, so a test can change them
    // between calls.
    dos.tm->SetVector(0x24, [this](Regs& r) {
      calls.push_back({r.ax, r.di, r.data != nullptr});
      r.set_al(answer);
      r.bx = returnValue;
    });
  }
  uint16_t OpenForWrite() {
    const DosResult created = dos.Create("OUT.BIN");
    EXPECT_TRUE(created.ok);
    return created.ax;
  }
  // Declared before dos, so that it exists when the machine takes its address and is destroyed
  // after it.
  FailingFileIo io;
  DosFixture dos;
  std::vector<Call24> calls;
  uint8_t answer = kCriticalFail;
  uint16_t returnValue = 0;
};

TEST_F(DosCritical, HostWriteErrorsReachTheHandlerWithDosCodes) {
  const struct {
    int error;
    uint16_t code;
  } cases[] = {{EROFS, kCriticalWriteProtect},
               {EIO, kCriticalWriteFault},
               {ENOSPC, kCriticalWriteFault},
               {ENXIO, kCriticalNotReady}};
  for (const auto& c : cases) {
    calls.clear();
    const uint16_t handle = OpenForWrite();
    // Armed only after the file is open, so that the failure hits the write and not the create.
    io.error = c.error;
    io.failures = 1;
    const DosResult r = dos.Write(handle, "data");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.ax, kDosFailOnInt24);
    ASSERT_EQ(calls.size(), 1u) << c.error;
    EXPECT_EQ(calls[0].di, c.code);
    // The mask keeps the drive number in AL and bit 15, which is set for a character device;
    // equality therefore also shows that bit 15 is clear.
    EXPECT_EQ(calls[0].ax & 0x80FF, kDriveC);  // a disk error on drive C:
    EXPECT_TRUE(calls[0].ax & 0x0100);         // during a write
    dos.Close(handle);
  }
}

TEST_F(DosCritical, TheAnswerDecidesWhatTheCallReturns) {
  const struct {
    uint8_t answer;
    bool ok;
    uint16_t ax;
    const char* file;
  } cases[] = {
      {kCriticalFail, false, kDosFailOnInt24, ""},
      {kCriticalAbort, false, kDosFailOnInt24, ""},
      {kCriticalRetry, true, 4, "data"},
      {kCriticalIgnore, true, 4, ""},
      {kCriticalReturnToProgram, false, kDosFileNotFound, ""},
  };
  for (const auto& c : cases) {
    answer = c.answer;
    // Handed back in BX for every answer, but only kCriticalReturnToProgram makes it the call's
    // error code.
    returnValue = kDosFileNotFound;
    const uint16_t handle = OpenForWrite();
    // With a single failure a retry succeeds on its second attempt and writes all four bytes.
    // Ignore reports four bytes as well, yet the file stays empty.
    io.failures = 1;
    const DosResult r = dos.Write(handle, "data");
    dos.Close(handle);
    EXPECT_EQ(r.ok, c.ok) << int(c.answer);
    EXPECT_EQ(r.ax, c.ax) << int(c.answer);
    EXPECT_EQ(dos.root.Read("OUT.BIN"), c.file) << int(c.answer);
  }
}

// DOS reports a disk that fills up in the middle of a write as a short count; the next write,
// with no room at all, is a write fault.
TEST_F(DosCritical, ADiskThatFillsUpGivesAShortWriteThenAWriteFault) {
  const uint16_t handle = OpenForWrite();
  // Room for three bytes takes "abc" of the six; the handler stays out of it until the next write
  // finds no room at all.
  io.spaceLeft = 3;
  const DosResult shortWrite = dos.Write(handle, "abcdef");
  EXPECT_TRUE(shortWrite.ok);
  EXPECT_EQ(shortWrite.ax, 3);
  EXPECT_TRUE(calls.empty());
  const DosResult full = dos.Write(handle, "def");
  EXPECT_FALSE(full.ok);
  EXPECT_EQ(full.ax, kDosFailOnInt24);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].di, kCriticalWriteFault);
  EXPECT_TRUE(dos.Close(handle).ok);
  EXPECT_EQ(dos.root.Read("OUT.BIN"), "abc");
}

TEST_F(DosCritical, AFailedCloseIsAnErrorAndTheHandleIsFree) {
  const uint16_t handle = OpenForWrite();
  EXPECT_TRUE(dos.Write(handle, "data").ok);
  io.closeError = EIO;
  const DosResult closed = dos.Close(handle);
  EXPECT_FALSE(closed.ok);
  EXPECT_EQ(closed.ax, kDosFailOnInt24);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].di, kCriticalWriteFault);
  // The second close finds no such handle, which shows that the failed one had released it.
  EXPECT_EQ(dos.Close(handle).ax, kDosInvalidHandle);
}

TEST_F(DosCritical, WithoutAProgramHandlerTheDefaultFailsTheCall) {
  // A second machine on the same failing I/O, with no int 24h handler set by the test.
  DosFixture plain(&io);
  const DosResult created = plain.Create("OUT.BIN");
  io.failures = 1;
  EXPECT_EQ(plain.Write(created.ax, "x").ax, kDosFailOnInt24);
}

TEST_F(DosCritical, OtherHostErrorsAreDosErrorCodes) {
  const uint16_t handle = OpenForWrite();
  // This error has a DOS code of its own, so the call returns that and the handler is not entered.
  io.error = EBADF;
  io.failures = 1;
  EXPECT_EQ(dos.Write(handle, "x").ax, kDosInvalidHandle);
  EXPECT_TRUE(calls.empty());
}

TEST_F(DosCritical, ARemovedMediumIsADriveNotReady) {
  TempDir stick;
  dos.drives.Map(0, stick.path());  // A:
  // Deleting the directory while the drive is still mapped to it plays the part of a medium taken
  // out.
  std::filesystem::remove_all(stick.path());
  const DosResult r = dos.Open("A:\\FILE.TXT");
  EXPECT_EQ(r.ax, kDosFailOnInt24);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].di, kCriticalNotReady);
  // Drive 0 is A:, and a clear bit 15 marks a disk error.
  EXPECT_EQ(calls[0].ax & 0x80FF, 0);
}

TEST_F(DosCritical, AFailingPrinterIsACharacterDeviceError) {
  uint8_t status = kPrinterNotBusy | kPrinterSelected;
  std::string printed;
  // Takes the place of the printer service. It captures status by reference, so the change below
  // affects the next write.
  dos.tm->SetVector(0x17, [&](Regs& r) {
    if (!(status & (kPrinterPaperOut | kPrinterIoError | kPrinterTimeout))) printed += char(r.al());
    r.set_ah(status);
  });
  // Handle 4 is the standard printer handle, open without a call to open it.
  EXPECT_TRUE(dos.Write(4, "ok").ok);
  status = kPrinterPaperOut | kPrinterSelected;
  const DosResult r = dos.Write(4, "lost");
  EXPECT_EQ(r.ax, kDosFailOnInt24);
  // Four bytes were to be written, but the handler is entered once: the fail answer ends the write
  // at the first error.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].ax & 0x8000);
  EXPECT_TRUE(calls[0].device);
  EXPECT_EQ(calls[0].di, kCriticalPaperOut);
  EXPECT_EQ(printed, "ok");
}

// A tmpfs mounted read-only, where this machine lets the test mount one.
TEST_F(DosCritical, AReadOnlyFileSystemIsWriteProtected) {
  TempDir mountPoint;
  if (::mount("vektest", mountPoint.path().c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
    GTEST_SKIP() << "mounting is not allowed here";
  // Built without the failing I/O, so the error comes from the host's own file system. It needs
  // its own handler, since the fixture's is set on the other machine.
  DosFixture real;
  real.tm->SetVector(0x24, [this](Regs& r) {
    calls.push_back({r.ax, r.di, false});
    r.set_al(kCriticalFail);
  });
  real.drives.Map(3, mountPoint.path());
  const DosResult r = real.Create("D:\\NEW.TXT");
  ::umount(mountPoint.path().c_str());
  // The checks come after the unmount, so an ASSERT that leaves the test early cannot leave the
  // file system mounted.
  EXPECT_EQ(r.ax, kDosFailOnInt24);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].di, kCriticalWriteProtect);
  // The low byte is the drive number, 3 for D:.
  EXPECT_EQ(calls[0].ax & 0xFF, 3);
}

}  // namespace
}  // namespace pc
