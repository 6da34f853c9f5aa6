#include "host/printer_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/printer_target_command.h"

namespace host {
namespace {

class PrinterTargetTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing::TempDir() + "/vek_printer_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Read(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static uint8_t PrintAll(pc::Printer& printer, std::string_view text) {
    uint8_t status = printer.Status();
    for (char c : text)
      status = printer.Print(static_cast<uint8_t>(c));
    return status;
  }

  std::string dir;
};

TEST_F(PrinterTargetTest, FileIsCreatedThenAppendedTo) {
  const std::string path = dir + "/lpt1.txt";
  {
    auto printer = MakePrinterTarget(path);
    EXPECT_EQ(printer->Status(), 0x90);
    EXPECT_FALSE(std::filesystem::exists(path)) << "created before anything was printed";
    EXPECT_EQ(PrintAll(*printer, "first\r\n"), 0x90);
  }
  auto again = MakePrinterTarget(path);
  EXPECT_EQ(PrintAll(*again, "second\r\n"), 0x90);
  EXPECT_EQ(Read("lpt1.txt"), "first\r\nsecond\r\n");
}

TEST_F(PrinterTargetTest, FailuresGiveTheIoErrorStatus) {
  const struct {
    std::string setting;
  } cases[] = {
      {dir + "/no/such/dir/lpt1.txt"},  // cannot be opened
      {"/dev/full"},                    // every write fails
      {"|exit 0"},                      // the command is gone before the byte
  };
  for (const auto& c : cases) {
    auto printer = MakePrinterTarget(c.setting);
    uint8_t status = 0;
    // A command may still be starting when the first byte goes: its pipe takes a few.
    for (int i = 0; i < 100000 && status != pc::kPrinterIoError; ++i)
      status = printer->Print('x');
    EXPECT_EQ(status, pc::kPrinterIoError) << c.setting;
  }
}

// Nothing waits on a FIFO: without a reader it is a printer that is not ready, a reader that
// stops reading makes it time out, and a reader that leaves makes it fail.
TEST_F(PrinterTargetTest, AFifoNeverMakesTheProgramWait) {
  const std::string path = dir + "/fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  auto printer = MakePrinterTarget(path);
  EXPECT_EQ(printer->Print('a'), pc::kPrinterIoError) << "no reader";
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(PrintAll(*printer, "bc"), 0x90);
  char got[4] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 2);
  EXPECT_STREQ(got, "bc");
  uint8_t status = 0x90;
  for (int i = 0; i < (1 << 21) && status == 0x90; ++i)
    status = printer->Print('x');
  EXPECT_EQ(status, pc::kPrinterTimeout) << "a full pipe";
  close(reader);
  EXPECT_EQ(printer->Print('y'), pc::kPrinterIoError) << "the reader gone";
}

// The host tells why a file printer fails, naming the file, once for a run of failures.
TEST_F(PrinterTargetTest, AFailingFileIsToldOnceWithItsPathAndTheReason) {
  const struct {
    std::string setting;
    std::string notice;
  } cases[] = {
      {dir + "/no/such/dir/lpt1.txt", dir + "/no/such/dir/lpt1.txt: No such file or directory"},
      {"/dev/full", "/dev/full: No space left on device"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> notices;
    auto printer = MakePrinterTarget(c.setting, [&](std::string text) { notices.push_back(text); });
    EXPECT_EQ(PrintAll(*printer, "KMD >\r"), pc::kPrinterIoError) << c.setting;
    EXPECT_EQ(notices, std::vector<std::string>{c.notice});
  }
}

TEST_F(PrinterTargetTest, CommandGetsTheBytesOnItsInput) {
  {
    auto printer = MakePrinterTarget("|cat > '" + dir + "/out.prn'");
    EXPECT_EQ(PrintAll(*printer, "00 01 02\r\n\f"), 0x90);
  }  // closing waits for the command to finish
  EXPECT_EQ(Read("out.prn"), "00 01 02\r\n\f");
}

TEST_F(PrinterTargetTest, CommandThatStopsReadingTimesOut) {
  CommandPrinterTarget printer("sleep 30", 0);
  uint8_t status = 0x90;
  // The pipe takes its buffer's worth, then the byte has nowhere to go.
  for (int i = 0; i < (1 << 22) && status == 0x90; ++i)
    status = printer.Print('x');
  EXPECT_EQ(status, pc::kPrinterTimeout);
  EXPECT_EQ(printer.Status(), pc::kPrinterTimeout);
}

TEST_F(PrinterTargetTest, InitialiseRestartsAnEndedCommand) {
  CommandPrinterTarget printer("cat >> '" + dir + "/restart.prn'; exit 0", 2000);
  EXPECT_EQ(PrintAll(printer, "a"), 0x90);
}

}  // namespace
}  // namespace host
