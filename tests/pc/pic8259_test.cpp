/*
 * Checks masking, priority and end of interrupt on a pair of PICs, first on the bare chips and
 * then through a whole machine. The chip tests raise a request with SetLine or Pulse, ask
 * PendingIrq which one would be delivered (-1 for none), take it with Acknowledge and end it with
 * an EOI written to port 0x20 or 0xA0. The machine tests hook a vector instead and use port
 * accesses as the points where a waiting request can be delivered.
 */
#include "pc/chips/pic8259.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace pc {
namespace {

TEST(Pic8259Pair, MaskedRequestWaitsUntilUnmasked) {
  Pic8259Pair pic;
  pic.PortWrite(0x21, 0x10);  // mask IRQ 4
  pic.SetLine(4, true);
  EXPECT_EQ(pic.PendingIrq(), -1);
  pic.PortWrite(0x21, 0x00);
  EXPECT_EQ(pic.PendingIrq(), 4);
  // The master's vectors start at 8, so IRQ 4 gives 8 + 4 = 0x0C; its in-service bit is 1 << 4 =
  // 0x10.
  EXPECT_EQ(pic.Acknowledge(4), 0x0C);
  EXPECT_EQ(pic.master().isr(), 0x10);
}

TEST(Pic8259Pair, LineHeldHighIsDeliveredOnce) {
  Pic8259Pair pic;
  pic.SetLine(3, true);
  pic.Acknowledge(3);
  pic.PortWrite(0x20, 0x20);
  pic.SetLine(3, true);  // still high: no new edge
  EXPECT_EQ(pic.PendingIrq(), -1);
}

TEST(Pic8259Pair, EdgeWhileInServiceIsDeliveredAfterEoi) {
  Pic8259Pair pic;
  pic.Pulse(4);
  pic.Acknowledge(4);
  pic.Pulse(4);
  EXPECT_EQ(pic.PendingIrq(), -1) << "the same level is still in service";
  pic.PortWrite(0x20, 0x64);  // specific EOI for IRQ 4
  EXPECT_EQ(pic.PendingIrq(), 4);
}

TEST(Pic8259Pair, HigherPriorityPreemptsLowerOnlyAfterNonSpecificEoiClearsTop) {
  Pic8259Pair pic;
  pic.Pulse(4);
  pic.Acknowledge(4);
  pic.Pulse(0);
  EXPECT_EQ(pic.PendingIrq(), 0) << "IRQ 0 outranks IRQ 4 in service";
  pic.Acknowledge(0);
  pic.Pulse(3);
  EXPECT_EQ(pic.PendingIrq(), -1);
  pic.PortWrite(0x20, 0x20);  // clears IRQ 0, the highest in service
  EXPECT_EQ(pic.master().isr(), 0x10);
  EXPECT_EQ(pic.PendingIrq(), 3);
}

TEST(Pic8259Pair, SlaveIrqUsesVector70PlusAndNeedsBothEois) {
  Pic8259Pair pic;
  pic.Pulse(10);
  ASSERT_EQ(pic.PendingIrq(), 10);
  // The slave's vectors start at 0x70 and IRQ 10 is its input 2, hence 0x72. Both ISRs then read
  // 0x04: the slave's for that input, the master's for the cascade on IRQ 2.
  EXPECT_EQ(pic.Acknowledge(10), 0x72);
  EXPECT_EQ(pic.master().isr(), 0x04);
  EXPECT_EQ(pic.slave().isr(), 0x04);
  pic.Pulse(11);
  pic.PortWrite(0xA0, 0x20);
  EXPECT_EQ(pic.PendingIrq(), -1) << "the master still has the cascade in service";
  pic.PortWrite(0x20, 0x20);
  EXPECT_EQ(pic.PendingIrq(), 11);
}

TEST(Pic8259Pair, MaskedSlaveRequestDoesNotBlockLowerMasterIrqs) {
  Pic8259Pair pic;
  pic.PortWrite(0xA1, 0x04);  // mask IRQ 10
  pic.Pulse(10);
  pic.Pulse(4);
  EXPECT_EQ(pic.PendingIrq(), 4);
}

TEST(Pic8259Pair, Ocw3SelectsIrrOrIsrForReading) {
  Pic8259Pair pic;
  pic.Pulse(5);
  pic.PortWrite(0x20, 0x0A);
  EXPECT_EQ(pic.PortRead(0x20), 0x20);
  pic.Acknowledge(5);
  // Acknowledge moved the request from IRR to ISR, so the same bit, 1 << 5 = 0x20, now shows in
  // the other register.
  pic.PortWrite(0x20, 0x0B);
  EXPECT_EQ(pic.PortRead(0x20), 0x20);
  EXPECT_EQ(pic.PortRead(0x21), 0x00);
}

// Delivery through the machine: handlers run at machine calls with interrupts enabled.
TEST(InterruptDelivery, HandlerRunsAtNextMachineCallOnlyWithInterruptsOn) {
  TestMachine tm;
  Machine& m = tm.machine();
  int calls = 0;
  m.SetVector(0x0C, [&](Regs&) {
    ++calls;
    EXPECT_FALSE(m.InterruptsEnabled());
    m.PortOut(0x20, 0x20);
  });
  m.DisableInterrupts();
  m.pic().Pulse(4);
  m.PortIn(0x21);
  EXPECT_EQ(calls, 0);
  m.EnableInterrupts();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(m.InterruptsEnabled());
}

TEST(InterruptDelivery, GuardHoldsInterruptsOffForItsBlock) {
  TestMachine tm;
  Machine& m = tm.machine();
  int calls = 0;
  m.SetVector(0x0B, [&](Regs&) {
    ++calls;
    m.PortOut(0x20, 0x20);
  });
  {
    InterruptGuard guard(m);
    m.pic().Pulse(3);
    m.PortIn(0x21);
    m.PortIn(0x21);
    EXPECT_EQ(calls, 0);
  }
  // No machine call stands between the end of the block and this check, so the guard's destructor
  // itself has to let the waiting IRQ 3 through.
  EXPECT_EQ(calls, 1);
}

TEST(InterruptDelivery, UnhookedIrqIsAcknowledgedByTheDefaultHandler) {
  TestMachine tm;
  Machine& m = tm.machine();
  m.SetVector(0x0F, nullptr);
  m.pic().Pulse(7);
  m.PortIn(0x21);
  EXPECT_EQ(m.pic().master().isr(), 0);
}

}  // namespace
}  // namespace pc
