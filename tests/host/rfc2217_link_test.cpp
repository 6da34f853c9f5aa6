/*
 * Runs the RFC 2217 link against a live server on loopback. Each test gets its own server process,
 * which reports its TCP port through a pipe; SetUp opens a link to that port and waits until COM
 * port control is active, or skips the test when why() gives a reason. The tests then change the
 * line format, set modem outputs or transmit bytes, and look for the server's answer.
 */
#include "host/rfc2217_link.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "serial_link_test_support.h"
#include "support/test_machine.h"

namespace host {
namespace {

using host_test::FakePort;
using host_test::Pump;

// The pyserial RFC 2217 server script, started for one test and ended with it.
class PyserialServer {
 public:
  PyserialServer() {
    // Beside this source file, where the build found it.
    const std::string script =
        (std::filesystem::path(__FILE__).parent_path() / "rfc2217_link_server.py").string();
    if (access("/usr/bin/python3", X_OK) != 0) {
      why_ = "/usr/bin/python3 is not installed";
      return;
    }
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execl("/usr/bin/python3", "python3", script.c_str(), static_cast<char*>(nullptr));
      // When execl fails, _exit ends the child without running the exit handlers or flushing the
      // stdio buffers it copied from the test process.
      _exit(127);
    }
    // The parent must give up its own write end: a child that dies before replying then brings end
    // of file, where fgets would otherwise wait forever.
    close(out[1]);
    FILE* reply = fdopen(out[0], "r");
    char line[64] = {};
    if (!fgets(line, sizeof line, reply)) why_ = "the server script did not start";
    fclose(reply);
    if (std::string(line).starts_with("no-pyserial"))
      why_ = "python3-serial is not installed";
    else
      port_ = static_cast<uint16_t>(std::atoi(line));
  }
  ~PyserialServer() {
    // A failed fork leaves -1 here, and kill with -1 would signal every process this user may
    // signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // Empty when the server runs.
  const std::string& why() const { return why_; }
  uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
  std::string why_;
};

class Rfc2217LinkTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!server.why().empty()) GTEST_SKIP() << "RFC 2217 server not available: " << server.why();
    std::string error;
    link = Rfc2217Link::Open(tm.machine(), {"127.0.0.1", server.port(), "COM1", {}}, error);
    ASSERT_TRUE(link) << error;
    link->Connect(&port);
    ASSERT_TRUE(Pump(tm.machine(), *link, [&] { return link->comPortActive(); }));
  }
  // Compares the latest inputs only, so states passed through on the way to `wanted` do no harm.
  bool InputsBecome(const pc::ModemInputs& wanted) {
    return Pump(tm.machine(), *link,
                [&] { return !port.inputs.empty() && port.inputs.back() == wanted; });
  }

  // Members are destroyed in reverse order: the link goes first, while the port and machine it was
  // given still exist, and the server process ends last.
  PyserialServer server;
  pc::TestMachine tm;
  FakePort port;
  std::unique_ptr<Rfc2217Link> link;
};

TEST_F(Rfc2217LinkTest, ServerTakesTheLineFormat) {
  const pc::LineFormat formats[] = {
      {9600, 8, 'N', 1}, {1200, 7, 'E', 2}, {115200, 8, 'O', 1}, {300, 8, 'N', 2}};
  for (const pc::LineFormat& format : formats) {
    link->SetLineFormat(format);
    EXPECT_TRUE(Pump(tm.machine(), *link, [&] { return link->confirmedFormat() == format; }))
        << format.baud << " confirmed as " << link->confirmedFormat().baud;
  }
}

// The loop port shows RTS as CTS and DTR as DSR: each output line goes to the server and
// comes back as a modem-state notice.
TEST_F(Rfc2217LinkTest, ModemLinesBothWays) {
  // Outputs read DTR, RTS and inputs CTS, DSR, RI, DCD. DTR low with RTS high thus gives CTS high
  // and DSR low: {true, false, false, true}.
  const struct {
    pc::ModemOutputs out;
    pc::ModemInputs in;
  } cases[] = {
      {{true, true}, {true, true, false, true}},
      {{false, true}, {true, false, false, true}},
      {{true, false}, {false, true, false, true}},
      {{false, false}, {false, false, false, true}},
  };
  for (const auto& c : cases) {
    link->SetModemOutputs(c.out);
    EXPECT_TRUE(InputsBecome(c.in)) << "DTR " << c.out.dtr << " RTS " << c.out.rts;
  }
}

TEST_F(Rfc2217LinkTest, EveryByteValueComesBack) {
  link->SetLineFormat({115200, 8, 'N', 1});
  std::vector<uint8_t> sent;
  // 1024 bytes, among them 0xFF, telnet's escape byte, which has to be doubled on the wire and
  // come back single.
  for (int round = 0; round < 4; ++round)
    for (int value = 0; value < 256; ++value)
      sent.push_back(static_cast<uint8_t>(value));
  for (uint8_t byte : sent)
    link->Transmit(byte);
  EXPECT_TRUE(Pump(tm.machine(), *link, [&] { return port.received.size() >= sent.size(); }));
  EXPECT_EQ(port.received, sent);
}

// Drain alone puts the data on the socket: the loop port's echo comes back without the link
// being served again (read here straight from its socket).
TEST_F(Rfc2217LinkTest, DrainSendsWhatWaitsWithoutAnotherIdle) {
  link->SetLineFormat({115200, 8, 'N', 1});
  // The rate is settled first because nothing pumps the link after this point.
  ASSERT_TRUE(Pump(tm.machine(), *link, [&] { return link->confirmedFormat().baud == 115200; }));
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (char c : text)
    link->Transmit(static_cast<uint8_t>(c));
  link->Drain(tm.Now() + pc::kSecond);
  std::string echoed;
  // The raw stream can carry telnet commands beside the echo, and the echo may come in pieces, so
  // the text is searched for in all that has arrived. If nothing comes, 200 waits of 10 ms end the
  // loop after about two seconds.
  for (int i = 0; i < 200 && echoed.find(text) == std::string::npos; ++i) {
    pollfd fd{link->PollFd(), POLLIN, 0};
    if (poll(&fd, 1, 10) <= 0) continue;
    char buffer[256];
    const ssize_t n = recv(link->PollFd(), buffer, sizeof buffer, 0);
    if (n > 0) echoed.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_NE(echoed.find(text), std::string::npos);
}

}  // namespace
}  // namespace host
