/*
 * Checks the 16550 UART as a program sees it through its ports, wired as a COM port of a test
 * machine with a scripted link at the far end. Bytes go in from the link with Inject, or from the
 * UART's own transmitter in loopback, and virtual time is advanced in character times. The tests
 * then read the registers, count IRQ 4 deliveries or look at what reached the link. Several tests
 * poll IIR without a handler; those that need a real interrupt set OUT2 and hook the vector.
 */
#include "pc/chips/uart16550.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/bios/bios_data_area.h"
#include "pc/machine/com_port.h"
#include "support/scripted_link.h"
#include "support/test_machine.h"

namespace pc {
namespace {

constexpr uint16_t kBase = 0x3F8;
constexpr uint8_t kVector = 0x0C;  // IRQ 4

class Uart16550Test : public ::testing::Test {
 protected:
  Uart16550Test() { uart.AttachLink(&link); }

  uint8_t In(uint16_t reg) { return tm->PortIn(kBase + reg); }
  void Out(uint16_t reg, uint8_t value) { tm->PortOut(kBase + reg, value); }
  // While DLAB (0x80) is set, the data and IER addresses hold the divisor. The final LCR write
  // must clear it, or later reads and writes of data and IER would hit the divisor instead.
  void SetLine(uint16_t divisor, uint8_t lcr) {
    Out(kUartLcr, 0x80);
    Out(kUartData, divisor & 0xFF);
    Out(kUartIer, divisor >> 8);
    Out(kUartLcr, lcr);
  }
  // Installs an IRQ 4 handler as a program would: `body`, then the end of interrupt.
  void HookIrq(std::function<void()> body) {
    // The handler keeps its own copy of body, but whatever body captures by reference must live as
    // long as the handler can still run. The EOI comes last; without it IRQ 4 would stay in
    // service and no second interrupt would arrive.
    tm->SetVector(kVector, [this, body](Regs&) {
      ++interrupts;
      body();
      tm->PortOut(0x20, 0x20);
    });
  }
  std::string Drain() {
    // Each pass reads LSR, which also clears a recorded overrun, so a test that cares about error
    // bits must look at them before draining.
    std::string bytes;
    while (In(kUartLsr) & 0x01)
      bytes += static_cast<char>(In(kUartData));
    return bytes;
  }
  // Follows the current divisor and line format, so its value changes after SetLine; a time worked
  // out earlier keeps the old rate.
  Nanos Ct() const { return uart.CharacterTime(); }

  // link and uart are built from tm, so it must come first; uart goes before link on destruction
  // because it is attached to it.
  TestMachine tm;
  ScriptedLink link{tm.machine()};
  Uart16550 uart{ComPortWiring(tm.machine(), 1)};
  int interrupts = 0;
};

TEST_F(Uart16550Test, IirReportsSourcesInPriorityOrderAndEachReadClearsItsOwn) {
  // Loopback makes every source at once: 17 bytes overrun the FIFO, RTS gives a CTS change.
  Out(kUartIir, 0xC1);  // FIFO on, trigger 14
  Out(kUartIer, 0x0F);
  Out(kUartMcr, 0x12);
  // One byte goes into the shift register and 16 fill the transmit FIFO. All 17 come back, and the
  // last finds the 16-byte receive FIFO full.
  for (int i = 0; i < 17; ++i)
    Out(kUartData, static_cast<uint8_t>('A' + i));
  // 17 character times bring the bytes round and 4 more make the receive time-out due.
  tm.RunFor(21 * Ct());

  // Each step gives the IIR value expected and the action that removes that source, so that the
  // next one down shows. LSR 0x63 is data ready, overrun, THRE and TEMT (0x01 + 0x02 + 0x20 +
  // 0x40). Sixteen bytes are at or above the trigger of 14, so 0xC4 follows; then come the
  // time-out 0xCC, THRE 0xC2 and modem status 0xC0, until 0xC1 says that nothing is pending.
  const struct {
    uint8_t iir;
    std::function<void()> clear;
  } steps[] = {
      {0xC6, [&] { EXPECT_EQ(In(kUartLsr), 0x63); }},
      {0xC4,
       [&] {
         for (int i = 0; i < 3; ++i)
           In(kUartData);  // 13 left: below the trigger
         // The reads restarted the time-out, so it takes another 4 character times with the 13
         // bytes waiting to bring it back.
         tm.RunFor(4 * Ct());
       }},
      {0xCC, [&] { In(kUartData); }},
      {0xC2, [] {}},  // the IIR read itself clears THRE
      {0xC0, [&] { EXPECT_EQ(In(kUartMsr), 0x11); }},
      {0xC1, [] {}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(In(kUartIir), steps[i].iir) << "step " << i;
    steps[i].clear();
  }
}

TEST_F(Uart16550Test, FewerBytesThanTheTriggerInterruptFourCharacterTimesAfterTheLast) {
  struct Case {
    uint16_t divisor;
    int bytes;
    int atCharacters;  // when the interrupt comes, in character times from the injection
    uint8_t iir;
  };
  // Below the trigger of 8 the interrupt comes 4 character times after the last byte: 1 + 4 = 5, 7
  // + 4 = 11, 3 + 4 = 7. The eighth byte reaches the trigger, so that case has no wait and reports
  // 0xC4 instead of 0xCC.
  const Case cases[] = {{12, 1, 5, 0xCC}, {12, 7, 11, 0xCC}, {384, 3, 7, 0xCC}, {12, 8, 8, 0xC4}};
  for (const Case& c : cases) {
    SetLine(c.divisor, 0x03);
    Out(kUartIir, 0x87);  // FIFO on and cleared, trigger 8
    Out(kUartIer, 0x01);
    Out(kUartMcr, 0x08);
    Nanos at = -1;
    uint8_t iir = 0;
    std::string got;
    HookIrq([&] {
      at = tm.Now();
      iir = In(kUartIir);
      got = Drain();
    });
    const Nanos start = tm.Now();
    link.Inject(std::string(c.bytes, 'x'));
    ASSERT_TRUE(tm.RunUntil([&] { return at >= 0; }, 20 * Ct())) << c.divisor << "/" << c.bytes;
    EXPECT_EQ(at - start, c.atCharacters * Ct()) << c.divisor << "/" << c.bytes;
    EXPECT_EQ(iir, c.iir) << c.divisor << "/" << c.bytes;
    EXPECT_EQ(got, std::string(c.bytes, 'x'));
  }
}

// A faster rate set while bytes wait shortens the time-out from the next byte taken on.
TEST_F(Uart16550Test, ATimeOutRestartedAtAFasterRateComesAtTheNewRate) {
  SetLine(384, 0x03);
  Out(kUartIir, 0x87);
  Out(kUartIer, 0x01);
  Out(kUartMcr, 0x08);
  Nanos at = -1;
  HookIrq([&] {
    at = tm.Now();
    Drain();
  });
  link.Inject("xyz");
  // All three bytes must be in the FIFO before the rate changes; a later arrival would restart the
  // time-out by itself.
  ASSERT_TRUE(tm.RunUntil([&] { return (In(kUartLsr) & 0x01) && link.Unsent() == 0; }, 10 * Ct()));
  SetLine(12, 0x03);
  // Taking one byte restarts the time-out while two still wait, so there is something left to time
  // out.
  In(kUartData);
  const Nanos read = tm.Now();
  // Ct() is now the 9600 baud time. Four characters at 300 baud would be 4 * 32 = 128 of these, so
  // with a limit of 400 a time-out still at the old rate would show up as a wrong time in the next
  // check.
  ASSERT_TRUE(tm.RunUntil([&] { return at >= 0; }, 400 * Ct()));
  EXPECT_EQ(at - read, 4 * Ct());
}

TEST_F(Uart16550Test, TemtFollowsThreOneCharacterTimeAfterTheWrite) {
  struct Case {
    uint16_t divisor;
    uint8_t lcr;
    Nanos characterTime;
  };
  // The time is the number of bits, start bit included, over the baud rate. The last case has 1 +
  // 5 + 1.5 = 7.5 bits, written as 15 half bits over 2 * 115200 = 230400.
  const Case cases[] = {
      {384, 0x03, 10 * kSecond / 300},             // 8N1 at 300
      {12, 0x03, 10 * kSecond / 9600},             // 8N1 at 9600
      {12, 0x1E, 11 * kSecond / 9600},             // 7E2 at 9600
      {1047, 0x04, 15 * 1047 * kSecond / 230400},  // 5 bits, 1.5 stop bits at 110
  };
  for (const Case& c : cases) {
    SetLine(c.divisor, c.lcr);
    link.ClearTransmitted();
    const Nanos start = tm.Now();
    Out(kUartData, 'a');
    // The first byte has already moved on to the shift register, so THR is free for this one even
    // with the FIFO off.
    Out(kUartData, 'b');
    const struct {
      Nanos after;
      uint8_t lsr;
      std::string sent;
    } checks[] = {
        {0, 0x00, ""},  // 'a' shifting, 'b' in THR
        {c.characterTime - 1, 0x00, ""},
        {c.characterTime, 0x20, "a"},
        {2 * c.characterTime - 1, 0x20, "a"},
        {2 * c.characterTime, 0x60, "ab"},
    };
    for (const auto& check : checks) {
      // Each check has its time measured from start, and only the remainder is run, so the steps
      // do not add up errors.
      tm.RunFor(start + check.after - tm.Now());
      EXPECT_EQ(In(kUartLsr), check.lsr) << c.divisor << " at " << check.after;
      EXPECT_EQ(link.TransmittedText(), check.sent) << c.divisor << " at " << check.after;
    }
    EXPECT_EQ(link.transmitted().back().at, start + 2 * c.characterTime);
  }
}

TEST_F(Uart16550Test, Out2GatesTheInterruptLine) {
  Out(kUartIer, 0x01);
  HookIrq([&] { In(kUartData); });
  for (const uint8_t mcr : {0x00, 0x03, 0x08, 0x0B}) {
    Out(kUartMcr, mcr);
    interrupts = 0;
    link.Inject("z");
    tm.RunFor(2 * Ct());
    EXPECT_EQ(interrupts, (mcr & 0x08) ? 1 : 0) << int(mcr);
    // With OUT2 off no handler took the byte; it is removed here so that its request does not fire
    // when a later round turns OUT2 on.
    Drain();
  }
  // A request that waited behind OUT2 is delivered when OUT2 comes on.
  Out(kUartMcr, 0x00);
  link.Inject("z");
  tm.RunFor(2 * Ct());
  interrupts = 0;
  Out(kUartMcr, 0x08);
  // Nothing runs between the MCR write and this check, so the interrupt has to be delivered within
  // that port write.
  EXPECT_EQ(interrupts, 1);
}

TEST_F(Uart16550Test, HandlerTakingOneBytePerInterruptReceivesEverything) {
  struct Case {
    uint8_t fcr;
    int bytes;
  };
  // Each byte must cost one interrupt, whatever its source. With 16 bytes and a trigger of 14, the
  // reads from 16, 15 and 14 answer data interrupts, and the 13 left come one by one through
  // time-outs, 13 * 4 = 52 character times in all.
  const Case cases[] = {{0x00, 5}, {0x07, 5}, {0x47, 9}, {0xC7, 16}};
  for (const Case& c : cases) {
    Out(kUartIir, c.fcr);
    Out(kUartIer, 0x01);
    Out(kUartMcr, 0x0B);
    std::string got;
    HookIrq([&] {
      // Both values written here keep OUT2 (0x08) set, so the handler does not gate its own
      // interrupt. The PIC delivers a line held high just once, so a UART that still has data
      // after this one read must make a new edge.
      Out(kUartMcr, 0x09);  // RTS off while the handler works
      if (In(kUartLsr) & 0x01) got += static_cast<char>(In(kUartData));
      Out(kUartMcr, 0x0B);
    });
    interrupts = 0;
    const std::string sent = std::string("0123456789ABCDEF").substr(0, c.bytes);
    tm->DisableInterrupts();  // everything arrives before the first interrupt is taken
    link.Inject(sent);
    tm.RunFor((c.bytes + 1) * Ct());
    tm->EnableInterrupts();
    EXPECT_TRUE(tm.RunUntil([&] { return got.size() == sent.size(); }, 100 * Ct())) << int(c.fcr);
    EXPECT_EQ(got, sent) << int(c.fcr);
    EXPECT_EQ(interrupts, c.bytes) << int(c.fcr);
  }
}

TEST_F(Uart16550Test, DataInterruptComesAtTheTriggerLevel) {
  struct Case {
    uint8_t fcr;
    int level;
  };
  for (const Case c : {Case{0x07, 1}, Case{0x47, 4}, Case{0x87, 8}, Case{0xC7, 14}}) {
    Out(kUartIir, c.fcr);
    Out(kUartIer, 0x01);
    // For level 1 this injects an empty string and runs for no time: IIR is then checked on an
    // empty FIFO.
    link.Inject(std::string(c.level - 1, 'x'));
    tm.RunFor((c.level - 1) * Ct());
    EXPECT_EQ(In(kUartIir), 0xC1) << c.level;
    link.Inject("y");
    tm.RunFor(Ct());
    EXPECT_EQ(In(kUartIir), 0xC4) << c.level;
    In(kUartData);
    // IIR is read with no time passing after the byte is taken, so the time-out cannot be due yet
    // for the bytes that remain.
    EXPECT_EQ(In(kUartIir), 0xC1) << "one byte below the trigger, level " << c.level;
    Drain();
  }
}

TEST_F(Uart16550Test, DivisorLatchAndLineControlReachTheLinkWhenDlabClears) {
  struct Case {
    uint16_t divisor;
    uint8_t lcr;
    LineFormat format;
  };
  // The rate is 115200 / divisor, for example 115200 / 48 = 2400. LCR 0x3C selects 5 data bits
  // with the long stop bit, which the format reports as 2 although it lasts 1.5 bits. 0x41 also
  // sets the break bit, which leaves the format at 6N1.
  const Case cases[] = {
      {384, 0x03, {300, 8, 'N', 1}}, {48, 0x1A, {2400, 7, 'E', 1}}, {1, 0x0F, {115200, 8, 'O', 2}},
      {96, 0x2B, {1200, 8, 'M', 1}}, {12, 0x3C, {9600, 5, 'S', 2}}, {2304, 0x41, {50, 6, 'N', 1}},
  };
  // A value to recognise: the high divisor byte goes to the same address, 1 for divisor 384 and 9
  // for 2304, and must not end up in IER.
  Out(kUartIer, 0x05);
  for (const Case& c : cases) {
    const LineFormat before = link.format();
    Out(kUartLcr, 0x80 | c.lcr);
    Out(kUartData, c.divisor & 0xFF);
    Out(kUartIer, c.divisor >> 8);
    EXPECT_EQ(In(kUartData) | (In(kUartIer) << 8), c.divisor);
    EXPECT_EQ(link.format(), before) << "no rate is told while DLAB is set";
    Out(kUartLcr, c.lcr);
    EXPECT_EQ(In(kUartLcr), c.lcr);
    EXPECT_EQ(In(kUartIer), 0x05) << "DLM is not IER";
    EXPECT_EQ(link.format(), c.format) << c.divisor;
    EXPECT_EQ(uart.Format(), c.format);
  }
}

TEST_F(Uart16550Test, OverrunKeepsTheOldBytesInFifoModeAndTheNewOneWithout) {
  struct Case {
    uint8_t fcr;
    std::string written;
    std::string kept;
    bool overrun;
  };
  const Case cases[] = {
      {0x00, "ab", "b", true},
      {0x07, "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP", true},
      {0x07, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", false},
  };
  for (const Case& c : cases) {
    Out(kUartIir, c.fcr);
    // Loopback is what makes an overrun possible here, since bytes from the link wait while the
    // receiver is full.
    Out(kUartMcr, 0x10);
    for (const char ch : c.written)
      Out(kUartData, static_cast<uint8_t>(ch));
    tm.RunFor((c.written.size() + 1) * Ct());
    EXPECT_EQ((In(kUartLsr) & 0x02) != 0, c.overrun) << c.written;
    EXPECT_EQ(In(kUartLsr) & 0x02, 0) << "the LSR read cleared it";
    EXPECT_EQ(Drain(), c.kept);
    Out(kUartMcr, 0x00);
  }
}

TEST_F(Uart16550Test, LinkBytesWaitWhileTheFifoIsFullAndNoneIsLost) {
  struct Case {
    uint8_t fcr;
    size_t held;
  };
  std::string sent;
  for (int i = 0; i < 20; ++i)
    sent += static_cast<char>('a' + i);
  // Of 20 bytes the FIFO takes 16 and leaves 4 with the link; without it the single receive buffer
  // takes 1 and leaves 19.
  for (const Case c : {Case{0x07, 4}, Case{0x00, 19}}) {
    Out(kUartIir, c.fcr);
    link.Inject(sent);
    // Longer than the 20 characters need, so bytes still unsent are being held back and not merely
    // on their way.
    tm.RunFor(30 * Ct());
    EXPECT_EQ(In(kUartLsr) & 0x02, 0) << int(c.fcr);
    EXPECT_TRUE(link.Holding());
    EXPECT_EQ(link.Unsent(), c.held);
    std::string got;
    // The condition itself drains the receiver each time it is tested, which makes room for the
    // link to go on sending.
    EXPECT_TRUE(tm.RunUntil(
        [&] {
          got += Drain();
          return got.size() == sent.size();
        },
        30 * Ct()));
    EXPECT_EQ(got, sent) << int(c.fcr);
  }
}

TEST_F(Uart16550Test, MsrShowsTheLinesWithDeltasUntilReadAndInterruptsOnChange) {
  // The high four bits show the lines (CTS 0x10, DSR 0x20, RI 0x40, DCD 0x80) and the low four
  // what changed since the last read. In the fourth step CTS drops while RI rises: 0x60 for DSR
  // and RI plus 0x01 for the CTS change gives 0x61. In the last step DSR and DCD drop together:
  // 0x02 + 0x08 = 0x0A.
  const struct {
    ModemInputs inputs;
    uint8_t msr;
  } steps[] = {
      {{.cts = true}, 0x11},
      {{.cts = true}, 0x10},  // no change, no delta
      {{.cts = true, .dsr = true}, 0x32},
      {{.dsr = true, .ri = true}, 0x61},  // a ring starting is not yet TERI
      {{.dsr = true}, 0x24},              // its trailing edge is
      {{.dsr = true, .dcd = true}, 0xA8},
      {{}, 0x0A},
  };
  Out(kUartIer, 0x08);
  Out(kUartMcr, 0x08);
  std::vector<uint8_t> seen;
  HookIrq([&] { seen.push_back(In(kUartMsr)); });
  for (const auto& step : steps) {
    seen.clear();
    link.SetInputs(step.inputs);
    tm.RunFor(1);
    const bool delta = step.msr & 0x0F;
    // The handler's read gets the deltas. With no delta there must be no interrupt, so the list
    // stays empty.
    EXPECT_EQ(seen, delta ? std::vector<uint8_t>{step.msr} : std::vector<uint8_t>{});
    EXPECT_EQ(In(kUartMsr), step.msr & 0xF0) << "read again: the deltas are gone";
  }
}

TEST_F(Uart16550Test, LoopbackTurnsOutputsIntoInputsAndKeepsTheLinkOut) {
  struct Case {
    uint8_t mcr;
    uint8_t lines;
  };
  // Loopback feeds DTR to DSR, RTS to CTS, OUT1 to RI and OUT2 to DCD, so MCR bits 0 and 1 come
  // back crossed: 0x11 gives 0x20 and 0x12 gives 0x10.
  for (const Case c :
       {Case{0x11, 0x20}, Case{0x12, 0x10}, Case{0x14, 0x40}, Case{0x18, 0x80}, Case{0x1F, 0xF0}}) {
    Out(kUartMcr, c.mcr);
    EXPECT_EQ(In(kUartMsr) & 0xF0, c.lines) << int(c.mcr);
    EXPECT_EQ(link.outputs(), ModemOutputs{}) << "outputs held inactive in loopback";
    // Drops the outputs but stays in loopback, as the rest of the test needs.
    Out(kUartMcr, 0x10);
  }
  link.ClearTransmitted();
  Out(kUartIir, 0x07);  // room for both, should the line byte get in
  link.Inject("L");
  Out(kUartData, 'Z');
  tm.RunFor(2 * Ct());
  EXPECT_EQ(Drain(), "Z") << "the line input is cut off, THR comes back";
  EXPECT_EQ(link.TransmittedText(), "");
  Out(kUartMcr, 0x03);
  EXPECT_EQ(link.outputs(), (ModemOutputs{.dtr = true, .rts = true}));
}

TEST_F(Uart16550Test, ModemOutputsReachTheLinkOnlyWhenTheyChange) {
  // Attaching the link may already have reported its outputs, so only entries added from here on
  // count.
  const size_t before = link.outputChanges().size();
  for (const uint8_t mcr : {0x01, 0x01, 0x03, 0x0B, 0x0F, 0x08})
    Out(kUartMcr, mcr);
  std::vector<ModemOutputs> changes;
  for (size_t i = before; i < link.outputChanges().size(); ++i)
    changes.push_back(link.outputChanges()[i].outputs);
  // The second 0x01 repeats the first, and 0x0B and 0x0F change only OUT1 and OUT2, which the link
  // is not told about. That leaves three reports: DTR on, RTS added, and both off when 0x08 is
  // written.
  EXPECT_EQ(changes, (std::vector<ModemOutputs>{{.dtr = true}, {.dtr = true, .rts = true}, {}}));
}

TEST(Uart16550Presence, APortExistsOnlyWithALink) {
  TestMachine tm;
  ScriptedLink link(tm.machine());
  Uart16550 com2(ComPortWiring(tm.machine(), 2));
  // The table holds one word per port, so COM2's entry is 2 bytes in.
  const uint16_t entry = bda::kComBase + 2;
  EXPECT_EQ(tm->memory().ReadWord(bda::kSegment, entry), 0);
  EXPECT_EQ(tm->PortIn(0x2FD), 0xFF);
  com2.AttachLink(&link);
  EXPECT_EQ(tm->memory().ReadWord(bda::kSegment, entry), 0x2F8);
  EXPECT_EQ(tm->PortIn(0x2FD), 0x60);
  // Bits 9 to 11 of the equipment word count the serial ports: one, although it is COM2 and there
  // is no COM1.
  EXPECT_EQ((tm->memory().ReadWord(bda::kSegment, bda::kEquipment) >> 9) & 7, 1);
  com2.AttachLink(nullptr);
  EXPECT_EQ(tm->memory().ReadWord(bda::kSegment, entry), 0);
  EXPECT_EQ(tm->PortIn(0x2FD), 0xFF);
  EXPECT_EQ(link.port(), nullptr);
}

// A real line (a host device, RFC 2217) spends the character time itself: it gets each byte as
// the byte starts to shift, while THRE and TEMT still come at their times.
TEST_F(Uart16550Test, ARealLineGetsEachByteAsItStartsToShift) {
  struct RealLine final : SerialLink {
    explicit RealLine(Machine& machine) : machine(machine) {}
    void Connect(SerialPort*) override {}
    void SetLineFormat(const LineFormat&) override {}
    void SetModemOutputs(const ModemOutputs&) override {}
    void Transmit(uint8_t byte) override { sent.push_back({byte, machine.Now()}); }
    bool TimesItsOwnCharacters() const override { return true; }
    Machine& machine;
    std::vector<std::pair<uint8_t, Nanos>> sent;
  };
  RealLine line(tm.machine());
  uart.AttachLink(&line);
  SetLine(12, 0x03);
  const Nanos start = tm.Now();
  Out(kUartData, 'a');
  Out(kUartData, 'b');
  // No time has passed since the writes: 'a' was handed over within the port write, while 'b'
  // waits in THR.
  ASSERT_EQ(line.sent.size(), 1u);
  EXPECT_EQ(line.sent[0], std::make_pair(uint8_t{'a'}, start));
  EXPECT_EQ(In(kUartLsr) & 0x60, 0x00);
  tm.RunFor(Ct());
  ASSERT_EQ(line.sent.size(), 2u);
  EXPECT_EQ(line.sent[1], std::make_pair(uint8_t{'b'}, start + Ct()));
  EXPECT_EQ(In(kUartLsr) & 0x60, 0x20) << "THRE when b moved on, TEMT not yet";
  tm.RunFor(Ct());
  EXPECT_EQ(In(kUartLsr) & 0x60, 0x60);
  EXPECT_EQ(line.sent.size(), 2u) << "nothing handed over twice";
  // line is a local that dies before uart, so the fixture's link takes its place again.
  uart.AttachLink(&link);
}

// On such a line the last character's end only sets TEMT: a program that waits for something
// else sleeps through it and finds TEMT set, while one that watches the transmitter (LSR, a
// next byte) wakes at the end of each character as before.
TEST_F(Uart16550Test, TheLastCharacterOnARealLineWakesOnlyAWatcher) {
  struct RealLine final : SerialLink {
    void Connect(SerialPort*) override {}
    void SetLineFormat(const LineFormat&) override {}
    void SetModemOutputs(const ModemOutputs&) override {}
    void Transmit(uint8_t) override {}
    bool TimesItsOwnCharacters() const override { return true; }
  };
  RealLine line;
  uart.AttachLink(&line);
  SetLine(12, 0x03);
  bool key = false;
  // The key comes 50 ms on, long after the character of about 1 ms has ended, so a wake-up for the
  // character would show as a second one.
  tm->scheduler().Schedule(tm.Now() + 50 * kMillisecond, [&key] { key = true; });
  Out(kUartData, 'a');
  const uint64_t before = tm->wakeUps();
  while (!key)
    tm->Idle();
  EXPECT_EQ(tm->wakeUps() - before, 1u) << "only the key wakes the machine";
  EXPECT_TRUE(uart.TransmitterEmpty());

  Out(kUartData, 'b');
  const Nanos start = tm.Now();
  // Polling LSR is what makes the program a watcher: Idle must now return at the character's end,
  // since no other event is awaited here.
  while ((In(kUartLsr) & 0x40) == 0)
    tm->Idle();
  EXPECT_EQ(tm.Now() - start, Ct()) << "a program polling TEMT wakes at the character's end";
  uart.AttachLink(&link);
}

}  // namespace
}  // namespace pc
