#include "host/serial_device_link.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "host/serial_device_open.h"
#include "host/serial_device_termios.h"
#include "serial_link_test_support.h"
#include "support/set_host_clock.h"
#include "support/test_machine.h"

namespace host {
namespace {

using host_test::FakePort;
using host_test::Pump;

constexpr pc::ModemInputs kReady{true, true, false, true};

// A pseudo terminal pair: the link opens the slave by path, the test plays the far end on
// the master.
struct Pty {
  int master = -1;
  std::string path;
  Pty() {
    int slave = -1;
    char name[64];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    close(slave);  // the link holds the only slave descriptor, so closing the master hangs it up
    fcntl(master, F_SETFL, O_NONBLOCK);
    path = name;
  }
  ~Pty() { Close(); }
  void Close() {
    if (master >= 0) close(master);
    master = -1;
  }
};

class SerialDeviceLinkTest : public testing::Test {
 protected:
  std::unique_ptr<SerialDeviceLink> OpenLink(const std::string& path) {
    std::string error;
    auto link = SerialDeviceLink::Open(
        tm.machine(), {path, "COM2", [this](std::string text) { notices.push_back(text); }}, error);
    if (!link) ADD_FAILURE() << error;
    if (!link) return link;
    link->Connect(&port);
    // The PC ready to receive, as a program that set up its UART has it.
    link->SetModemOutputs({.dtr = true, .rts = true});
    return link;
  }
  std::vector<uint8_t> ReadMaster(size_t count, SerialDeviceLink& link) {
    std::vector<uint8_t> got;
    Pump(tm.machine(), link, [&] {
      uint8_t buffer[4096];
      const ssize_t n = read(pty.master, buffer, sizeof buffer);
      if (n > 0) got.insert(got.end(), buffer, buffer + n);
      return got.size() >= count;
    });
    return got;
  }

  pc::TestMachine tm;
  Pty pty;
  FakePort port;
  std::vector<std::string> notices;
};

TEST_F(SerialDeviceLinkTest, PseudoTerminalHasNoModemLinesAndReadsReady) {
  auto link = OpenLink(pty.path);
  ASSERT_TRUE(link);
  EXPECT_FALSE(link->hasModemLines());
  ASSERT_FALSE(port.inputs.empty());
  EXPECT_EQ(port.inputs.back(), kReady);
}

// A pseudo terminal keeps the rate but always shows 8 data bits without parity, so only the
// rate can be seen here.
TEST_F(SerialDeviceLinkTest, RateReachesTheDeviceAtTheIdlePoint) {
  const pc::LineFormat formats[] = {{9600, 8, 'N', 1},
                                    {115200, 8, 'N', 1},
                                    {19200, 7, 'E', 2},
                                    {300, 5, 'O', 1},
                                    {16457, 8, 'N', 1} /* divisor 7: no standard rate */,
                                    {1200, 8, 'M', 1},
                                    {2400, 8, 'S', 2}};
  auto link = OpenLink(pty.path);
  ASSERT_TRUE(link);
  for (const pc::LineFormat& format : formats) {
    const uint32_t before = DeviceRate(pty.master);
    link->SetLineFormat(format);
    EXPECT_EQ(DeviceRate(pty.master), before);
    link->BeforeWait();
    EXPECT_EQ(DeviceRate(pty.master), format.baud);
  }
}

TEST_F(SerialDeviceLinkTest, BytesCrossBothWays) {
  auto link = OpenLink(pty.path);
  ASSERT_TRUE(link);
  link->SetLineFormat({115200, 8, 'N', 1});
  const std::vector<uint8_t> down = {'K', 'M', 'D', 0x00, 0xFF, 0x1B, '\r'};
  ASSERT_EQ(write(pty.master, down.data(), down.size()), ssize_t(down.size()));
  EXPECT_TRUE(Pump(tm.machine(), *link, [&] { return port.received.size() >= down.size(); }));
  EXPECT_EQ(port.received, down);

  const std::vector<uint8_t> up = {'S', 0xFF, 0x00, '\n', 0x80};
  for (uint8_t byte : up)
    link->Transmit(byte);
  EXPECT_EQ(ReadMaster(up.size(), *link), up);
}

// At the end nobody waits any more: Drain alone puts the bytes into the device, and they stay
// readable at the far end after the link has closed it.
TEST_F(SerialDeviceLinkTest, DrainSendsWhatWaitsBeforeTheLinkCloses) {
  auto link = OpenLink(pty.path);
  ASSERT_TRUE(link);
  link->SetLineFormat({300, 8, 'N', 1});
  const std::string bytes = "last words\x1b";
  for (char c : bytes)
    link->Transmit(static_cast<uint8_t>(c));
  link->Drain(tm.Now() + pc::kSecond);
  link.reset();
  char buffer[64];
  const ssize_t n = read(pty.master, buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), bytes);
}

// A pty cannot pause its far end: the link holds what arrives while the program's RTS is low.
TEST_F(SerialDeviceLinkTest, ReceivedBytesWaitWhileThePcHoldsRtsLow) {
  auto link = OpenLink(pty.path);
  ASSERT_TRUE(link);
  link->SetModemOutputs({.dtr = true, .rts = false});
  const std::string text = "held";
  ASSERT_EQ(write(pty.master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  Pump(
      tm.machine(), *link, [] { return false; }, 300);
  EXPECT_TRUE(port.received.empty());
  link->SetModemOutputs({.dtr = true, .rts = true});
  EXPECT_TRUE(Pump(tm.machine(), *link, [&] { return port.received.size() == text.size(); }));
}

// The UART's FIFO holds 16 bytes and the program empties it when it gets round to it; the
// link must keep every byte the device gave it until then.
TEST_F(SerialDeviceLinkTest, NoByteLostWhileTheFifoIsFull) {
  auto link = OpenLink(pty.path);
  ASSERT_TRUE(link);
  link->SetLineFormat({115200, 8, 'N', 1});
  std::vector<uint8_t> sent(1 << 20);
  std::mt19937 random(7);
  for (uint8_t& byte : sent)
    byte = static_cast<uint8_t>(random());

  size_t written = 0;
  int round = 0;
  port.room = 16;
  const bool done = Pump(
      tm.machine(), *link,
      [&] {
        if (written < sent.size()) {
          const ssize_t n = write(pty.master, sent.data() + written, sent.size() - written);
          if (n > 0) written += static_cast<size_t>(n);
        }
        // Every third round the program is busy and takes nothing; otherwise it empties
        // the FIFO a few hundred times, as its interrupt handler would.
        for (int drain = 0; ++round % 3 != 0 && drain < 256 && port.room == 0; ++drain) {
          port.room = 16;
          link->RoomAvailable();
        }
        return port.received.size() == sent.size();
      },
      200000);
  ASSERT_TRUE(done) << port.received.size() << " of " << sent.size();
  EXPECT_TRUE(port.received == sent);
}

TEST_F(SerialDeviceLinkTest, HangupIsToldAndTheDeviceReopensWhenItReturns) {
  const std::filesystem::path dir = testing::TempDir() + "/vek_hangup_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::filesystem::path device = dir / "ttyVEK";
  std::filesystem::remove(device);
  std::filesystem::create_symlink(pty.path, device);
  auto link = OpenLink(device);
  ASSERT_TRUE(link);

  // The adapter is pulled out: its device node goes with it.
  pty.Close();
  std::filesystem::remove(device);
  EXPECT_TRUE(Pump(tm.machine(), *link, [&] { return !link->connected(); }));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "COM2: " + device.string() + " disconnected, waiting for it to return");
  EXPECT_EQ(port.inputs.back(), pc::ModemInputs{});

  tm.RunFor(2 * SerialDeviceLink::kReopenPeriod);  // still gone: retried, quietly
  EXPECT_FALSE(link->connected());
  EXPECT_EQ(notices.size(), 1u);

  Pty back;  // it is plugged in again under the same name, and another program takes it first
  const int other = open(back.path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  const std::filesystem::path fresh = dir / "ttyVEK.new";
  std::filesystem::create_symlink(back.path, fresh);
  std::filesystem::rename(fresh, device);
  tm.RunFor(SerialDeviceLink::kReopenPeriod);
  EXPECT_FALSE(link->connected());
  std::string name;
  std::getline(std::ifstream("/proc/self/comm"), name);
  EXPECT_EQ(notices.back(), "COM2: " + device.string() + ": in use by process " +
                                std::to_string(getpid()) + " (" + name +
                                "), waiting for it to be free");
  close(other);
  tm.RunFor(SerialDeviceLink::kReopenPeriod);
  ASSERT_TRUE(link->connected());
  EXPECT_EQ(notices.back(), "COM2: " + device.string() + " connected again");
  EXPECT_EQ(port.inputs.back(), kReady);

  ASSERT_EQ(write(back.master, "ok", 2), 2);
  EXPECT_TRUE(Pump(tm.machine(), *link, [&] { return port.received.size() == 2; }));
  std::filesystem::remove_all(dir);
}

// The kernel gives a gone pty's number to the next pty made: while the link tries the name
// again, the number must not lead to another program's terminal (its keys, its modes).
TEST_F(SerialDeviceLinkTest, AHungUpPseudoTerminalsNumberGoesToNoOtherUntilTheLinkCloses) {
  auto link = OpenLink(pty.path);
  ASSERT_TRUE(link);
  const std::string path = pty.path;
  pty.Close();
  EXPECT_TRUE(Pump(tm.machine(), *link, [&] { return !link->connected(); }));
  {
    Pty other;
    EXPECT_NE(other.path, path);
    tm.RunFor(3 * SerialDeviceLink::kReopenPeriod);
    EXPECT_FALSE(link->connected());
    EXPECT_EQ(notices.size(), 1u);
  }
  link.reset();
  EXPECT_TRUE(Pty().path == path || access(path.c_str(), F_OK) == 0)
      << "the number stays taken after the link closed";
}

TEST_F(SerialDeviceLinkTest, SecondOpenIsRefusedNamingTheHolder) {
  auto link = OpenLink(pty.path);
  ASSERT_TRUE(link);
  std::string error;
  EXPECT_FALSE(SerialDeviceLink::Open(tm.machine(), {pty.path, "COM3", {}}, error));
  std::string name;
  std::getline(std::ifstream("/proc/self/comm"), name);
  EXPECT_EQ(error,
            pty.path + ": in use by process " + std::to_string(getpid()) + " (" + name + ")");
}

// A pseudo terminal whose far end stays open keeps its modes after the link closes: the link
// gives up its exclusive hold, so the next session opens it.
TEST_F(SerialDeviceLinkTest, APseudoTerminalOpensAgainAfterTheLinkCloses) {
  for (int session = 0; session < 2; ++session) {
    auto link = OpenLink(pty.path);
    ASSERT_TRUE(link) << "session " << session;
  }
}

// Another program holds the device with TIOCEXCL and no lock: root would get in past it, any
// other user is refused; both are told who holds it.
TEST_F(SerialDeviceLinkTest, AnExclusiveHolderWithoutALockIsNamed) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(pty.path.c_str(), O_RDWR | O_NOCTTY);
    ioctl(fd, TIOCEXCL);
    [[maybe_unused]] ssize_t n = write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  std::string error;
  EXPECT_FALSE(SerialDeviceLink::Open(tm.machine(), {pty.path, "COM1", {}}, error));
  std::string name;
  std::getline(std::ifstream("/proc/" + std::to_string(holder) + "/comm"), name);
  EXPECT_EQ(error, pty.path + ": in use by process " + std::to_string(holder) + " (" + name + ")");
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(SerialDeviceLinkTest, OpenFailuresSayWhy) {
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {"/dev/vek-no-such-tty", "/dev/vek-no-such-tty: no such device"},
      {"/dev/null", "/dev/null: not a serial device"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(SerialDeviceLink::Open(tm.machine(), {c.path, "COM1", {}}, error));
    EXPECT_EQ(error, c.error);
  }
}

// The hint names the device's own group and the command, for whichever group that is.
TEST(SerialDevicePermission, HintNamesTheDevicesGroupAndTheCommand) {
  char pattern[] = "/tmp/vek-device-XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  close(fd);
  const group* tty = getgrnam("tty");
  if (tty == nullptr || chown(pattern, static_cast<uid_t>(-1), tty->gr_gid) != 0) {
    std::remove(pattern);
    GTEST_SKIP() << "cannot give a file the group tty";
  }
  EXPECT_EQ(PermissionHint(pattern),
            "permission denied: the device belongs to the group tty; add your user to it with "
            "'sudo usermod -aG tty $USER', then log in again");
  if (chown(pattern, static_cast<uid_t>(-1), 0) == 0) {  // root's group: no group to join
    EXPECT_EQ(PermissionHint(pattern),
              "permission denied: ask the administrator for access to the device");
  }
  std::remove(pattern);
}

// Bytes that come while the link holds its reads wait in the device and arrive together once
// the hold has passed; at 9600 baud the hold is four character times, at 115200 there is none.
TEST(SerialDeviceReadHold, BytesDuringTheHoldArriveWhenItEndsAndNoneIsLost) {
  auto owned = std::make_unique<vek::testing::SetHostClock>();
  vek::testing::SetHostClock* clock = owned.get();
  pc::Machine machine(std::move(owned));
  Pty pty;
  std::string error;
  auto link = SerialDeviceLink::Open(machine, {pty.path, "COM1", {}}, error);
  ASSERT_TRUE(link) << error;
  FakePort port;
  link->Connect(&port);
  auto arrive = [&](const char* bytes) {
    ASSERT_EQ(write(pty.master, bytes, std::strlen(bytes)), ssize_t(std::strlen(bytes)));
    pollfd ready{link->PollFd(), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
  };

  link->SetLineFormat({9600, 8, 'N', 1});
  arrive("ab");
  link->OnPollReady(POLLIN);
  EXPECT_EQ(std::string(port.received.begin(), port.received.end()), "ab");
  EXPECT_FALSE(link->PollEvents() & POLLIN) << "held";
  arrive("cd");
  clock->host = 4 * pc::CharacterTime(pc::LineFormat{9600, 8, 'N', 1});
  machine.Idle();  // the hold ends
  EXPECT_TRUE(link->PollEvents() & POLLIN);
  machine.Idle();  // the next wait finds what waited in the device
  EXPECT_EQ(std::string(port.received.begin(), port.received.end()), "abcd");

  link->SetLineFormat({115200, 8, 'N', 1});
  arrive("e");
  link->OnPollReady(POLLIN);
  EXPECT_TRUE(link->PollEvents() & POLLIN) << "not held at 115200";
  EXPECT_EQ(std::string(port.received.begin(), port.received.end()), "abcde");
}

}  // namespace
}  // namespace host
