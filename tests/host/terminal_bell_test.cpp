// The terminal's bell on a pseudo terminal, on the virtual clock: a flood of BELs from the
// board rings the host terminal a few times a second.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

#include "host/terminal.h"
#include "support/test_machine.h"

namespace host {
namespace {

class TerminalBell : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 26;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    setenv("TERM", "xterm-256color", 1);
    TerminalOptions options;
    options.fd = slave_;
    options.handleSignals = false;
    std::string error;
    terminal_ = Terminal::Open(tm.machine(), options, error);
    ASSERT_TRUE(terminal_) << error;
    Bells();
  }
  void TearDown() override {
    terminal_.reset();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  // The bells the terminal rang since the last call: BEL bytes that end no OSC sequence.
  int Bells() {
    char buffer[4096];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;)
      output_.append(buffer, static_cast<size_t>(n));
    const std::string plain = std::regex_replace(output_, std::regex("\x1b\\][^\x07]*\x07"), "");
    output_.clear();
    int count = 0;
    for (char c : plain)
      count += c == '\a';
    return count;
  }

  pc::TestMachine tm;
  int master_ = -1, slave_ = -1;
  std::unique_ptr<Terminal> terminal_;
  std::string output_;
};

TEST_F(TerminalBell, AThousandBelsInASecondRingFourTimes) {
  for (int i = 0; i < 1000; ++i) {
    terminal_->Bell();
    tm.RunFor(pc::kMillisecond);
  }
  EXPECT_EQ(Bells(), 4);
}

TEST_F(TerminalBell, BellsAQuarterOfASecondApartAllRing) {
  for (int i = 0; i < 5; ++i) {
    terminal_->Bell();
    tm.RunFor(BellLimiter::kGap);
  }
  EXPECT_EQ(Bells(), 5);
}

TEST_F(TerminalBell, TonesShareTheLimit) {
  for (int i = 0; i < 100; ++i) {
    terminal_->Tone(440);
    terminal_->Tone(0);
    terminal_->Bell();
    tm.RunFor(5 * pc::kMillisecond);
  }
  EXPECT_EQ(Bells(), 2);
}

}  // namespace
}  // namespace host
