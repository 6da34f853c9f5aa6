#include "host/terminal_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios/key_words.h"
#include "support/test_machine.h"

namespace host {
namespace {

// The input on the read end of a pipe that plays the terminal.
struct InputFixture {
  pc::TestMachine machine;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<TerminalInput> input;
  std::vector<std::string> notices;

  InputFixture() {
    if (pipe2(pipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    input = std::make_unique<TerminalInput>(
        machine.machine(), pipe_[0], [this](std::string_view text) { notices.emplace_back(text); });
  }
  ~InputFixture() {
    input.reset();
    close(pipe_[0]);
    if (pipe_[1] >= 0) close(pipe_[1]);
  }
  void Type(const std::string& bytes) {
    if (write(pipe_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write");
    }
    input->OnPollReady(POLLIN);
  }
  // What a program reading with int 16h gets; the input refills the buffer before each wait.
  std::vector<uint16_t> ReadKeys() {
    std::vector<uint16_t> words;
    for (;;) {
      input->BeforeWait();
      if (!machine->keyboard().HasKey()) return words;
      pc::Regs r;
      r.ax = 0;
      machine->Int86(0x16, r);
      words.push_back(r.ax);
    }
  }
};

// Typed keys can wait for the program's next wake-up only while it says it takes none, and
// not while a read that filled its buffer has left more unread.
TEST(TerminalInput, KeysCanWaitForTheWakeUpWhileTheProgramTakesNoneAndNoneIsLeftUnread) {
  InputFixture f;
  bool takesNone = false;
  f.machine->SetInputWait([&] { return takesNone; });
  EXPECT_FALSE(f.input->CanWaitForWakeUp());
  takesNone = true;
  EXPECT_TRUE(f.input->CanWaitForWakeUp());
  f.Type(std::string(5000, 'a'));  // more than one read takes
  EXPECT_FALSE(f.input->CanWaitForWakeUp());
  f.input->OnPollReady(POLLIN);  // the rest
  EXPECT_TRUE(f.input->CanWaitForWakeUp());
}

TEST(TerminalInput, KeysBeyondTheTypeAheadBufferWaitInOrder) {
  InputFixture f;
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  f.Type(text);
  EXPECT_EQ(f.machine->keyboard().Room(), 0u);
  EXPECT_EQ(f.input->Waiting(), text.size() - pc::Keyboard::kCapacity);
  std::vector<uint16_t> expected;
  for (char ch : text)
    expected.push_back(pc::keys::ForChar(static_cast<uint8_t>(ch)));
  EXPECT_EQ(f.ReadKeys(), expected);
}

// A key the program can see at once (one moved into an empty buffer) ends its wait at once;
// one moved in behind a key it has not taken yet waits for its next wake-up, so a paste that
// keeps the buffer full costs no wake-up per key.
TEST(TerminalInput, OnlyAKeyTheProgramCanSeeEndsItsWait) {
  struct Case {
    size_t typed;  // keys typed at once
    size_t taken;  // keys the program then takes before it waits
    bool wakes;
  };
  constexpr size_t kFull = pc::Keyboard::kCapacity;
  for (const Case c : {Case{1, 0, true}, Case{kFull + 2, 1, false}, Case{kFull + 2, kFull, true},
                       Case{kFull + 1, kFull, true}}) {
    SCOPED_TRACE(testing::Message() << c.typed << " typed, " << c.taken << " taken");
    InputFixture f;
    pc::Scheduler& scheduler = f.machine->scheduler();
    f.Type(std::string(c.typed, 'a'));
    if (c.taken != 0) {
      scheduler.RunDue(f.machine->Now());  // the wait the typing ended has ended
      for (size_t i = 0; i < c.taken; ++i) {
        pc::Regs r;
        r.ax = 0;
        f.machine->Int86(0x16, r);
      }
      f.input->BeforeWait();
    }
    const std::optional<pc::Nanos> deadline = scheduler.NextDeadline();
    EXPECT_EQ(deadline.has_value() && *deadline <= f.machine->Now(), c.wakes);
  }
}

// The terminal's end (its emulator gone): the watch that ends the program is told once, the
// keys typed before it are kept, and the descriptor is polled no more.
TEST(TerminalInput, TheTerminalsEndIsToldOnceAndItsKeysAreKept) {
  InputFixture f;
  int told = 0;
  f.input->SetCloseWatch([&] { ++told; });
  f.Type("ab");
  EXPECT_EQ(told, 0);
  close(f.pipe_[1]);
  f.pipe_[1] = -1;
  f.input->OnPollReady(POLLHUP);
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(f.input->closed());
  EXPECT_EQ(f.input->PollFd(), -1);
  EXPECT_EQ(f.ReadKeys(), (std::vector<uint16_t>{pc::keys::ForChar('a'), pc::keys::ForChar('b')}));
}

// A function or cursor key typed while a paste waits goes ahead of the waiting characters:
// behind at most the type-ahead buffer's keys, so F10 and F3 act within half a second.
TEST(TerminalInput, AKeyWithoutACharacterPassesTheWaitingPaste) {
  InputFixture f;
  const std::string paste(100, 'x');
  f.Type(paste + "\x1b[21~" + "yz\x1bOR");  // F10 ... F3
  std::vector<uint16_t> expected(pc::Keyboard::kCapacity, pc::keys::ForChar('x'));
  expected.push_back(pc::keys::F(10));
  expected.push_back(pc::keys::F(3));
  expected.insert(expected.end(), paste.size() - pc::Keyboard::kCapacity, pc::keys::ForChar('x'));
  expected.push_back(pc::keys::ForChar('y'));
  expected.push_back(pc::keys::ForChar('z'));
  EXPECT_EQ(f.ReadKeys(), expected);
}

// The queue is bounded: what comes beyond it is dropped, the notice row says so once, and
// the notice goes when the queue has drained.
TEST(TerminalInput, KeysBeyondTheBoundAreDroppedWithANotice) {
  InputFixture f;
  const size_t total = pc::Keyboard::kCapacity + TerminalInput::kMaxWaiting;
  std::string bytes(total + 10, 'a');
  f.input->Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  f.input->Feed(reinterpret_cast<const uint8_t*>("b"), 1);
  EXPECT_EQ(f.input->Waiting(), TerminalInput::kMaxWaiting);
  ASSERT_EQ(f.notices.size(), 1u);
  EXPECT_NE(f.notices[0].find("dropped"), std::string::npos) << f.notices[0];
  const std::vector<uint16_t> keys = f.ReadKeys();
  EXPECT_EQ(keys.size(), total);
  EXPECT_EQ(keys.back(), pc::keys::ForChar('a'));
  EXPECT_EQ(f.notices, (std::vector<std::string>{f.notices[0], ""}));
}

TEST(TerminalInput, LoneEscapeBecomesEscAfterItsTimeOut) {
  InputFixture f;
  f.Type("\x1b");
  EXPECT_FALSE(f.machine->keyboard().HasKey());
  f.machine.RunFor(KeyDecoder::kEscTimeout + pc::kMillisecond);
  EXPECT_EQ(f.ReadKeys(), std::vector<uint16_t>{pc::keys::kEsc});
}

TEST(TerminalInput, SequenceSplitAcrossReadsIsOneKey) {
  InputFixture f;
  f.Type("\x1b");
  f.machine.RunFor(KeyDecoder::kEscTimeout / 4);
  f.Type("[A");
  f.machine.RunFor(KeyDecoder::kEscTimeout * 2);
  EXPECT_EQ(f.ReadKeys(), std::vector<uint16_t>{pc::keys::kUp});
}

// The terminal's bytes for Ctrl+P 1, Ctrl+P 0 and Ctrl+P Ctrl+P, each read on its own.
TEST(TerminalInput, PrefixKeysReachTheProgramAsFunctionKeys) {
  InputFixture f;
  for (const char* bytes : {"\x10", "1", "\x10", "0", "\x10", "\x10"})
    f.Type(bytes);
  EXPECT_EQ(f.ReadKeys(),
            (std::vector<uint16_t>{pc::keys::F(1), pc::keys::F(10), pc::keys::Ctrl('p')}));
}

TEST(TerminalInput, MouseReportsReachTheDriver) {
  InputFixture f;
  f.Type("\x1b[<0;5;3M");  // left button down over column 5, row 3 (1-based)
  EXPECT_EQ(f.machine->mouse().x(), 4 * 8);
  EXPECT_EQ(f.machine->mouse().y(), 2 * 8);
  EXPECT_EQ(f.machine->mouse().buttons(), pc::kMouseLeft);
  EXPECT_FALSE(f.machine->keyboard().HasKey());
}

// On a terminal one line short the rows below the hidden one are drawn a line higher; a
// click there lands on the row that is drawn.
TEST(TerminalInput, MouseRowsFollowTheHiddenRow) {
  InputFixture f;
  f.input->SetHiddenRow(0);
  f.Type("\x1b[<0;5;3M");
  EXPECT_EQ(f.machine->mouse().y(), 3 * 8);
  f.Type("\x1b[<0;5;3m");
  pc::Regs r;
  r.ax = 3;  // the program reads the click
  f.machine->Int86(0x33, r);
  f.input->SetHiddenRow(10);
  f.Type("\x1b[<0;5;12M");
  EXPECT_EQ(f.machine->mouse().y(), 12 * 8);
}

TEST(TerminalInput, HungUpTerminalIsNoLongerPolled) {
  InputFixture f;
  close(f.pipe_[1]);
  f.pipe_[1] = -1;
  f.input->OnPollReady(POLLHUP);
  EXPECT_TRUE(f.input->closed());
  EXPECT_EQ(f.input->PollFd(), -1);
}

}  // namespace
}  // namespace host
