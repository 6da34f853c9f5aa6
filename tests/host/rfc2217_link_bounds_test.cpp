// The RFC 2217 link against servers that misbehave: one that never stops sending telnet
// commands, one that repeats requests it was refused and never reads, and a port that another
// client keeps taking over. The link must stay responsive, bounded and quiet.
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/rfc2217_link.h"
#include "serial_link_test_support.h"
#include "support/test_machine.h"

namespace host {
namespace {

using host_test::FakePort;
using host_test::Pump;
using namespace rfc2217;

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& piece, size_t times) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < times; ++i)
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  return bytes;
}

size_t Waiting(int fd) {
  int count = 0;
  ioctl(fd, FIONREAD, &count);
  return static_cast<size_t>(count);
}

// The link on one end of a socket pair; the test plays the server on the other.
class HostileServerTest : public testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
    server = ends[1];
    const int big = 4 << 20;  // room for more than one wake-up's share
    setsockopt(server, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    link = Rfc2217Link::OnSocket(
        tm.machine(), {"127.0.0.1", 7000, "COM1", [this](std::string text) { notices += text; }},
        ends[0]);
    link->Connect(&port);
  }
  void TearDown() override {
    link.reset();
    close(server);
  }
  // Writes as much of `bytes` as the socket takes now; how much that was.
  size_t Offer(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = send(server, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }
  std::vector<uint8_t> TakeAll() {
    std::vector<uint8_t> all;
    uint8_t buffer[4096];
    for (ssize_t n; (n = recv(server, buffer, sizeof buffer, 0)) > 0;)
      all.insert(all.end(), buffer, buffer + n);
    return all;
  }
  bool PumpUntilRead() {
    return Pump(tm.machine(), *link, [&] { return Waiting(link->PollFd()) == 0; });
  }

  pc::TestMachine tm;
  FakePort port;
  std::unique_ptr<Rfc2217Link> link;
  int server = -1;
  std::string notices;
};

struct Flood {
  const char* name;
  std::vector<uint8_t> start;  // sent once
  std::vector<uint8_t> piece;  // repeated until the socket is full
  std::vector<uint8_t> end;    // closes what the flood left open
};

const Flood kFloods[] = {
    {"EndlessSubnegotiation", {kIac, kSb, kOptionComPort, 107}, {'A'}, {kIac, kSe}},
    {"LongSubnegotiations",
     {},
     [] {
       std::vector<uint8_t> one = {kIac, kSb, kOptionComPort, 107};
       one.insert(one.end(), 100000, 'B');
       one.insert(one.end(), {kIac, kSe});
       return one;
     }(),
     {}},
    {"Negotiations", {}, {kIac, kDo, 99, kIac, kWill, 98}, {}},
};

class CommandFloodTest : public HostileServerTest, public testing::WithParamInterface<Flood> {};

// One wake-up reads its share and returns, whatever the server still has queued; the flood
// costs the link nothing but time, and the data after it arrives.
TEST_P(CommandFloodTest, OneWakeUpReadsABoundedShareAndTheLinkStays) {
  const Flood& flood = GetParam();
  ASSERT_EQ(Offer(flood.start), flood.start.size());
  const std::vector<uint8_t> lots = Repeat(flood.piece, (1 << 20) / flood.piece.size());
  const size_t offered = Offer(lots);
  ASSERT_GT(Waiting(link->PollFd()), Rfc2217Link::kReceivePerWake + 4096)
      << "the socket holds too little to show the bound";
  link->OnPollReady(POLLIN);
  EXPECT_GT(Waiting(link->PollFd()), 0u) << "one wake-up read everything the server sent";

  // The rest of the flood (whole pieces only), its end, and data behind it.
  const size_t cut = offered % flood.piece.size();
  std::vector<uint8_t> rest;
  if (cut != 0)
    rest.assign(flood.piece.begin() + static_cast<std::ptrdiff_t>(cut), flood.piece.end());
  rest.insert(rest.end(), flood.end.begin(), flood.end.end());
  for (const char c : std::string("AFTER"))
    rest.push_back(static_cast<uint8_t>(c));
  for (size_t sent = 0; sent < rest.size();) {
    sent += Offer({rest.begin() + static_cast<std::ptrdiff_t>(sent), rest.end()});
    PumpUntilRead();
    TakeAll();
  }
  EXPECT_TRUE(Pump(tm.machine(), *link, [&] { return port.received.size() >= 5; }));
  EXPECT_EQ(std::string(port.received.end() - std::min<size_t>(5, port.received.size()),
                        port.received.end()),
            "AFTER");
  EXPECT_TRUE(link->connected());
}

INSTANTIATE_TEST_SUITE_P(Floods, CommandFloodTest, testing::ValuesIn(kFloods),
                         [](const auto& info) { return std::string(info.param.name); });

size_t Count(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& piece) {
  size_t count = 0;
  for (auto at = bytes.begin();
       (at = std::search(at, bytes.end(), piece.begin(), piece.end())) != bytes.end(); ++at)
    ++count;
  return count;
}

TEST_F(HostileServerTest, ARefusedOptionIsRefusedOnceHoweverOftenItIsAsked) {
  ASSERT_EQ(Offer(Repeat({kIac, kDo, 99, kIac, kWill, 98}, 1000)), 6000u);
  ASSERT_TRUE(PumpUntilRead());
  const std::vector<uint8_t> answers = TakeAll();
  EXPECT_EQ(Count(answers, {kIac, kWont, 99}), 1u);
  EXPECT_EQ(Count(answers, {kIac, kDont, 98}), 1u);
}

// A server that asks and asks and never reads: what waits for it stays under the bound, and
// past it the connection is dropped with a notice.
TEST_F(HostileServerTest, AServerThatNeverReadsIsDroppedAtTheBound) {
  const std::vector<uint8_t> requests = Repeat({kIac, kDo, 99, kIac, kWill, 98}, 10000);
  size_t most = 0;
  for (int i = 0; i < 16 * 1024 && link->connected(); ++i) {
    Offer(requests);
    if (link->connected()) link->OnPollReady(POLLIN);
    for (int b = 0; b < 1024 && link->connected(); ++b)
      link->Transmit(static_cast<uint8_t>(b));
    if (link->connected()) link->BeforeWait();
    most = std::max(most, link->queuedBytes());
  }
  EXPECT_FALSE(link->connected());
  EXPECT_LE(most, Rfc2217Options{}.transmitLimit + Rfc2217Link::kTransmitBatch);
  EXPECT_GE(Rfc2217Options{}.transmitLimit, 1024u * 1024u) << "room for a slow server's pause";
  EXPECT_NE(notices.find("COM1: rfc2217://127.0.0.1:7000 does not read what is sent"),
            std::string::npos)
      << notices;
}

// --- A port that another client takes over ----------------------------------------------------

// A loopback listener the test accepts from and closes by hand, as ser2net's kickolduser closes
// the connection of the client before.
class TakeOverTest : public testing::Test {
 protected:
  void SetUp() override {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    std::string error;
    link = Rfc2217Link::Open(
        tm.machine(),
        {"127.0.0.1", ntohs(address.sin_port), "COM1",
         [this](std::string text) { notices.push_back(text); }, TakeBack::kRestartKey},
        error);
    ASSERT_TRUE(link) << error;
    link->Connect(&port);
  }
  void TearDown() override {
    link.reset();
    close(listener);
  }
  // Accepts the link's connection (waiting for it in rounds of the link's pump) and closes it
  // after `lasting` of the machine's time.
  bool AcceptAndClose(pc::Nanos lasting) {
    int accepted = -1;
    Pump(tm.machine(), *link, [&] {
      if (accepted < 0) accepted = accept(listener, nullptr, nullptr);
      return accepted >= 0 && link->connected();
    });
    if (accepted < 0) return false;
    tm.RunFor(lasting);
    close(accepted);
    Pump(tm.machine(), *link, [&] { return !link->connected(); });
    tm.RunFor(Rfc2217Link::kReconnectPeriod + pc::kMillisecond);
    return true;
  }
  bool NoConnectionComes() {
    tm.RunFor(5 * pc::kSecond);
    Pump(
        tm.machine(), *link, [] { return false; }, 200);
    const int accepted = accept(listener, nullptr, nullptr);
    if (accepted >= 0) close(accepted);
    return accepted < 0;
  }

  pc::TestMachine tm;
  FakePort port;
  std::unique_ptr<Rfc2217Link> link;
  int listener = -1;
  std::vector<std::string> notices;
};

TEST_F(TakeOverTest, ConnectionsThatLastAreMadeAgainEveryTime) {
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(AcceptAndClose(Rfc2217Link::kShortConnection + pc::kSecond)) << round;
    EXPECT_FALSE(link->takenOver()) << round;
  }
}

struct TakeBackCase {
  const char* name;
  void (*use)(Rfc2217Link& link);
};

const TakeBackCase kTakeBacks[] = {
    {"AByteSent", [](Rfc2217Link& link) { link.Transmit(0x1B); }},
    {"DtrRaised",
     [](Rfc2217Link& link) {
       link.SetModemOutputs({true, true});
     }},
};

class TakeBackTest : public TakeOverTest, public testing::WithParamInterface<TakeBackCase> {};

// The second connection the server closes soon after it was made: the port has another
// client. The link says so and waits until the program uses the line again.
TEST_P(TakeBackTest, TwoShortConnectionsStopTheReconnectsUntilTheLineIsUsed) {
  ASSERT_TRUE(AcceptAndClose(pc::kSecond));
  EXPECT_FALSE(link->takenOver());
  ASSERT_TRUE(AcceptAndClose(pc::kSecond));
  EXPECT_TRUE(link->takenOver());
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(),
            "COM1: the port was taken over by another connection; F6 takes it back");
  EXPECT_TRUE(NoConnectionComes());

  GetParam().use(*link);
  int accepted = -1;
  EXPECT_TRUE(Pump(tm.machine(), *link, [&] {
    if (accepted < 0) accepted = accept(listener, nullptr, nullptr);
    return accepted >= 0 && link->connected();
  }));
  EXPECT_FALSE(link->takenOver());
  if (accepted >= 0) close(accepted);
  Pump(tm.machine(), *link, [&] { return !link->connected(); });
  tm.RunFor(Rfc2217Link::kReconnectPeriod + pc::kMillisecond);

  // Taken back, the port is held through one more short connection: the client that had it,
  // whose long connection the server closed, reconnects once and then gives way.
  ASSERT_TRUE(AcceptAndClose(pc::kSecond));
  EXPECT_FALSE(link->takenOver());
  ASSERT_TRUE(AcceptAndClose(pc::kSecond));
  EXPECT_TRUE(link->takenOver());
}

INSTANTIATE_TEST_SUITE_P(Uses, TakeBackTest, testing::ValuesIn(kTakeBacks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
