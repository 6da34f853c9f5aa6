// The receive path end to end on a real pseudo terminal: the far end writes 1 MiB of random
// bytes as fast as the pty takes them, the host link brings them through the UART and the
// receive handler, and a consumer that stops now and then takes them. The handler's RTS holds
// the bytes back while the backlog is large; nothing is lost or reordered.
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <random>
#include <thread>

#include "host/serial_device_link.h"
#include "session/pc_assembly.h"
#include "vekmon/serial/port_setup.h"
#include "vekmon/serial/rx_buffer.h"
#include "vekmon/serial/uart_driver.h"

namespace vekmon {
namespace {

TEST(PtyReceive, OneMebibyteReachesASlowConsumerWhole) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  session::Pc virtualPc({.clock = session::PcClock::kReal});
  pc::Machine& machine = virtualPc.machine();
  std::string error;
  auto link = host::SerialDeviceLink::Open(machine, {name, "COM1", {}}, error);
  ASSERT_TRUE(link) << error;
  {
    pc::Uart16550& uart = virtualPc.Connect(1, *link);
    SerialPortConfig port{ComPortBase(machine, 1), 4};
    RxBuffer rx;
    pc::InterruptHandler saved = SetUpMonitorPort(machine, port, 115200, rx);

    std::vector<uint8_t> bytes(1 << 20);
    std::mt19937 random(2026);
    for (uint8_t& b : bytes)
      b = static_cast<uint8_t>(random());
    std::atomic<bool> stop{false};
    std::thread writer([&] {
      size_t sent = 0;
      while (sent < bytes.size() && !stop) {
        pollfd p{master, POLLOUT, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n =
            write(master, bytes.data() + sent, std::min<size_t>(4096, bytes.size() - sent));
        if (n > 0) sent += static_cast<size_t>(n);
      }
    });
    size_t taken = 0, wrong = 0, firstWrong = 0;
    int maxUnread = 0;
    const pc::Nanos deadline = machine.Now() + 60 * pc::kSecond;
    while (taken < bytes.size() && machine.Now() < deadline) {
      maxUnread = std::max<int>(maxUnread, RxUnread(rx));
      const int b = TakeRxByte(machine, port, rx);
      if (b < 0) {
        machine.Idle();
        continue;
      }
      if (static_cast<uint8_t>(b) != bytes[taken] && wrong++ == 0) firstWrong = taken;
      // Slow at times: a pause of 100 ms (a modal screen) every 16 KiB lets a backlog build up.
      if (++taken % 16384 == 0) machine.Sleep(100 * pc::kMillisecond);
    }
    stop = true;
    writer.join();
    EXPECT_EQ(taken, bytes.size());
    EXPECT_EQ(wrong, 0u) << "first at " << firstWrong;
    EXPECT_LT(maxUnread, kRxBufferSize - 1) << "the buffer never reached its clamp";
    UartUninstall(machine, port.base, port.irq, saved);
    uart.AttachLink(nullptr);
  }
  close(master);
  close(slave);
}

}  // namespace
}  // namespace vekmon
