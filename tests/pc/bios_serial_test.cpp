/*
 * Drives the int 14h serial service against an emulated UART at 3F8h whose line ends in a scripted
 * peer. Calls go in through the interrupt, and the tests then compare the returned registers, the
 * UART's own registers and what the link saw. Durations are taken from the machine's clock, so
 * time-outs can be compared exactly.
 */
#include "pc/bios/bios_serial.h"

#include <gtest/gtest.h>

#include "pc/bios/bios_data_area.h"
#include "pc/machine/com_port.h"
#include "support/scripted_link.h"
#include "support/test_machine.h"

namespace pc {
namespace {

constexpr ModemInputs kReady{.cts = true, .dsr = true};

class BiosSerialTest : public ::testing::Test {
 protected:
  BiosSerialTest() {
    uart.AttachLink(&link);
    InstallBiosSerial(tm.machine());
  }
  Regs Call(uint8_t function, uint8_t al = 0, uint16_t port = 0) {
    Regs r;
    r.set_ah(function);
    r.set_al(al);
    r.dx = port;
    tm->Int86(0x14, r);
    return r;
  }
  uint8_t Reg(uint16_t offset) { return tm->io().Read(0x3F8 + offset); }

  TestMachine tm;
  ScriptedLink link{tm.machine()};
  Uart16550 uart{ComPortWiring(tm.machine(), 1)};
};

TEST_F(BiosSerialTest, InitialiseSetsRateAndFormatFromTheParameterByte) {
  struct Case {
    uint8_t parameters;
    uint16_t divisor;
    LineFormat format;
  };
  // The top three bits pick the rate, the next two the parity, then one stop bit and two for the
  // length. 0x1A is 000 11 0 10: 110 baud, even, one stop bit, 7 data bits, and 115200 / 110
  // rounds down to 1047.
  const Case cases[] = {
      {0xE3, 12, {9600, 8, 'N', 1}}, {0x43, 384, {300, 8, 'N', 1}}, {0x1A, 1047, {110, 7, 'E', 1}},
      {0xA7, 48, {2400, 8, 'N', 2}}, {0xCA, 24, {4800, 7, 'O', 1}}, {0x80, 96, {1200, 5, 'N', 1}},
  };
  link.SetInputs(kReady);
  for (const Case& c : cases) {
    // Enables all four interrupt sources first, so the zero read back below shows that the call
    // cleared them.
    tm->io().Write(0x3F9, 0x0F);
    const Regs r = Call(0x00, c.parameters);
    EXPECT_EQ(r.ah(), 0x60) << int(c.parameters);
    // The low four bits tell which inputs changed since the last read, which differs between the
    // first case and the later ones.
    EXPECT_EQ(r.al() & 0xF0, 0x30) << int(c.parameters);
    EXPECT_EQ(Reg(kUartLcr), c.parameters & 0x1F);
    EXPECT_EQ(Reg(kUartIer), 0) << "the BIOS leaves the interrupts off";
    EXPECT_EQ(link.format(), c.format) << int(c.parameters);
    // Bit 7 of the line control register puts the divisor at offsets 0 and 1: 384 reads as 0x80
    // and 0x01. It has to be cleared again below, or the next case's write to 3F9h would land in
    // the divisor.
    tm->io().Write(0x3FB, 0x80);
    EXPECT_EQ(Reg(kUartData) | (Reg(kUartIer) << 8), c.divisor);
    tm->io().Write(0x3FB, c.parameters & 0x1F);
  }
}

TEST_F(BiosSerialTest, SendWaitsForDsrAndCtsWithinTheBiosTimeout) {
  struct Case {
    const char* what;
    ModemInputs inputs;
    Nanos readyAfter;  // when the peer raises DSR and CTS, -1 never
    uint8_t timeoutSeconds;
    bool timedOut;
    Nanos elapsed;
  };
  const Case cases[] = {
      {"ready", kReady, -1, 1, false, 0},
      {"CTS never raised", {.dsr = true}, -1, 1, true, kSecond},
      {"longer time-out", {.dsr = true}, -1, 3, true, 3 * kSecond},
      {"DSR never raised", {.cts = true}, -1, 1, true, kSecond},
      {"raised late", {}, 400 * kMillisecond, 1, false, 400 * kMillisecond},
      {"raised too late", {}, 1500 * kMillisecond, 1, true, kSecond},
  };
  for (const Case& c : cases) {
    link.SetInputs(c.inputs);
    if (c.readyAfter >= 0) link.SetInputs(kReady, c.readyAfter);
    tm->memory().WriteByte(bda::kSegment, bda::kComTimeout, c.timeoutSeconds);
    // Leaves only OUT2 on, with DTR and RTS off, so 0x03 afterwards shows that the call wrote the
    // whole register.
    tm->io().Write(0x3FC, 0x08);
    link.ClearTransmitted();

    const Nanos start = tm.Now();
    const Regs r = Call(0x01, 'S');
    EXPECT_EQ(tm.Now() - start, c.elapsed) << c.what;
    EXPECT_EQ((r.ah() & kSerialTimeout) != 0, c.timedOut) << c.what;
    EXPECT_EQ(r.al(), 'S') << c.what;
    if (!c.timedOut) {
      EXPECT_EQ(r.ah(), 0x60) << c.what;
    }
    EXPECT_EQ(Reg(kUartMcr), 0x03) << c.what;
    EXPECT_EQ(link.outputs(), (ModemOutputs{.dtr = true, .rts = true})) << c.what;
    // The byte is still on the line when the call returns. In the last case this second also runs
    // past the peer's raise at 1500 ms, so a byte sent late would show.
    tm.RunFor(kSecond);
    EXPECT_EQ(link.TransmittedText(), c.timedOut ? "" : "S") << c.what;
  }
}

TEST_F(BiosSerialTest, ReceiveTakesAByteOrTimesOut) {
  link.SetInputs({.dsr = true});
  link.Inject("Q", 200 * kMillisecond);
  Nanos start = tm.Now();
  Regs r = Call(0x02);
  // The byte starts at 200 ms and can be read only after one character time on the line.
  EXPECT_EQ(tm.Now() - start, 200 * kMillisecond + uart.CharacterTime());
  EXPECT_EQ(r.ah(), 0x00);
  EXPECT_EQ(r.al(), 'Q');
  EXPECT_FALSE(link.outputs().rts) << "the BIOS raises DTR alone to receive";

  start = tm.Now();
  r = Call(0x02);
  // Nothing more is sent, so the call waits out the full second.
  EXPECT_EQ(tm.Now() - start, kSecond);
  EXPECT_TRUE(r.ah() & kSerialTimeout);
}

TEST_F(BiosSerialTest, StatusGivesLineStatusHighAndModemStatusLow) {
  // Modem status has the levels in the high four bits and the changes in the low four. In the
  // third step DSR and DCD give 0xA0, and CTS falling and DCD rising give 0x09, so AL is 0xA9.
  const struct {
    ModemInputs inputs;
    const char* received;
    uint8_t ah, al;
  } steps[] = {
      {kReady, "", 0x60, 0x33},
      {kReady, "", 0x60, 0x30},  // the first status read took the deltas
      {{.dsr = true, .dcd = true}, "x", 0x61, 0xA9},
      {{}, "", 0x60, 0x0A},
  };
  for (const auto& s : steps) {
    link.SetInputs(s.inputs);
    link.Inject(s.received);
    tm.RunFor(2 * uart.CharacterTime());
    const Regs r = Call(0x03);
    EXPECT_EQ(r.ah(), s.ah);
    EXPECT_EQ(r.al(), s.al);
    // Empties the receiver, or the data-ready bit would carry over into the next step's AH.
    while (Reg(kUartLsr) & 0x01)
      Reg(kUartData);
  }
}

TEST_F(BiosSerialTest, APortWithoutABaseReportsTimeOutAtOnce) {
  // Ports 1 and 3 have no UART here; 4 and 0xFFFF are beyond the four COM ports.
  for (const uint16_t port : {1, 3, 4, 0xFFFF}) {
    for (const uint8_t function : {0x00, 0x01, 0x02, 0x03}) {
      const Nanos start = tm.Now();
      EXPECT_EQ(Call(function, 0xE3, port).ah(), kSerialTimeout) << port << "/" << int(function);
      EXPECT_EQ(tm.Now(), start);
    }
  }
}

}  // namespace
}  // namespace pc
