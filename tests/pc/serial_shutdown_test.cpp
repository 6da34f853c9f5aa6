/*
 * Checks that output still in a UART when a program ends is sent, within a time limit and without
 * running that program's interrupt handler. Program() leaves COM1 in the middle of sending,
 * Finish() calls FinishSerialOutput, and the tests then compare what the link received and how
 * much virtual time passed.
 */
#include "pc/machine/serial_shutdown.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine/com_port.h"
#include "support/scripted_link.h"
#include "support/test_machine.h"

namespace pc {
namespace {

constexpr uint16_t kBase = 0x3F8;

// A link that records when it was told to drain.
class DrainRecorder final : public SerialLink {
 public:
  void Connect(SerialPort*) override {}
  void SetLineFormat(const LineFormat&) override {}
  void SetModemOutputs(const ModemOutputs&) override {}
  void Transmit(uint8_t byte) override { sent += static_cast<char>(byte); }
  void Drain(Nanos deadline) override { drainedBy = deadline; }
  std::string sent;
  // -1 means that Drain was not called.
  Nanos drainedBy = -1;
};

// COM1 with its FIFO on and the THRE interrupt armed, as a program leaves it when it ends in
// the middle of sending: the handler it installed must not run any more.
class SerialShutdownTest : public ::testing::Test {
 protected:
  void SetUp() override { uart.AttachLink(&link); }
  // LCR 0x83 sets DLAB, which turns the data and IER addresses into the two divisor bytes; 0x03
  // switches them back and leaves 8N1. The divisor must therefore be written between the two.
  void Program(uint16_t divisor, const std::string& bytes) {
    tm->PortOut(kBase + kUartLcr, 0x83);
    tm->PortOut(kBase + kUartData, divisor & 0xFF);
    tm->PortOut(kBase + kUartIer, divisor >> 8);
    tm->PortOut(kBase + kUartLcr, 0x03);
    tm->PortOut(kBase + kUartIir, 0x07);
    tm->SetVector(0x0C, [this](Regs&) { ++interrupts; });
    tm->PortOut(kBase + kUartMcr, 0x0B);
    tm->PortOut(0x21, tm->PortIn(0x21) & ~0x10);
    tm->PortOut(kBase + kUartIer, 0x02);
    for (char c : bytes)
      tm->PortOut(kBase + kUartData, static_cast<uint8_t>(c));
    // Setting up may already have raised interrupts; from here on the count covers only what
    // Finish() lets through.
    interrupts = 0;
  }
  void Finish() {
    Uart16550* uarts[] = {&uart};
    FinishSerialOutput(tm.machine(), uarts);
  }

  // The order of these members matters: link and uart are built from tm, and uart, which is
  // attached to link, is destroyed before it.
  TestMachine tm;
  ScriptedLink link{tm.machine()};
  Uart16550 uart{ComPortWiring(tm.machine(), 1)};
  int interrupts = 0;
};

struct LineCase {
  uint16_t divisor;  // 384: 300 baud, 12: 9600 baud
  const char* bytes;
};

class FinishesEveryByte : public SerialShutdownTest,
                          public ::testing::WithParamInterface<LineCase> {};

TEST_P(FinishesEveryByte, TheFifoAndTheShiftRegisterEmptyBeforeTheEnd) {
  const std::string bytes = GetParam().bytes;
  Program(GetParam().divisor, bytes);
  const Nanos start = tm.Now();
  Finish();
  EXPECT_EQ(link.TransmittedText(), bytes);
  EXPECT_TRUE(uart.TransmitterEmpty());
  // The first byte starts to shift at once, so n bytes need at most n character times. The longest
  // case, 16 bytes at 300 baud, takes 16 * 33.3 ms = 533 ms and stays within the limit of a
  // second.
  EXPECT_LE(tm.Now() - start, static_cast<Nanos>(bytes.size()) * uart.CharacterTime());
  EXPECT_EQ(interrupts, 0) << "the ended program's handler ran";
}

INSTANTIATE_TEST_SUITE_P(Rates, FinishesEveryByte,
                         ::testing::Values(LineCase{384, "\x1b"}, LineCase{12, "\x1b"},
                                           LineCase{384, "0123456789ABCDE\x1b"},
                                           LineCase{12, "0123456789ABCDE\x1b"}));

// 16 bytes at 110 baud take 1.45 s: the end waits a second and no longer.
TEST_F(SerialShutdownTest, ASlowLineIsGivenUpAfterASecond) {
  Program(1047, "0123456789ABCDEF");
  const Nanos start = tm.Now();
  Finish();
  EXPECT_NEAR(static_cast<double>(tm.Now() - start), static_cast<double>(kSerialFinishLimit),
              static_cast<double>(uart.CharacterTime()));
  EXPECT_LT(link.TransmittedText().size(), 16u);
  // A character at 110 baud takes about 91 ms, so some 11 fit into the second; 10 leaves room for
  // one cut off at the end.
  EXPECT_GE(link.TransmittedText().size(), 10u);
}

TEST_F(SerialShutdownTest, TheLinkDrainsOnceTheUartIsEmpty) {
  DrainRecorder recorder;
  uart.AttachLink(&recorder);
  Program(12, "AB");
  const Nanos start = tm.Now();
  Finish();
  EXPECT_EQ(recorder.sent, "AB");
  // The deadline counts from the start of the call, not from the moment the UART ran empty about 2
  // ms later.
  EXPECT_EQ(recorder.drainedBy, start + kSerialFinishLimit);
  // The recorder is a local and dies before the fixture's uart, so it must be detached first.
  uart.AttachLink(nullptr);
}

}  // namespace
}  // namespace pc
