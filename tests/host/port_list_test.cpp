#include "host/port_list.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host/serial_device_open.h"
#include "support/child_process.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The slave of a pseudo terminal pair whose master the test keeps open.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
      throw std::runtime_error("pty");
    slave = ptsname(master);
  }
  ~Pty() { close(master); }
};

// A /dev and a /sys of our own: an adapter with a by-id name, one without, a built-in port the
// kernel found a UART for and one it did not.
struct Roots {
  fs::path root = fs::temp_directory_path() / ("vek-ports-" + std::to_string(getpid()));
  PortRoots roots{(root / "dev").string(), (root / "sys").string()};
  Roots() {
    fs::remove_all(root);
    fs::create_directories(root / "dev" / "serial" / "by-id");
    fs::create_directories(root / "sys" / "class" / "tty" / "ttyS0");
    fs::create_directories(root / "sys" / "class" / "tty" / "ttyS1");
    std::ofstream(root / "sys" / "class" / "tty" / "ttyS0" / "type") << "4\n";
    std::ofstream(root / "sys" / "class" / "tty" / "ttyS1" / "type") << "0\n";
  }
  ~Roots() { fs::remove_all(root); }
  void Link(const std::string& name, const std::string& target) const {
    fs::create_symlink(target, root / "dev" / name);
  }
};

TEST(PortList, ByIdFirstThenAdaptersAndPortsWithAUartEachWithItsState) {
  Pty byId, held, builtIn;
  Roots r;
  r.Link("serial/by-id/usb-FTDI_FT232R-if00-port0", byId.slave);
  r.Link("ttyUSB0", byId.slave);  // the same adapter: listed once, by its stable name
  r.Link("ttyACM0", held.slave);
  r.Link("ttyS0", builtIn.slave);
  r.Link("ttyS1", "/dev/null");  // no UART behind it
  r.Link("ttyS1x", "/dev/null");
  vek::testing::ChildProcess holder({"sh", "-c", "exec sleep 60 <>" + held.slave}, "/dev/null");
  for (int i = 0; i < 250 && DescribeDeviceHolder(held.slave).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  const std::vector<PortEntry> entries = ListSerialPorts(r.roots, {builtIn.slave, "/dev/vek-none"});
  const std::string dev = r.roots.dev;
  ASSERT_EQ(entries.size(), 4u) << FormatPortList(entries);
  EXPECT_EQ(entries[0].path, dev + "/serial/by-id/usb-FTDI_FT232R-if00-port0");
  EXPECT_EQ(entries[0].target, byId.slave);
  EXPECT_EQ(entries[0].state, "free");
  EXPECT_EQ(entries[1].path, dev + "/ttyACM0");
  EXPECT_TRUE(entries[1].state.starts_with("in use by process ")) << entries[1].state;
  EXPECT_EQ(entries[2].path, dev + "/ttyS0");
  EXPECT_EQ(entries[2].state, "free");
  EXPECT_EQ(entries[3].path, "/dev/vek-none");
  EXPECT_EQ(entries[3].state, "no such device");
  EXPECT_EQ(FormatPortList(entries).substr(0, entries[0].path.size() + byId.slave.size() + 11),
            entries[0].path + " -> " + byId.slave + ": free\n");
}

TEST(PortList, NoDeviceIsSaidSo) {
  Roots r;
  EXPECT_EQ(FormatPortList(ListSerialPorts(r.roots, {})), "No serial devices found.\n");
}

}  // namespace
}  // namespace host
