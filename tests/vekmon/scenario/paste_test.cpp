// Pasting into vekmon through the host's terminal input: the keys reach the board whole and
// in order at the key gate's pace, and F10 and F3 act within a second however much waits.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "host/poll_loop.h"
#include "host/terminal_input.h"
#include "vekmon/linked_monitor.h"

namespace vekmon {
namespace {

using pc::kMillisecond;
using pc::kSecond;

class PasteTest : public LinkedMonitor, public ::testing::Test {
 protected:
  PasteTest() {
    if (pipe2(pipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    input_ = std::make_unique<host::TerminalInput>(tm.machine(), pipe_[0]);
    host::HostLoopOf(tm.machine()).Add(input_.get());
  }
  ~PasteTest() override {
    host::HostLoopOf(tm.machine()).Remove(input_.get());
    input_.reset();
    close(pipe_[0]);
    close(pipe_[1]);
  }
  // The terminal hands over `bytes` in one read at `at` from now.
  void ReadAt(pc::Nanos at, std::string bytes) {
    tm->scheduler().Schedule(tm.Now() + at, [this, bytes] {
      if (write(pipe_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("write");
      input_->OnPollReady(POLLIN);
    });
  }
  // The board's bytes from `first` on are `text` and each follows the one before by the
  // gate's 3 ticks (the first gate may close a tick short).
  void ExpectPaced(const std::string& text, size_t first = 0) {
    EXPECT_EQ(link.TransmittedText().substr(first), text);
    const auto& sent = link.transmitted();
    for (size_t i = first + 1; i < sent.size(); ++i) {
      const pc::Nanos gap = sent[i].at - sent[i - 1].at;
      EXPECT_GE(gap, (i == first + 1 ? 20 : 29) * kMillisecond) << "byte " << i;
      EXPECT_LE(gap, 31 * kMillisecond) << "byte " << i;
    }
  }
  static std::string Commands(size_t length) {
    std::string text;
    for (int i = 0; text.size() < length; ++i)
      text += "D " + std::to_string(1234 + i) + " " + std::to_string(1250 + i) + "\r";
    text.resize(length);
    return text;
  }

  int pipe_[2] = {-1, -1};
  std::unique_ptr<host::TerminalInput> input_;
};

TEST_F(PasteTest, APasteAndFastTypingReachTheBoardWholeInOrderAtTheGatesPace) {
  const std::string paste = Commands(200);
  ReadAt(0, paste);
  RunLoop(7 * kSecond);
  ExpectPaced(paste);

  link.ClearTransmitted();
  const std::string typed = "D 1234 1250\r";
  for (size_t i = 0; i < typed.size(); ++i)
    ReadAt(static_cast<pc::Nanos>(i) * 20 * kMillisecond, typed.substr(i, 1));
  RunLoop(kSecond);
  ExpectPaced(typed);
}

// F10 passes the keys of a 4 KiB paste that wait in the host's queue and ends the loop
// within a second; F3 in the same place sends its ESC within a second.
TEST_F(PasteTest, FunctionKeysActWithinASecondDuringALongPaste) {
  struct Case {
    const char* key;
    std::optional<LoopExit> exit;
  };
  const Case cases[] = {{"\x1b[21~", LoopExit::Shutdown}, {"\x1bOR", std::nullopt}};
  for (const Case& c : cases) {
    link.ClearTransmitted();
    ReadAt(0, Commands(4096));
    ReadAt(kSecond, c.key);
    const pc::Nanos pressed = tm.Now() + kSecond;
    const std::optional<LoopExit> exit = RunLoop(2 * kSecond + 100 * kMillisecond);
    EXPECT_EQ(exit, c.exit) << c.key;
    const std::string sent = link.TransmittedText();
    if (c.exit) {
      EXPECT_LT(tm.Now(), pressed + kSecond) << "F10 ended the loop in time";
      EXPECT_LT(sent.size(), 80u) << "the rest of the paste was never sent";
    } else {
      const size_t esc = sent.find('\x1b');
      ASSERT_NE(esc, std::string::npos);
      EXPECT_LT(link.transmitted()[esc].at, pressed + kSecond) << "F3's ESC in time";
      EXPECT_EQ(sent.substr(0, esc), Commands(esc)) << "the paste up to F3 in order";
    }
    host::HostLoopOf(tm.machine()).Remove(input_.get());
    input_ = std::make_unique<host::TerminalInput>(tm.machine(), pipe_[0]);
    host::HostLoopOf(tm.machine()).Add(input_.get());
    while (tm->keyboard().HasKey())
      tm->keyboard().WaitKey();
  }
}

}  // namespace
}  // namespace vekmon
