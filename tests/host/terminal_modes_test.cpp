// The terminal's tty modes while the screen is up and the bytes around it, as curses set and
// sent them: the modes on a termios, the bytes and the modes on a pseudo terminal as
// xterm-256color.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/terminal.h"
#include "host/terminal_modes.h"
#include "support/test_machine.h"

namespace host {
namespace {

struct FlagCase {
  const char* name;
  tcflag_t termios::*field;
  tcflag_t flag;
  bool kept;
};

const FlagCase kFlags[] = {
    {"ECHO", &termios::c_lflag, ECHO, false},     {"ECHONL", &termios::c_lflag, ECHONL, false},
    {"ICANON", &termios::c_lflag, ICANON, false}, {"ISIG", &termios::c_lflag, ISIG, false},
    {"IEXTEN", &termios::c_lflag, IEXTEN, false}, {"ECHOE", &termios::c_lflag, ECHOE, true},
    {"ECHOKE", &termios::c_lflag, ECHOKE, true},  {"ICRNL", &termios::c_iflag, ICRNL, false},
    {"INLCR", &termios::c_iflag, INLCR, false},   {"IGNCR", &termios::c_iflag, IGNCR, false},
    {"IXON", &termios::c_iflag, IXON, false},     {"BRKINT", &termios::c_iflag, BRKINT, false},
    {"PARMRK", &termios::c_iflag, PARMRK, false}, {"IUTF8", &termios::c_iflag, IUTF8, true},
    {"IXANY", &termios::c_iflag, IXANY, true},    {"ONLCR", &termios::c_oflag, ONLCR, false},
    {"OPOST", &termios::c_oflag, OPOST, true},    {"CS8", &termios::c_cflag, CS8, true},
};

TEST(ScreenTtyModes, RawKeysWithoutEchoOrTranslationTheRestAsTheShellHadIt) {
  termios shell{};
  for (const FlagCase& c : kFlags)
    shell.*c.field |= c.flag;
  shell.c_cc[VMIN] = 0;
  shell.c_cc[VTIME] = 5;
  shell.c_cc[VINTR] = 3;
  const termios screen = ScreenTtyModes(shell);
  for (const FlagCase& c : kFlags)
    EXPECT_EQ((screen.*c.field & c.flag) == c.flag, c.kept) << c.name;
  EXPECT_TRUE(screen.c_lflag & NOFLSH) << "an interrupt key flushes nothing";
  EXPECT_EQ(screen.c_cc[VMIN], 1);
  EXPECT_EQ(screen.c_cc[VTIME], 0);
  EXPECT_EQ(screen.c_cc[VINTR], 3);
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

class TerminalModes : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    setenv("TERM", "xterm-256color", 1);
    tcgetattr(slave_, &shell_);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  std::unique_ptr<Terminal> Open() {
    TerminalOptions options;
    options.fd = slave_;
    options.handleSignals = false;
    std::string error;
    std::unique_ptr<Terminal> terminal = Terminal::Open(tm.machine(), options, error);
    EXPECT_TRUE(terminal) << error;
    return terminal;
  }
  std::string Output() {
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;)
      output.append(buffer, static_cast<size_t>(n));
    return output;
  }
  termios Modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
  }

  pc::TestMachine tm;
  termios shell_{};
  int master_ = -1, slave_ = -1;
};

// The bytes are those curses sent on its first refresh and at endwin, less the repeats.
TEST_F(TerminalModes, StartAndEndSendTheModesAndTheTtyModesGoBack) {
  std::unique_ptr<Terminal> terminal = Open();
  ASSERT_TRUE(terminal);
  EXPECT_TRUE(SameModes(Modes(), ScreenTtyModes(shell_)));
  const std::string start =
      "\x1b[?1034h"                     // meta key (smm)
      "\x1b[?1049h\x1b[22;0;0t"         // alternate screen (smcup)
      "\x1b[1;25r"                      // the whole screen scrolls (csr)
      "\x1b[39;49m\x1b(B\x1b[m\x1b[4l"  // own colours, normal attributes, no insert mode
      "\x1b[?7h\x1b[?1l\x1b>";          // wrap at the margin (smam), keypad normal (rmkx)
  EXPECT_EQ(Output().substr(0, start.size()), start);
  terminal->Close();
  const std::string end = Output();
  const std::string leave = "\x1b[39;49m\x1b[25;1H\x1b[K\x1b[?1049l\x1b[23;0;0t\r\x1b[?1l\x1b>";
  EXPECT_NE(end.find(leave), std::string::npos) << end;
  EXPECT_TRUE(SameModes(Modes(), shell_));
}

}  // namespace
}  // namespace host
