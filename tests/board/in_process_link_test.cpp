// The board behind a machine's UART, as the programs see it through port I/O.
#include "board/in_process_link.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine/com_port.h"
#include "support/test_machine.h"

namespace board {
namespace {

class InProcessLinkTest : public ::testing::Test {
 protected:
  // LCR bit 7 turns the data and interrupt-enable registers into the low and high divisor bytes,
  // so 12 and 0 give 115200 / 12 = 9600 baud. Writing 03 turns them back and keeps 8N1. The write
  // to the IIR address reaches the FIFO control register.
  InProcessLinkTest()
      : link_(machine_.pc().Attach<InProcessLink>(1, machine_->clock(), machine_->scheduler(),
                                                  BoardOptions{})),
        uart_(machine_.pc().uart(1)) {
    Out(pc::kUartLcr, 0x83);  // 9600 8N1, FIFO on, DTR and RTS
    Out(pc::kUartData, 12);
    Out(pc::kUartIer, 0);
    Out(pc::kUartLcr, 0x03);
    Out(pc::kUartIir, 0x07);
    Out(pc::kUartMcr, 0x03);
  }
  void Out(uint16_t reg, uint8_t value) { machine_->PortOut(uart_.base() + reg, value); }
  uint8_t In(uint16_t reg) { return machine_->PortIn(uart_.base() + reg); }
  // LSR bit 5 says the transmitter can take another byte. Idle lets the machine's time go on while
  // waiting; without it the loop would not end.
  void Send(const std::string& bytes) {
    for (char c : bytes) {
      while (!(In(pc::kUartLsr) & 0x20))
        machine_->Idle();
      Out(pc::kUartData, static_cast<uint8_t>(c));
    }
  }
  // Reads while LSR bit 0 reports a waiting byte, so it returns at once with an empty string if
  // nothing has come.
  std::string Drain() {
    std::string text;
    while (In(pc::kUartLsr) & 0x01)
      text += static_cast<char>(In(pc::kUartData));
    return text;
  }

  // Must be declared before the two references, which are initialised from it.
  pc::TestMachine machine_;
  InProcessLink& link_;  // kept by the PC
  pc::Uart16550& uart_;
};

TEST_F(InProcessLinkTest, AnswersEscWithBelAndShowsItsLinesOnTheMsr) {
  // B0 is CTS (10), DSR (20) and DCD (80); the ring bit, 40, is left out of the mask.
  EXPECT_EQ(In(pc::kUartMsr) & 0xB0, 0xB0) << "CTS, DSR and DCD from the board's RTS and DTR";
  machine_.RunProgram([&] { Send("\x1b"); }, pc::kSecond);
  machine_.RunFor(100 * pc::kMillisecond);
  EXPECT_EQ(Drain(), "\x07\n\rKMD >");
}

// The board's output is far longer than the FIFO: what does not fit waits in the link.
TEST_F(InProcessLinkTest, AFullFifoHoldsTheBoardBackWithoutLosingBytes) {
  machine_.RunProgram([&] { Send("H\r"); }, pc::kSecond);
  machine_.RunFor(2 * pc::kSecond);
  std::string all;
  // About 48 characters fit into 50 ms at 9600 baud, three times the 16-byte FIFO, so it can fill
  // up again between two drains.
  for (int i = 0; i < 200; ++i) {
    all += Drain();
    machine_.RunFor(50 * pc::kMillisecond);
  }
  EXPECT_TRUE(all.starts_with("H\r\nH, ?")) << all;
  EXPECT_TRUE(all.ends_with("WARMSTART\r\nX [AAAA]       LADEADRESSE DATEIEMPFANG\r\n\n\rKMD >"))
      << all;
  EXPECT_EQ(In(pc::kUartLsr) & 0x02, 0) << "no overrun";
}

TEST_F(InProcessLinkTest, FollowsTheRateThePcProgrammes) {
  Out(pc::kUartLcr, 0x83);
  // 115200 / 96 = 1200. The longer wait below allows for characters that take eight times as long
  // as at 9600.
  Out(pc::kUartData, 96);  // 1200 baud
  Out(pc::kUartLcr, 0x03);
  EXPECT_EQ(link_.board().baud(), 1200);
  machine_.RunProgram([&] { Send("\x1b"); }, pc::kSecond);
  machine_.RunFor(200 * pc::kMillisecond);
  EXPECT_EQ(Drain(), "\x07\n\rKMD >");
}

}  // namespace
}  // namespace board
