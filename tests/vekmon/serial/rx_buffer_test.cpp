/*
 * Runs the receive buffer, its RTS hold and the byte sender on a simulated PC. Bytes injected at
 * the far end pass through the UART and the installed handler into rx, and Take() removes them;
 * the tests then check the buffer's indexes and the RTS level that the far end sees. The send
 * tests use the same port with CTS switched by the scripted link, and they need the tick running
 * because SendBytes counts its time-out in ticks.
 */
#include "vekmon/serial/rx_buffer.h"

#include <gtest/gtest.h>

#include <random>

#include "pc/machine/com_port.h"
#include "support/scripted_link.h"
#include "support/test_machine.h"
#include "vekmon/serial/interrupt_controller.h"
#include "vekmon/serial/port_setup.h"
#include "vekmon/serial/sender.h"
#include "vekmon/serial/tick_timer.h"
#include "vekmon/serial/uart_driver.h"

namespace vekmon {
namespace {

// COM1 set up as the monitor sets it up, with the receive handler installed and the tick on.
class SerialFixture : public ::testing::Test {
 protected:
  // link and uart are references into tm, so tm has to stay declared before them.
  SerialFixture() : link(tm.pc().Attach<pc::ScriptedLink>(1, tm.machine())), uart(tm.pc().uart(1)) {
    pc::Machine& m = tm.machine();
    port.base = ComPortBase(m, 1);
    port.irq = 4;
    saved = SetUpMonitorPort(m, port, 9600, rx);
    SetTickTimer(m, ticks, tick, true);
  }
  // Takes the tick and the handler off while rx, ticks and tick still exist; the members are
  // destroyed only after this body has run.
  ~SerialFixture() override {
    SetTickTimer(tm.machine(), ticks, tick, false);
    UartUninstall(tm.machine(), port.base, port.irq, saved);
  }
  void Receive(std::string_view bytes) {
    link.Inject(bytes);
    // Injected bytes go out even while RTS is low, which is what lets a test overfill the buffer.
    // At ten bits a character, 1030 bytes take about 1.07 s at 9600 baud, well inside the 10 s
    // limit.
    tm.RunUntil([&] { return link.Unsent() == 0; }, 10 * pc::kSecond);
    // Below the trigger level the FIFO hands over one byte per character time-out.
    tm.RunFor(100 * pc::kMillisecond);
  }
  int Take() { return TakeRxByte(tm.machine(), port, rx); }

  pc::TestMachine tm;
  pc::ScriptedLink& link;  // COM1's far end, kept by the PC
  pc::Uart16550& uart;
  SerialPortConfig port;
  RxBuffer rx;
  TickCounters ticks;
  TickState tick;
  pc::InterruptHandler saved;
};

TEST_F(SerialFixture, EveryByteMovesTheUnreadOnesToTheFront) {
  Receive("abc");
  // RxPending is a flag, not a count: three bytes are waiting and it is 1.
  EXPECT_EQ(rx.RxPending, 1);
  EXPECT_EQ(Take(), 'a');
  EXPECT_EQ(Take(), 'b');
  // Only c is unread when d arrives, so c moves from slot 2 to slot 0 and d goes in behind it.
  Receive("d");
  EXPECT_EQ(rx.data[0], 'c');
  EXPECT_EQ(rx.data[1], 'd');
  EXPECT_EQ(rx.readIndex, 0);
  EXPECT_EQ(rx.writeIndex, 2);
}

TEST_F(SerialFixture, AfterEverythingWasTakenTheNextByteLandsAtZero) {
  Receive("xy");
  Take();
  Take();
  // A take from the empty buffer returns -1 and must not disturb where the next byte lands.
  EXPECT_EQ(Take(), -1);
  Receive("z");
  EXPECT_EQ(rx.data[0], 'z');
  EXPECT_EQ(rx.writeIndex, 1);
}

TEST_F(SerialFixture, AFullBufferKeepsItsFirstBytesAndOverwritesTheLast) {
  std::string bytes;
  for (int i = 0; i < 1030; ++i)
    bytes += static_cast<char>('A' + i % 26);
  Receive(bytes);
  // Bytes 1023 to 1029 all land in the last slot, so the J written there first ends up as P, while
  // writeIndex stays at 1024.
  EXPECT_EQ(rx.writeIndex, 1024);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rx.data), 1023), bytes.substr(0, 1023));
  EXPECT_EQ(rx.data[1023], static_cast<uint8_t>(bytes[1029]));
}

TEST_F(SerialFixture, RtsStaysLowWhileTheBacklogIsLargeAndReturnsWhenItIsTaken) {
  Receive(std::string(800, 'x'));
  EXPECT_FALSE(link.outputs().rts) << "a board that honours RTS pauses";
  // Stops at 255 unread, after 545 takes. Nothing is arriving any more, so it is the take crossing
  // the level that raises RTS, not the handler.
  while (RxUnread(rx) >= kRxResumeLevel)
    Take();
  EXPECT_TRUE(link.outputs().rts);
}

TEST_F(SerialFixture, ResettingABufferThatHoldsRtsLetsTheBoardGoOn) {
  Receive(std::string(800, 'x'));
  ASSERT_FALSE(link.outputs().rts);
  // A reset leaves nothing to take, so it has to raise RTS itself; a board waiting for RTS would
  // otherwise stay silent.
  ResetRxBuffer(tm.machine(), port, rx);
  EXPECT_TRUE(link.outputs().rts);
  EXPECT_EQ(Take(), -1);
  EXPECT_TRUE(link.outputs().rts);
}

// The hold as a rule of the buffer's state, whatever happened before: RTS is low exactly from
// the moment more than 768 bytes are unread until fewer than 256 are, after any mix of received
// bytes, takes, discards and resets.
TEST_F(SerialFixture, RtsFollowsTheBacklogAfterAnySequenceOfOperations) {
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 random(seed);
    ResetRxBuffer(tm.machine(), port, rx);
    int unread = 0;
    bool held = false;
    for (int step = 0; step < 40; ++step) {
      // Half of the steps receive, three in ten take, and one in ten each discards or resets.
      // Another standard library may draw other numbers from the same seed, so the failure
      // messages name the step and what it did.
      const int what = std::uniform_int_distribution<int>(0, 9)(random);
      const int count = std::uniform_int_distribution<int>(1, 500)(random);
      std::string done;
      if (what < 5) {
        Receive(std::string(static_cast<size_t>(count), 'r'));
        // Bytes beyond the buffer's size overwrite its last one, so the expected count stops at
        // 1024.
        unread = std::min(unread + count, static_cast<int>(kRxBufferSize));
        done = "receive " + std::to_string(count);
      } else if (what < 8) {
        for (int i = 0; i < count; ++i)
          Take();
        unread = std::max(unread - count, 0);
        done = "take " + std::to_string(count);
      } else if (what == 8) {
        DiscardRxBytes(tm.machine(), port, rx);
        unread = 0;
        done = "discard";
      } else {
        ResetRxBuffer(tm.machine(), port, rx);
        unread = 0;
        done = "reset";
      }
      // Looking at the level once per step is enough, because a step moves the backlog in one
      // direction only. Between the two levels held keeps its value: 900 unread sets it, taking
      // 300 leaves 600 and still holds, taking 400 more leaves 200 and releases.
      if (unread > kRxHoldLevel) held = true;
      if (unread < kRxResumeLevel) held = false;
      ASSERT_EQ(RxUnread(rx), unread) << "seed " << seed << " step " << step << ": " << done;
      ASSERT_EQ(link.outputs().rts, !held)
          << "seed " << seed << " step " << step << ": " << done << " leaves " << unread;
    }
  }
}

TEST_F(SerialFixture, RtsIsRaisedAgainAfterEveryByteInNormalOperation) {
  Receive("hello");
  EXPECT_TRUE(link.outputs().rts);
  int lows = 0;
  // Counts the recorded changes that leave RTS low; five bytes give at least five.
  for (const auto& change : link.outputChanges())
    lows += change.outputs.rts ? 0 : 1;
  EXPECT_GE(lows, 5) << "the handler drops RTS while it works";
}

TEST_F(SerialFixture, ResetEmptiesTheBuffer) {
  Receive("abc");
  ResetRxBuffer(tm.machine(), port, rx);
  EXPECT_EQ(rx.writeIndex, 0);
  EXPECT_EQ(rx.readIndex, 0);
  EXPECT_EQ(rx.RxPending, 0);
  EXPECT_EQ(rx.data[0], 0);
}

TEST_F(SerialFixture, SendBytesWaitsTenTicksForClearToSendThenGivesUp) {
  link.SetInputs({.cts = false, .dsr = true});
  tm.RunFor(pc::kMillisecond);
  const uint8_t bytes[] = {'A', 'B'};
  // Starts at the value the test does not expect, so the -1 has to come from SendBytes.
  int result = 0;
  const pc::Nanos start = tm.Now();
  tm.RunProgram([&] { result = SendBytes(tm.machine(), port.base, ticks, bytes, 2); }, pc::kSecond);
  EXPECT_EQ(result, -1);
  // The first tick may be partly gone when the wait begins, so ten ticks last between 90 and 100
  // ms.
  EXPECT_NEAR(static_cast<double>(tm.Now() - start), 100e6, 10.1e6);
  // A character takes about 1 ms at 9600 baud, so a byte written by mistake would have come out by
  // now.
  tm.RunFor(10 * pc::kMillisecond);
  EXPECT_TRUE(link.transmitted().empty());
}

// The test for clear-to-send comes right after the previous byte was written; the byte after
// that waits for the transmitter, so CTS dropped as the first byte leaves stops the third.
TEST_F(SerialFixture, SendBytesStopsWhenClearToSendDropsAfterAByteHasLeft) {
  link.SetInputs({.cts = true, .dsr = true});
  // Runs as A reaches the far end. B has passed its CTS test by then and still goes out; C finds
  // CTS low and times out.
  link.SetResponder([&](uint8_t) { link.SetInputs({.cts = false, .dsr = true}); });
  tm.RunFor(pc::kMillisecond);
  const uint8_t bytes[] = {'A', 'B', 'C'};
  int result = 0;
  const pc::Nanos start = tm.Now();
  tm.RunProgram([&] { result = SendBytes(tm.machine(), port.base, ticks, bytes, 3); }, pc::kSecond);
  const pc::Nanos took = tm.Now() - start;
  tm.RunFor(10 * pc::kMillisecond);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(link.TransmittedText(), "AB");
  EXPECT_GE(took, 90 * pc::kMillisecond) << "ten ticks, the first one partly gone";
}

TEST_F(SerialFixture, SendBytesSendsEverythingUnderClearToSend) {
  link.SetInputs({.cts = true, .dsr = true});
  tm.RunFor(pc::kMillisecond);
  const uint8_t bytes[] = {'O', 'K', '\r'};
  int result = -1;
  tm.RunProgram([&] { result = SendBytes(tm.machine(), port.base, ticks, bytes, 3); }, pc::kSecond);
  tm.RunFor(10 * pc::kMillisecond);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(link.TransmittedText(), "OK\r");
}

}  // namespace
}  // namespace vekmon
