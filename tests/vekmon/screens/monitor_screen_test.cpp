/*
 * Tests the output of a line to the printer and the drawing of the status line. The printer test
 * puts two fake printers behind the emulated BIOS and compares what each received with the status
 * handed back. The status line test draws with the cursor in the middle of the monitor window and
 * checks both the bottom row and that cursor, window and colours are as before.
 */
#include "vekmon/screens/monitor_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pc/bios/bios_printer.h"
#include "pc/bios/printer.h"
#include "vekmon/monitor_fixture.h"

namespace vekmon {
namespace {

// A printer that takes `accepts` bytes and then answers every byte with `failure`.
struct FailingPrinter : pc::Printer {
  int accepts = 1000;
  uint8_t failure = 0;
  std::string printed;
  uint8_t Print(uint8_t byte) override {
    // The count falls with each byte: with accepts = 2, K and M are kept and the third byte gets
    // the failure. A refused byte is not added to printed.
    if (accepts-- <= 0) return failure;
    printed += static_cast<char>(byte);
    return pc::kPrinterNotBusy | pc::kPrinterSelected;
  }
  uint8_t Initialise() override { return pc::kPrinterNotBusy; }
  uint8_t Status() override { return pc::kPrinterNotBusy; }
};

TEST(PrintLineToPrinter, StopsAtATimeOutOrAnIoErrorAndReportsTheStatus) {
  // Port 0 means no printer and gives 255. After an I/O error or a time-out the result is the
  // printer's status byte, 0x18 for I/O error plus selected; a line that ran through gives 0.
  const struct {
    int16_t port;
    int accepts;
    uint8_t failure;
    int16_t result;
    const char* onLpt1;
    const char* onLpt2;
  } cases[] = {
      {0, 1000, 0, 255, "", ""},
      {1, 1000, 0, 0, "KMD >", ""},
      {2, 1000, 0, 0, "", "KMD >"},
      {1, 2, pc::kPrinterIoError | pc::kPrinterSelected, 0x18, "KM", ""},
      {1, 0, pc::kPrinterTimeout, 0x01, "", ""},
      // Paper out alone does not stop the line.
      {1, 3, pc::kPrinterPaperOut | pc::kPrinterNotBusy, 0, "KMD", ""},
  };
  for (const auto& c : cases) {
    MonitorFixture f;
    FailingPrinter lpt1, lpt2;
    lpt1.accepts = lpt2.accepts = c.accepts;
    // Both printers behave alike, so only the port decides which of them has text afterwards.
    lpt1.failure = lpt2.failure = c.failure;
    pc::InstallBiosPrinter(f.tm.machine(), {&lpt1, &lpt2, nullptr});
    f.m.start.ActivePrinterPort = c.port;
    EXPECT_EQ(PrintLineToPrinter(f.m, "KMD >"), c.result) << c.port << " " << c.accepts;
    EXPECT_EQ(lpt1.printed, c.onLpt1);
    EXPECT_EQ(lpt2.printed, c.onLpt2);
  }
}

TEST(DrawStatusLine, KeepsTheCursorAndTheMonitorWindow) {
  MonitorFixture f;
  f.m.setup.MenuTextColour = 14;
  f.m.setup.MenuBackColour = 1;
  // Printed as a format: the language file doubles its percent signs.
  std::snprintf(f.m.start.menuLineText, kPathSize, "%s", "F1 Hilfe  F2 Drucker (---)  100%%");
  SetMonitorWindow(f.m);
  f.con.GoTo(33, 7);
  DrawStatusLine(f.m);
  // The drawing puts a blank in front, turns the dashes in the brackets into the printer's state,
  // "aus" here, and prints %% as one percent sign.
  EXPECT_EQ(f.tm.Row(24).substr(0, 34), " F1 Hilfe  F2 Drucker (aus)  100% ");
  // Text colour 14 on background 1 gives (1 << 4) | 14 = 0x1E. The last column is checked because
  // the text ends long before it.
  EXPECT_EQ(f.tm.Attr(24, 79), 0x1E) << "the whole row in the menu colours";
  EXPECT_EQ(f.con.WhereColumn(), 33);
  EXPECT_EQ(f.con.WhereRow(), 7);
  // The status line is on row 25, outside the monitor's window of 24 rows, so the window has to be
  // set back after drawing.
  EXPECT_EQ(f.con.window().bottom, 24);
  EXPECT_EQ(f.con.attribute(), (f.m.setup.MonitorBackColour << 4) | f.m.setup.MonitorTextColour);
}

}  // namespace
}  // namespace vekmon
