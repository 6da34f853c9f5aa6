#include "host/run_log.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "host/logged_link.h"

namespace host {
namespace {

// The board's end of the line: what the program transmitted, and a way to send it bytes.
class FakeBoard final : public pc::SerialLink {
 public:
  void Connect(pc::SerialPort* port) override { port_ = port; }
  void SetLineFormat(const pc::LineFormat&) override {}
  void SetModemOutputs(const pc::ModemOutputs&) override {}
  void Transmit(uint8_t byte) override { received += static_cast<char>(byte); }
  bool Send(const std::string& bytes) {
    for (char c : bytes)
      if (!port_->ReceiveByte(static_cast<uint8_t>(c))) return false;
    return true;
  }
  std::string received;

 private:
  pc::SerialPort* port_ = nullptr;
};

// The UART: takes what it has room for.
class FakeUart final : public pc::SerialPort {
 public:
  bool ReceiveByte(uint8_t byte) override {
    if (full) return false;
    taken += static_cast<char>(byte);
    return true;
  }
  void SetModemInputs(const pc::ModemInputs&) override {}
  std::string taken;
  bool full = false;
};

struct LogFixture {
  std::string path = "/tmp/vek-run-log-" + std::to_string(getpid()) + ".txt";
  pc::Nanos now = 0;
  std::unique_ptr<RunLog> log;
  FakeBoard* board = nullptr;
  FakeUart uart;
  std::unique_ptr<LoggedLink> link;

  explicit LogFixture(LogTime time) {
    std::filesystem::remove(path);
    std::string error;
    // 2026-12-25 00:00:00 UTC plus the machine's time.
    RunLog::Clocks clocks{[this] { return now; },
                          [this] { return 1798156800LL * pc::kSecond + now; }};
    log = RunLog::Open(path, time, clocks, "vekmon", error);
    if (!log) throw std::runtime_error(error);
    auto fake = std::make_unique<FakeBoard>();
    board = fake.get();
    link = std::make_unique<LoggedLink>(std::move(fake), *log, "COM1");
    link->Connect(&uart);
  }
  ~LogFixture() { std::filesystem::remove(path); }
  void At(double seconds) { now = static_cast<pc::Nanos>(seconds * pc::kSecond); }
  void Type(const std::string& bytes) {
    for (char c : bytes)
      link->Transmit(static_cast<uint8_t>(c));
  }
  // The file's lines after its first, which names the program and the date.
  std::vector<std::string> Lines() {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
};

// A session: the board's prompt and BEL, a command typed and echoed, an ESC. Each line is in
// the file as soon as it ends, with the time it ended; bytes pass on unchanged.
TEST(RunLog, EveryLineOfBothDirectionsWithItsTime) {
  LogFixture f(LogTime::Relative);
  f.At(0.5);
  ASSERT_TRUE(f.board->Send("\x07\r\nKMD >"));
  f.At(1.25);
  f.Type("D 0100\r");
  f.At(1.5);
  ASSERT_TRUE(f.board->Send("D 0100\r\n0100  BE 20\r\n"));
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{
                           "     0.500 COM1 < \\x07", "     1.250 COM1 > D 0100",
                           "     1.500 COM1 < KMD >D 0100", "     1.500 COM1 < 0100  BE 20"}));
  f.At(2);
  f.Type("\x1b\\");
  EXPECT_EQ(f.board->received, "D 0100\r\x1b\\");
  EXPECT_EQ(f.uart.taken, "\x07\r\nKMD >D 0100\r\n0100  BE 20\r\n");
  f.link.reset();  // the end writes what is left of a line
  EXPECT_EQ(f.Lines().back(), "     2.000 COM1 > \\x1b\\x5c");
}

TEST(RunLog, TimesOfDayOrNone) {
  const struct {
    LogTime time;
    std::string pattern;
  } cases[] = {
      {LogTime::Wall, R"(\d\d:\d\d:03\.250 COM1 < KMD >)"},
      {LogTime::None, "COM1 < KMD >"},
  };
  for (const auto& c : cases) {
    LogFixture f(c.time);
    f.At(3.25);
    ASSERT_TRUE(f.board->Send("KMD >\n"));
    ASSERT_EQ(f.Lines().size(), 1u);
    EXPECT_TRUE(std::regex_match(f.Lines()[0], std::regex(c.pattern))) << f.Lines()[0];
  }
}

// A byte the UART has no room for is offered again later: it is logged once, when taken.
TEST(RunLog, RefusedByteIsLoggedWhenTaken) {
  LogFixture f(LogTime::None);
  f.uart.full = true;
  EXPECT_FALSE(f.board->Send("A"));
  f.uart.full = false;
  ASSERT_TRUE(f.board->Send("A\n"));
  EXPECT_EQ(f.Lines(), std::vector<std::string>{"COM1 < A"});
}

TEST(RunLog, UnwritableFileIsRefusedByName) {
  std::string error;
  const auto log =
      RunLog::Open("/nonexistent-dir/run.log", LogTime::Wall,
                   {[] { return pc::Nanos{0}; }, [] { return pc::Nanos{0}; }}, "vekmon", error);
  EXPECT_EQ(log, nullptr);
  EXPECT_EQ(error, "--log /nonexistent-dir/run.log: No such file or directory");
}

}  // namespace
}  // namespace host
