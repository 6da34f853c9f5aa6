// The real vekboard program, driven over a pseudo terminal and over RFC 2217 on loopback.
// Waits poll with generous bounds; nothing here measures time.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/program_paths.h"
#include "support/tmux_session.h"
#include "support/vekboard_process.h"

namespace {

constexpr int kBoundMs = 15000;
const std::string kPrompt = "\n\rKMD >";

using Vekboard = vek::testing::VekboardProcess;

// Reads from `fd` into `got` until it ends with `tail` (or contains it) or the bound passes.
bool ReadUntil(int fd, std::string& got, const std::string& tail) {
  char buffer[512];
  pollfd p{fd, POLLIN, 0};
  while (got.find(tail) == std::string::npos) {
    if (poll(&p, 1, kBoundMs) <= 0) return false;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    got.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

void Write(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The same dialogue on either line: handshake, the patch with its echoes, a SAVE.
// Sets the pseudo terminal's slave raw at `speed`, as a program on the board's line does.
void SetRaw(int fd, speed_t speed) {
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  cfsetspeed(&t, speed);
  tcsetattr(fd, TCSANOW, &t);
}

void Dialogue(int fd, const std::function<std::string(std::string)>& clean) {
  std::string got;
  Write(fd, "\x1b");
  ASSERT_TRUE(ReadUntil(fd, got, kPrompt)) << got;
  EXPECT_NE(clean(got).find("\x07" + kPrompt), std::string::npos);
  got.clear();
  Write(fd, "M\rFC87\rH\r43 00 C3 52 00 \r\x1b");
  ASSERT_TRUE(ReadUntil(fd, got, "\x07" + kPrompt)) << got;
  EXPECT_NE(clean(got).find("DATEN: 43 00 C3 52 00 \r\nDATEN: \x07"), std::string::npos);
  got.clear();
  Write(fd, "SAVE\r0100\r013F\r");
  ASSERT_TRUE(ReadUntil(fd, got, "STOP MIT <ESC>\r\n")) << got;
  Write(fd, " ");
  ASSERT_TRUE(ReadUntil(fd, got, ":00000001FF" + kPrompt)) << got;
  EXPECT_NE(clean(got).find("\r\n:10010000BE2001B40EAC0AC07404CD10EBF7CC00"), std::string::npos);
}

TEST(VekboardProgram, TalksOverAPseudoTerminalAndKeepsItOpen) {
  const std::string dump = ::testing::TempDir() + "vekboard_dump_" + std::to_string(getpid());
  Vekboard board({"--pty", "--dump", dump});
  ASSERT_EQ(board.address().rfind("/dev/pts/", 0), 0u) << board.address();
  for (int session = 0; session < 2; ++session) {  // a second program finds it still there
    const int fd = open(board.address().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    SetRaw(fd, B9600);
    Dialogue(fd, [](std::string s) { return s; });
    if (session == 1) {
      std::string got;
      board.Signal(SIGUSR1);
      EXPECT_TRUE(ReadUntil(fd, got, "RESET\r\n" + kPrompt)) << got;
    }
    close(fd);
  }
  EXPECT_EQ(board.Stop(), 0);
  std::ifstream in(dump);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, ":1000000000000000000000000000000000000000F0\r");
}

// A demonstration: a binary loaded at 0100 and started at power-up; it prints on the line,
// and the log names the program's start and its end with the instructions it ran and why.
TEST(VekboardProgram, RunsAProgramAtPowerUpAndLogsItsStartAndEnd) {
  const std::string base = ::testing::TempDir() + "vekboard_run_" + std::to_string(getpid());
  // mov al,'!'; mov ah,0Eh; int 10h; int 20h
  std::ofstream(base + ".bin", std::ios::binary) << "\xB0!\xB4\x0E\xCD\x10\xCD\x20";
  std::string log;
  {
    Vekboard board({"--pty", "--memory", base + ".bin", "--run", "0100"}, base + ".log");
    ASSERT_EQ(board.address().rfind("/dev/pts/", 0), 0u) << board.address();
    const int fd = open(board.address().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    SetRaw(fd, B9600);
    std::string got;
    EXPECT_TRUE(ReadUntil(fd, got, kPrompt)) << got;
    EXPECT_NE(got.find("PROGRAMM START 0100\r\n!\r\nPROGRAMM ENDE\r\nAX="), std::string::npos)
        << got;
    close(fd);
    EXPECT_EQ(board.Stop(), 0);
    std::ifstream in(base + ".log");
    log.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_NE(log.find("program start at 0000:0100"), std::string::npos) << log;
  EXPECT_NE(log.find("program end: INT 20h at 0000:0106 after 4 instructions"), std::string::npos)
      << log;
  std::remove((base + ".bin").c_str());
  std::remove((base + ".log").c_str());
}

// The rate a program sets on the slave counts from the very next byte, although the board
// looks at the slave's settings only when a byte crosses, never on a timer.
TEST(VekboardProgram, FollowsARateSetOnThePseudoTerminalFromTheNextByte) {
  const std::string log = ::testing::TempDir() + "vekboard_rate_" + std::to_string(getpid());
  std::string got;
  {
    Vekboard board({"--pty"}, log);
    const int fd = open(board.address().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    for (const speed_t speed : {B9600, B4800}) {
      SetRaw(fd, speed);
      Write(fd, "\x1b");
      got.clear();
      EXPECT_TRUE(ReadUntil(fd, got, "\x07" + kPrompt)) << got;
    }
    close(fd);
    EXPECT_EQ(board.Stop(), 0);
  }
  std::ifstream in(log);
  const std::string events(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(events.find("PC line: 4800 8N1"), std::string::npos) << events;
  std::remove(log.c_str());
}

// Telnet commands removed, IAC IAC undone: what the line carried.
std::string TelnetData(const std::string& s) {
  std::string data;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b != 0xFF) {
      data += s[i];
    } else if (i + 1 < s.size() && static_cast<uint8_t>(s[i + 1]) == 0xFF) {
      data += s[++i];
    } else if (i + 1 < s.size() && static_cast<uint8_t>(s[i + 1]) == 0xFA) {
      i = s.find("\xFF\xF0", i);
      ++i;
    } else {
      i += 2;
    }
  }
  return data;
}

// A client connected to the board's RFC 2217 port; -1 when it cannot connect.
int ConnectRfc2217(const Vekboard& board) {
  const std::string prefix = "rfc2217://127.0.0.1:";
  if (board.address().rfind(prefix, 0) != 0) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(board.address().substr(prefix.size()))));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

TEST(VekboardProgram, ServesRfc2217OnLoopback) {
  Vekboard board({"--rfc2217", "0"});
  const int fd = ConnectRfc2217(board);
  ASSERT_GE(fd, 0) << board.address();

  // WILL COM-PORT-OPTION, 9600 baud, DTR on, RTS on.
  Write(fd, std::string("\xFF\xFB\x2C"
                        "\xFF\xFA\x2C\x01\x00\x00\x25\x80\xFF\xF0"
                        "\xFF\xFA\x2C\x05\x08\xFF\xF0"
                        "\xFF\xFA\x2C\x05\x0B\xFF\xF0",
                        27));
  std::string got;
  ASSERT_TRUE(ReadUntil(fd, got, std::string("\xFF\xFA\x2C\x69\x0B\xFF\xF0", 7))) << got;
  EXPECT_NE(got.find(std::string("\xFF\xFA\x2C\x65\x00\x00\x25\x80\xFF\xF0", 10)),
            std::string::npos)
      << "the rate is confirmed";
  EXPECT_NE(got.find(std::string("\xFF\xFA\x2C\x6B\xBB\xFF\xF0", 7)), std::string::npos)
      << "the board's lines: CTS, DSR and DCD on";
  Dialogue(fd, TelnetData);

  // RTS off: the board stops sending; the echo of a key waits for RTS on.
  Write(fd, std::string("\xFF\xFA\x2C\x05\x0C\xFF\xF0", 7));
  got.clear();
  ASSERT_TRUE(ReadUntil(fd, got, std::string("\xFF\xFA\x2C\x69\x0C\xFF\xF0", 7)));
  Write(fd, "+\r");
  usleep(300 * 1000);
  Write(fd, std::string("\xFF\xFA\x2C\x05\x0B\xFF\xF0", 7));
  ASSERT_TRUE(ReadUntil(fd, got, "KMD+>")) << got;
  close(fd);
  EXPECT_EQ(board.Stop(), 0);
}

// Started as a background job of an interactive shell, vekboard serves without touching the
// terminal (a job that sets its modes is stopped); brought to the foreground with fg it takes
// its keys, and Ctrl+C ends it.
TEST(VekboardProgram, ServesFromABackgroundJobAndTakesItsKeysInTheForeground) {
  using host::testing::ShellQuote;
  using host::testing::TmuxSession;
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  if (!Vekboard::Built()) GTEST_SKIP() << "vekboard is not built";
  char pattern[] = "/tmp/vekboard-job-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const auto read = [&](const std::string& name) {
    std::ifstream in(dir + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  TmuxSession tmux;
  tmux.Start("bash --norc --noprofile -i", 80, 24);
  ASSERT_TRUE(tmux.WaitForText("bash")) << tmux.ScreenText();
  tmux.SendKeys("-l " + ShellQuote(vek::testing::BinDir() + "/vekboard --pty > " + dir +
                                   "/address 2> " + dir + "/log &"));
  tmux.SendKeys("Enter");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return read("address").find('\n') != std::string::npos; }))
      << tmux.ScreenText();
  std::string device = read("address");
  device.pop_back();
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << device;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  std::string got;
  Write(fd, "\x1b");
  EXPECT_TRUE(ReadUntil(fd, got, "\x07" + kPrompt)) << got;
  close(fd);
  EXPECT_EQ(tmux.ScreenText().find("Stopped"), std::string::npos) << tmux.ScreenText();

  tmux.SendKeys("-l fg");
  tmux.SendKeys("Enter");
  EXPECT_TRUE(TmuxSession::WaitFor(
      [&, polls = 0]() mutable {
        if (polls++ % 10 == 0) tmux.SendKeys("-l b");  // until the job has taken the keys
        return read("log").find("burst of") != std::string::npos;
      },
      10))
      << read("log");
  tmux.SendKeys("C-c");
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return read("log").find("SIGINT") != std::string::npos; }))
      << read("log");
  tmux.Tmux("kill-server");
  std::filesystem::remove_all(dir);
}

// A sub-negotiation longer than any COM-PORT message (here a 300-byte signature) is dropped
// whole, unanswered and unbuffered; the request after it is answered as ever.
TEST(VekboardProgram, DropsAnOverlongSubNegotiationAndAnswersTheNext) {
  Vekboard board({"--rfc2217", "0"});
  const int fd = ConnectRfc2217(board);
  ASSERT_GE(fd, 0) << board.address();
  Write(fd, std::string("\xFF\xFA\x2C\x00", 4) + std::string(300, 'a') +
                std::string("\xFF\xF0"
                            "\xFF\xFA\x2C\x05\x07\xFF\xF0",
                            9));
  std::string got;
  ASSERT_TRUE(ReadUntil(fd, got, std::string("\xFF\xFA\x2C\x69\x08\xFF\xF0", 7))) << "DTR is on";
  EXPECT_EQ(got.find(std::string("\xFF\xFA\x2C\x64", 4)), std::string::npos)
      << "no answer to the signature";
  close(fd);
  EXPECT_EQ(board.Stop(), 0);
}

}  // namespace
