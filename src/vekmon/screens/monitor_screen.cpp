/*
 * Draws the status line, clears the screen areas, prints in white and sends text to the printer.
 * DrawStatusLine narrows the window to row 25 for its work, then sets the monitor window and puts
 * the cursor back, so board output can go on where it stopped.
 */
#include "vekmon/screens/monitor_screen.h"

#include <cstring>

#include "vekmon/core/format_output.h"
#include "vekmon/files/message_file.h"

namespace vekmon {

void DrawStatusLine(Monitor& m) {
  console::Console& con = m.console;
  const console::Rect window = con.window();
  const int column = window.left + con.WhereColumn() - 1;
  const int row = window.top + con.WhereRow() - 1;
  con.SetWindow(1, 25, 80, 25);
  con.SetTextColour(m.setup.MenuTextColour);
  con.SetBackgroundColour(m.setup.MenuBackColour);
  con.ClearWindow();
  char line[kPathSize];
  // Filled in on a copy, so that the "(---)" mark is still in menuLineText for the next draw.
  std::memcpy(line, m.start.menuLineText, sizeof line);
  line[sizeof line - 1] = 0;
  if (char* mark = std::strstr(line, "(---)"))
    std::memcpy(mark, m.PrinterEcho ? "(an) " : "(aus)", 5);
  con.GoTo(2, 1);
  PrintFormat(m, line);
  SetMonitorWindow(m);
  con.GoTo(column, row);
}

void ClearMonitorScreen(Monitor& m, bool withStatusLine) {
  if (!withStatusLine) {
    m.console.SetWindow(1, 1, 80, 25);
    m.console.ClearWindow();
    return;
  }
  m.console.SetBackgroundColour(m.setup.MonitorBackColour);
  m.console.ClearWindow();
  DrawStatusLine(m);
  // The first clear acted on the window the caller had set; this one acts on the monitor window
  // DrawStatusLine leaves active.
  m.console.ClearWindow();
}

void ClearMonitorWindow(Monitor& m) {
  m.console.ClearWindow();
}

int16_t PrintLineToPrinter(Monitor& m, const char* text) {
  if (m.start.ActivePrinterPort == 0) return 255;
  for (const char* p = text; *p; ++p) {
    pc::Regs r;
    r.set_ah(0x00);
    r.set_al(static_cast<uint8_t>(*p));
    // The BIOS counts printers from 0, so port 1 is passed as 0.
    r.dx = static_cast<uint16_t>(m.start.ActivePrinterPort - 1);
    m.machine.Int86(0x17, r);
    const uint8_t status = r.ah();
    // Bit 0 is a timeout and bit 3 an I/O error; characters before the failing one have already
    // been sent.
    if (status & 0x09) return status;
  }
  return 0;
}

void PrintInWhite(Monitor& m, const char* format) {
  m.console.SetTextColour(kWhite);
  PrintFormat(m, format);
  m.console.SetTextColour(m.setup.MonitorTextColour);
}

void PrintMessageInWhite(Monitor& m, int16_t number) {
  m.console.SetTextColour(kWhite);
  PrintMessage(m, number);
  m.console.SetTextColour(m.setup.MonitorTextColour);
}

}  // namespace vekmon
