// The baud buttons' line format reaches a host serial device exactly: 8 data bits, no parity,
// 2 stop bits at the button's rate, seen on a pseudo terminal's termios. (The RFC 2217 port's
// format is checked end to end against vekboard.)
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "console/console.h"
#include "dosrt/runtime.h"
#include "host/serial_device_link.h"
#include "pc/bios/bios_serial.h"
#include "pc/chips/uart16550.h"
#include "pc/machine/com_port.h"
#include "support/test_machine.h"
#include "xfer/core/xfer.h"
#include "xfer/screens/main_screen.h"

namespace xfer {
namespace {

TEST(LineFormat, EveryBaudButtonSetsTheDeviceTo8N2AtItsRate) {
  int master = -1, slave = -1;
  char name[64];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  pc::TestMachine tm;
  std::string error;
  auto link = host::SerialDeviceLink::Open(tm.machine(), {name, "COM1", [](std::string) {}}, error);
  ASSERT_TRUE(link) << error;
  {
    pc::Uart16550 uart(pc::ComPortWiring(tm.machine(), 1));
    uart.AttachLink(link.get());
    pc::InstallBiosSerial(tm.machine());
    console::Console console(tm.machine());
    dosrt::Runtime runtime(tm.machine());
    Xfer x(tm.machine(), console, runtime, kGermanEdition);
    const struct {
      uint8_t parameters;
      speed_t speed;
      bool twoStopBits;
    } cases[] = {{kLine1200, B1200, true},
                 {kLine2400, B2400, true},
                 {0xE3, B9600, false},  // 8N1, to see the stop bits move
                 {kLine4800, B4800, true},
                 {kLine9600, B9600, true}};
    for (const auto& c : cases) {
      InitialisePort(x, c.parameters);
      link->BeforeWait();  // the device follows at the next idle point
      termios tio{};
      ASSERT_EQ(tcgetattr(slave, &tio), 0);
      EXPECT_EQ(cfgetospeed(&tio), c.speed) << int(c.parameters);
      EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
      EXPECT_FALSE(tio.c_cflag & PARENB);
      EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits) << int(c.parameters);
    }
    uart.AttachLink(nullptr);
  }
  link.reset();
  close(slave);
  close(master);
}

}  // namespace
}  // namespace xfer
