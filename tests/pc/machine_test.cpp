/*
 * Checks the machine's clock, event scheduler, watchdog and interrupt table, with a few DOS calls
 * made through it. A program waits by calling Idle or Sleep, which moves time on to due events; on
 * the virtual clock this costs no real time. The tests count wake-ups as well as time, since a
 * machine should not wake the host for events the program has no use for. The two real clock tests
 * set the host's time by hand to play a late wake-up.
 */
#include "pc/machine/machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/set_host_clock.h"
#include "support/test_machine.h"

namespace pc {
namespace {

using ::testing::HasSubstr;

TEST(Machine, IdleJumpsToTheNextEventOnTheVirtualClock) {
  TestMachine tm;
  std::vector<Nanos> seen;
  const Nanos start = tm.Now();
  tm->scheduler().Schedule(start + 3 * kMillisecond, [&] { seen.push_back(tm.Now()); });
  tm->scheduler().Schedule(start + kMillisecond, [&] { seen.push_back(tm.Now()); });
  // The later event was scheduled first, so the order seen comes from the due times. The loop does
  // not rely on how many events one Idle runs.
  while (seen.size() < 2)
    tm->Idle();
  EXPECT_EQ(seen, (std::vector<Nanos>{start + kMillisecond, start + 3 * kMillisecond}));
}

TEST(Machine, SleepWaitsExactlyOnTheVirtualClock) {
  TestMachine tm;
  const Nanos start = tm.Now();
  tm->Sleep(1234 * kMicrosecond);
  EXPECT_EQ(tm.Now() - start, 1234 * kMicrosecond);
}

TEST(Machine, WatchdogStopsASpinningLoopAndNamesIt) {
  TestMachine tm;
  tm.guard().SetWatchdogLimit(1000);
  try {
    // Reading a port does not wait, so the loop never lets the machine idle. The message must name
    // the source file of the spinning call.
    for (;;)
      tm->PortIn(0x21);
  } catch (const MachineStalled& stall) {
    EXPECT_THAT(stall.what(), HasSubstr("machine_test.cpp"));
    EXPECT_THAT(stall.what(), HasSubstr("spins"));
    return;
  }
  FAIL() << "the watchdog never fired";
}

TEST(Machine, WaitingLoopsDoNotTripTheWatchdog) {
  TestMachine tm;
  tm.guard().SetWatchdogLimit(1000);
  // The limit is as low as in the spinning test, but waiting through 30 seconds does not use it
  // up.
  EXPECT_NO_THROW(tm.RunFor(30 * kSecond));
}

TEST(Machine, TheBiosTickWakesNothingYetCountsEveryPeriod) {
  TestMachine tm;
  const uint64_t before = tm->wakeUps();
  // An hour holds about 65,543 timer ticks. They are counted without a wake-up for each, and the
  // BIOS counter must still be exact when read.
  tm.RunFor(3600 * kSecond);
  EXPECT_EQ(tm->wakeUps() - before, 1u) << "one wake-up, at the end of the hour";
  // Period k of the 65536 divisor ends at k * 65536 input clocks.
  EXPECT_EQ(tm->memory().ReadDword(0x40, 0x6C), 3600 * kPitHz / 65536);
}

TEST(Machine, AProgramsOwnTimerHandlerWakesEveryTickUnlessItSaysOtherwise) {
  TestMachine tm;
  int ticks = 0;
  tm->SetVector(0x08, [&](Regs&) {
    ++ticks;
    // The end of interrupt command to the interrupt controller; a handler that replaces the BIOS's
    // must send it itself, or the controller holds back further ticks.
    tm->PortOut(0x20, 0x20);
  });
  const uint64_t before = tm->wakeUps();
  while (ticks < 10)
    tm->Idle();
  EXPECT_EQ(tm->wakeUps() - before, 10u);
  // Tells the machine how many ticks ahead the program next needs one. At ticks == 10 it answers
  // 10, so the machine sleeps ten periods and then calls the handler ten times on one wake-up.
  tm->SetTickNeed([&] { return static_cast<uint32_t>(ticks < 20 ? 20 - ticks : 0); });
  while (ticks < 20)
    tm->Idle();
  EXPECT_EQ(tm->wakeUps() - before, 11u) << "ten ticks, delivered in order on one wake-up";
  EXPECT_EQ(tm.Now(), PitClocksToNanos(20 * 65536)) << "woken at the tick it asked for";
}

// A wait its deadline ended continues at the deadline, though the host woke late, so what the
// program does next keeps the line's timeline; a wake-up far too late takes the host's time.
TEST(Machine, ARealClockWaitWokenLateEndsAtItsDeadlineUnlessFarTooLate) {
  auto owned = std::make_unique<vek::testing::SetHostClock>();
  // The machine takes ownership of the clock below; this pointer still reaches it to set the
  // host's time.
  vek::testing::SetHostClock* clock = owned.get();
  Machine machine(std::move(owned));
  int ran = 0;
  machine.scheduler().Schedule(kMillisecond, [&] { ++ran; });
  // The host wakes 0.2 ms after the deadline, and the program goes on at 1 ms as if on time.
  clock->host = kMillisecond + 200 * kMicrosecond;
  machine.Idle();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(machine.Now(), kMillisecond);

  machine.scheduler().Schedule(2 * kMillisecond, [&] { ++ran; });
  // This wake-up is 28 ms past its deadline, too late to hide, so the machine's time jumps to the
  // host's 30 ms.
  clock->host = 30 * kMillisecond;
  machine.Idle();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(machine.Now(), 30 * kMillisecond);
}

// A wait woken at the end of its event's slack goes on at the event's time, and what fell due
// meanwhile comes one wait at a time without waking the host again: a program that sends a
// character at each one's end keeps the line's timeline, and the host wakes once.
TEST(Machine, ARealClockWaitWokenAtTheEndOfItsSlackCatchesUpOnTheTimeline) {
  auto owned = std::make_unique<vek::testing::SetHostClock>();
  vek::testing::SetHostClock* clock = owned.get();
  Machine machine(std::move(owned));
  std::vector<Nanos> sent;
  bool ended = false;
  // Stands for sending one character: it notes the time and schedules the character's end 1 ms
  // later, with 4 ms of slack in which the host may wake.
  auto send = [&] {
    sent.push_back(machine.Now());
    ended = false;
    machine.scheduler().Schedule(
        machine.Now() + kMillisecond, [&] { ended = true; }, 4 * kMillisecond);
  };
  send();
  // The first character ends at 1 ms, and its slack runs out at 5 ms, the time at which the host
  // wakes. The ends at 2, 3, 4 and 5 ms are then already due and need no further wake-up.
  clock->host = 5 * kMillisecond;
  const uint64_t before = machine.wakeUps();
  while (sent.size() < 5) {
    while (!ended)
      machine.Idle();
    send();
  }
  const std::vector<Nanos> expected{0, kMillisecond, 2 * kMillisecond, 3 * kMillisecond,
                                    4 * kMillisecond};
  EXPECT_EQ(sent, expected);
  while (!ended)
    machine.Idle();
  EXPECT_EQ(machine.wakeUps() - before, 1u) << "all of them due by the host's 5 ms";
  // Past the host's time the next character waits for a wake-up of its own.
  send();
  // The sixth character was sent at 5 ms and ends at 6 ms, with slack until 10 ms. The host wakes
  // at 12 ms, past the slack, and the machine still goes on at 6 ms.
  clock->host = 12 * kMillisecond;
  while (!ended)
    machine.Idle();
  EXPECT_EQ(machine.Now(), 6 * kMillisecond);
  EXPECT_EQ(machine.wakeUps() - before, 2u);
}

TEST(Machine, RunProgramEndsAWaitThatOutlivesItsLimit) {
  TestMachine tm;
  // No key is ever typed, so WaitKey alone would not return; the time limit ends it with an
  // exception. The machine stays usable, as the next run shows.
  EXPECT_THROW(tm.RunProgram([&] { tm->keyboard().WaitKey(); }, 2 * kSecond), TimeLimitReached);
  tm.TypeKeys({0x1E61}, kSecond);
  uint16_t key = 0;
  tm.RunProgram([&] { key = tm->keyboard().WaitKey(); }, 2 * kSecond);
  EXPECT_EQ(key, 0x1E61);
}

TEST(Machine, SoftwareInterruptsGoThroughTheVectorTable) {
  TestMachine tm;
  // Kept so that the new handler can pass the call on. Both work on the same registers, so the
  // BIOS's answer, mode 3 and 80 columns, reaches the caller.
  InterruptHandler bios = tm->GetVector(0x10);
  std::vector<uint8_t> functions;
  tm->SetVector(0x10, [&](Regs& r) {
    functions.push_back(r.ah());
    bios(r);
  });
  Regs r;
  r.set_ah(0x0F);
  tm->Int86(0x10, r);
  EXPECT_EQ(functions, std::vector<uint8_t>{0x0F});
  EXPECT_EQ(r.al(), 3);
  EXPECT_EQ(r.ah(), 80);
}

TEST(Machine, PortOutWordWritesLowByteThenHighByte) {
  TestMachine tm;
  // Drops the port writes made so far, so that the count below covers just the word written here.
  tm.ClearPortWrites();
  tm->PortOutWord(0x3F8, 0x0180);
  const auto writes = tm.PortWrites();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].port, 0x3F8);
  EXPECT_EQ(writes[0].value, 0x80);
  EXPECT_EQ(writes[1].port, 0x3F9);
  EXPECT_EQ(writes[1].value, 0x01);
}

TEST(Machine, DosReportsItsVersionAndTimeFromTheTickCount) {
  TestMachine tm;
  Regs r;
  r.set_ah(0x30);
  tm->Int86(0x21, r);
  EXPECT_EQ(r.al(), 6);
  EXPECT_EQ(r.ah(), 22);

  // 12:34:56 is 45296 s after midnight: 824,500 BIOS ticks.
  tm->memory().WriteDword(0x40, 0x6C, static_cast<uint32_t>(45296.5 * kPitHz / 65536));
  r = Regs{};
  r.set_ah(0x2C);
  tm->Int86(0x21, r);
  EXPECT_EQ(r.ch(), 12);
  EXPECT_EQ(r.cl(), 34);
  EXPECT_EQ(r.dh(), 56);
  EXPECT_NEAR(r.dl(), 50, 6);
}

TEST(Machine, DosGetAndSetVector) {
  TestMachine tm;
  int calls = 0;
  Regs r;
  r.set_ah(0x25);
  r.set_al(0x60);
  // The handler travels in code, beside the registers, and function 35h hands it back the same
  // way. Calling interrupt 60h then proves that the vector was really set.
  r.code = [&](Regs&) { ++calls; };
  tm->Int86(0x21, r);
  Regs q;
  q.set_ah(0x35);
  q.set_al(0x60);
  tm->Int86(0x21, q);
  ASSERT_TRUE(q.code);
  Regs call;
  tm->Int86(0x60, call);
  EXPECT_EQ(calls, 1);
}

TEST(Machine, UnknownDosFunctionSetsCarry) {
  TestMachine tm;
  Regs r;
  r.set_ah(0xEE);
  tm->Int86(0x21, r);
  EXPECT_TRUE(r.carry());
  // Error 1 is the DOS code for an invalid function; the carry flag is what marks ax as an error.
  EXPECT_EQ(r.ax, 1);
}

}  // namespace
}  // namespace pc
