// The frame before a host call that may take long, on a pseudo terminal and the virtual
// clock: it goes out at once, inside the frame time that would otherwise hold it back, and
// only when something changed.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/terminal.h"
#include "support/test_machine.h"

namespace host {
namespace {

class TerminalShowNow : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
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
    Output();
  }
  void TearDown() override {
    terminal_.reset();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  // What the terminal wrote since the last call.
  std::string Output() {
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;)
      output.append(buffer, static_cast<size_t>(n));
    return output;
  }
  void Write(int col, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
      tm->memory().WriteByte(0xB800, static_cast<uint16_t>(2 * (col + i)), text[i]);
  }

  pc::TestMachine tm;
  int master_ = -1, slave_ = -1;
  std::unique_ptr<Terminal> terminal_;
};

TEST_F(TerminalShowNow, APendingChangeIsDrawnBeforeTheHostCallAndOnlyOnce) {
  tm.RunFor(100 * pc::kMillisecond);
  Write(0, "Listed");
  terminal_->Show(tm->View());
  EXPECT_NE(Output().find("Listed"), std::string::npos);
  // Within the frame time: a wait would book the frame for later.
  Write(0, "Reading...");
  tm->ShowPendingFrame();
  EXPECT_NE(Output().find("Reading"), std::string::npos);
  tm->ShowPendingFrame();
  tm.RunFor(100 * pc::kMillisecond);
  terminal_->Show(tm->View());
  EXPECT_EQ(Output(), "") << "nothing changed since: nothing more is written";
}

}  // namespace
}  // namespace host
