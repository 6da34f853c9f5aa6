// The terminal's bell on a pseudo terminal, on the virtual clock: a flood of BELs from the
// board rings the host terminal a few times a second.
#include <regex>
#include <string>

#include "pty_terminal_test.h"

namespace host {
namespace {

class TerminalBell : public testing::PtyTerminalTest {
 protected:
  TerminalBell() : PtyTerminalTest(26) {}
  // The bells the terminal rang since the last call: BEL bytes that end no OSC sequence.
  int Bells() {
    const std::string plain = std::regex_replace(Output(), std::regex("\x1b\\][^\x07]*\x07"), "");
    int count = 0;
    for (char c : plain)
      count += c == '\a';
    return count;
  }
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
