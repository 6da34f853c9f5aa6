// A fixture for the terminal on a pseudo terminal of its own and the virtual clock: the
// terminal opened on the slave side as xterm-256color, with no signal handling; `Output`
// reads what it wrote to the master side since the last call.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/terminal.h"
#include "support/test_machine.h"

namespace host::testing {

class PtyTerminalTest : public ::testing::Test {
 protected:
  explicit PtyTerminalTest(unsigned short rows) : rows_(rows) {}

  void SetUp() override {
    winsize size{};
    size.ws_row = rows_;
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
  std::string Output() {
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;)
      output.append(buffer, static_cast<size_t>(n));
    return output;
  }

  pc::TestMachine tm;
  std::unique_ptr<Terminal> terminal_;

 private:
  unsigned short rows_;
  int master_ = -1, slave_ = -1;
};

}  // namespace host::testing
