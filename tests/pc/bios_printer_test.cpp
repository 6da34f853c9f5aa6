/*
 * Drives the int 17h printer service on a test machine and checks the registers it hands back. The
 * fixture installs three targets, the middle one null, and DX picks the port. Each target answers
 * with a status set by the test and keeps the bytes it accepted.
 */
#include "pc/bios/bios_printer.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/bios/bios_data_area.h"
#include "support/test_machine.h"

namespace pc {
namespace {

// A target that keeps what it printed and answers with the status it is given.
struct RecordingPrinter : Printer {
  uint8_t status = kPrinterNotBusy | kPrinterSelected;
  std::string printed;
  int initialised = 0;
  uint8_t Print(uint8_t byte) override {
    if (!(status & (kPrinterTimeout | kPrinterIoError))) printed += static_cast<char>(byte);
    return status;
  }
  uint8_t Initialise() override {
    ++initialised;
    return status;
  }
  uint8_t Status() override { return status; }
};

class BiosPrinterTest : public ::testing::Test {
 protected:
  BiosPrinterTest() { InstallBiosPrinter(tm.machine(), {&lpt1, nullptr, &lpt3}); }
  Regs Call(uint8_t function, uint8_t al, uint16_t port) {
    Regs r;
    r.set_ah(function);
    r.set_al(al);
    r.dx = port;
    tm->Int86(0x17, r);
    return r;
  }

  TestMachine tm;
  RecordingPrinter lpt1, lpt3;
};

TEST_F(BiosPrinterTest, FunctionsReturnTheTargetsStatus) {
  struct Case {
    const char* what;
    uint8_t status;
  };
  const Case cases[] = {
      {"ready", kPrinterNotBusy | kPrinterSelected},
      {"write failed", kPrinterIoError},
      {"timed out", kPrinterTimeout},
      {"paper out", kPrinterPaperOut | kPrinterIoError | kPrinterSelected},
      {"unused bits masked", kPrinterNotBusy | kPrinterSelected | 0x06},
  };
  for (const Case& c : cases) {
    lpt3.status = c.status;
    lpt3.printed.clear();
    // The last case adds 0x06 to the ready status, and the service has to return the ready status
    // alone.
    const uint8_t expected = c.status & ~0x06;
    EXPECT_EQ(Call(0x00, 'P', 2).ah(), expected) << c.what;
    EXPECT_EQ(Call(0x01, 0, 2).ah(), expected) << c.what;
    EXPECT_EQ(Call(0x02, 0, 2).ah(), expected) << c.what;
    const bool failed = c.status & (kPrinterTimeout | kPrinterIoError);
    EXPECT_EQ(lpt3.printed, failed ? "" : "P") << c.what;
  }
  // One initialise call for each of the five cases, the failing ones included.
  EXPECT_EQ(lpt3.initialised, 5);
  EXPECT_EQ(lpt1.printed, "") << "each port has its own target";
}

TEST_F(BiosPrinterTest, APortWithoutATargetLeavesTheRegistersAsTheyCame) {
  // Port 1 is the null target; 3 and 0xFFFF lie beyond the three installed.
  for (const uint16_t port : {1, 3, 0xFFFF}) {
    for (const uint8_t function : {0x00, 0x01, 0x02}) {
      const Regs r = Call(function, 'x', port);
      EXPECT_EQ(r.ah(), function) << port;
      EXPECT_EQ(r.al(), 'x') << port;
    }
  }
  // A program that clears a port's entry in the BIOS data area hides it.
  tm->memory().WriteWord(bda::kSegment, bda::kLptBase, 0);
  // Zero here is the function number coming back in AH, not a status.
  EXPECT_EQ(Call(0x00, 'x', 0).ah(), 0x00);
  EXPECT_EQ(lpt1.printed, "");
}

TEST_F(BiosPrinterTest, BiosDataAreaListsThePortsWithATarget) {
  // Each entry is a word, so port i is at kLptBase + 2 * i; the null target leaves a zero.
  const uint16_t expected[3] = {0x378, 0, 0x3BC};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tm->memory().ReadWord(bda::kSegment, static_cast<uint16_t>(bda::kLptBase + 2 * i)),
              expected[i]);
  }
  // The top two bits of the equipment word count the printers: two targets, so 2.
  EXPECT_EQ(tm->memory().ReadWord(bda::kSegment, bda::kEquipment) >> 14, 2);
}

}  // namespace
}  // namespace pc
