// The frame before a host call that may take long, on a pseudo terminal and the virtual
// clock: it goes out at once, inside the frame time that would otherwise hold it back, and
// only when something changed.
#include <string>

#include "pty_terminal_test.h"

namespace host {
namespace {

class TerminalShowNow : public testing::PtyTerminalTest {
 protected:
  TerminalShowNow() : PtyTerminalTest(25) {}
  void Write(int col, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
      tm->memory().WriteByte(0xB800, static_cast<uint16_t>(2 * (col + i)), text[i]);
  }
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
