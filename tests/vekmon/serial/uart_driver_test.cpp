/*
 * Checks the UART and interrupt controller routines by the exact port writes they make and the
 * register values they leave. A plain register file stands in for COM1, so a read-modify-write
 * step starts from whatever a test stored, and the machine's port log gives the order of the
 * writes. The later tests look at the interrupt vectors, the mask bits and the end-of-interrupt
 * commands as well.
 */
#include "vekmon/serial/uart_driver.h"

#include <gtest/gtest.h>

#include "pc/bios/bios_data_area.h"
#include "support/test_machine.h"
#include "vekmon/serial/interrupt_controller.h"

namespace vekmon {
namespace {

// Eight plain registers at 0x3F8: reads give back what was written, so the driver's
// read-modify-write steps can be checked in the port log.
struct RegisterFile : pc::IoDevice {
  // Registers that share an address on a real UART share one cell here: a divisor byte replaces
  // the data or interrupt enable value, and what was written to the FIFO control register can be
  // read back.
  uint8_t regs[8] = {};
  uint8_t PortRead(uint16_t port) override { return regs[port - 0x3F8]; }
  void PortWrite(uint16_t port, uint8_t value) override { regs[port - 0x3F8] = value; }
};

class UartDriverTest : public ::testing::Test {
 protected:
  // The log is cleared last, so Writes() starts with the driver's own output.
  UartDriverTest() {
    tm->io().Claim(0x3F8, 8, &uart);
    tm.ClearPortWrites();
  }
  std::vector<std::pair<uint16_t, uint8_t>> Writes() {
    std::vector<std::pair<uint16_t, uint8_t>> out;
    for (const pc::PortWrite& w : tm.PortWrites())
      out.emplace_back(w.port, w.value);
    return out;
  }
  pc::TestMachine tm;
  RegisterFile uart;
  using W = std::vector<std::pair<uint16_t, uint8_t>>;
};

TEST_F(UartDriverTest, ComPortBaseReadsTheBiosTable) {
  // The table holds one word per port, so COM2 is at offset 2. COM3 has no entry and gives 0.
  // Numbers outside 1 to 4 must give 0 too: a fifth word would already belong to the printer
  // ports.
  tm->memory().WriteWord(pc::bda::kSegment, 2, 0x2F8);
  EXPECT_EQ(ComPortBase(tm.machine(), 2), 0x2F8);
  EXPECT_EQ(ComPortBase(tm.machine(), 3), 0);
  EXPECT_EQ(ComPortBase(tm.machine(), 0), 0);
  EXPECT_EQ(ComPortBase(tm.machine(), 5), 0);
}

TEST_F(UartDriverTest, SetBaudWritesTheDivisorUnderTheLatch) {
  struct Case {
    int32_t rate;
    uint8_t low, high;
  };
  // The divisor is 115200 / rate: 4800 gives 24 (0x18), and 300 gives 384 (0x180), split into 0x80
  // and 0x01. Bit 7 of the line control register is set around the two writes, and the old value
  // 0x03 is then put back.
  for (const Case c : {Case{4800, 0x18, 0x00}, Case{300, 0x80, 0x01}, Case{115200, 1, 0}}) {
    uart.regs[pc::kUartLcr] = 0x03;
    tm.ClearPortWrites();
    UartSetBaud(tm.machine(), 0x3F8, c.rate);
    EXPECT_EQ(Writes(), (W{{0x3FB, 0x83}, {0x3F8, c.low}, {0x3F9, c.high}, {0x3FB, 0x03}}))
        << c.rate;
  }
}

TEST_F(UartDriverTest, ResetWritesItsRegistersInOrder) {
  UartReset(tm.machine(), 0x3F8);
  // 0x3F9 is written twice with different meanings: first as the divisor's high byte while bit 7
  // of 0x3FB is set, then as interrupt enable once that bit is clear. Divisor 12 is 9600 baud.
  // Line control ends at 0, so the data format has to be set after a reset.
  EXPECT_EQ(Writes(), (W{{0x3FB, 0x80},
                         {0x3F8, 12},
                         {0x3F9, 0},
                         {0x3FB, 0x00},
                         {0x3FB, 0x03},
                         {0x3F9, 0x00},
                         {0x3FC, 0x00},
                         {0x3FA, 0x06},
                         {0x3FB, 0x00},
                         {0x3FA, 0x00}}));
}

TEST_F(UartDriverTest, LineControlCodesKeepBitsSixAndSeven) {
  struct Case {
    uint8_t lcr, data, parity, stop, expected;
  };
  // Data and stop bits are taken as a digit character or as a number. For the first case 0xC5
  // keeps 0xC0 and its low bits are replaced by 0x03 for eight data bits; for the second, 0x02 for
  // seven bits, 0x18 for parity and 0x04 for two stop bits make 0x1E. Unknown codes add no bits.
  const Case cases[] = {
      {0xC5, '8', 'N', '1', 0xC3}, {0x00, 7, 'G', 2, 0x1E},     {0x00, '5', 'U', '1', 0x08},
      {0x00, '6', 'E', '2', 0x1D}, {0x40, '8', '1', '1', 0x6B}, {0x00, 8, '0', 1, 0x3B},
      {0x00, 9, 'X', 'x', 0x00},
  };
  for (const Case& c : cases) {
    uart.regs[pc::kUartLcr] = c.lcr;
    UartSetLineControl(tm.machine(), 0x3F8, c.data, c.parity, c.stop);
    EXPECT_EQ(uart.regs[pc::kUartLcr], c.expected) << int(c.data) << c.parity << int(c.stop);
  }
}

TEST_F(UartDriverTest, FifoTriggerLevels) {
  struct Case {
    uint8_t enable, level, fcr;
  };
  // A level without a trigger setting of its own, such as 3, gets the lowest one, and with enable
  // 0 the level is ignored.
  for (const Case c : {Case{1, 8, 0x81}, Case{1, 3, 0x01}, Case{1, 1, 0x01}, Case{1, 4, 0x41},
                       Case{1, 14, 0xC1}, Case{0, 14, 0x00}}) {
    UartSetFifo(tm.machine(), 0x3F8, c.enable, c.level);
    EXPECT_EQ(uart.regs[pc::kUartFcr], c.fcr) << int(c.level);
  }
}

TEST_F(UartDriverTest, ModemControlBitsChangeOneAtATime) {
  // The register goes 0x03, 0x01, 0x09, 0x08, 0x0A, 0x02: each call changes its own bits and keeps
  // the rest.
  UartRaiseDtrRts(tm.machine(), 0x3F8);
  EXPECT_EQ(uart.regs[pc::kUartMcr], 0x03);
  UartSetRts(tm.machine(), 0x3F8, 0);
  EXPECT_EQ(uart.regs[pc::kUartMcr], 0x01);
  UartEnableOut2(tm.machine(), 0x3F8);
  UartSetDtr(tm.machine(), 0x3F8, 0);
  EXPECT_EQ(uart.regs[pc::kUartMcr], 0x08);
  UartSetRts(tm.machine(), 0x3F8, 1);
  UartDisableOut2(tm.machine(), 0x3F8);
  EXPECT_EQ(uart.regs[pc::kUartMcr], 0x02);
}

TEST_F(UartDriverTest, InstallAndUninstallLeaveIerZeroOut2SetAndTheIrqMasked) {
  int calls = 0;
  const pc::InterruptHandler bios = tm->GetVector(0x0C);
  pc::InterruptHandler saved = UartInstall(
      tm.machine(), 0x3F8, 4, [&](pc::Regs&) { ++calls; }, 0x01);
  EXPECT_EQ(uart.regs[pc::kUartIer], 0x01);
  EXPECT_EQ(uart.regs[pc::kUartMcr] & 0x08, 0x08);
  EXPECT_EQ(tm->pic().master().imr() & 0x10, 0);
  pc::Regs r;
  // Calls the vector directly, since the register file raises no interrupts. IRQ 4 is vector 0x08
  // + 4.
  tm->GetVector(0x0C)(r);
  EXPECT_EQ(calls, 1);

  UartUninstall(tm.machine(), 0x3F8, 4, saved);
  EXPECT_EQ(uart.regs[pc::kUartIer], 0x00);
  // OUT2 stays set after the removal; the cleared interrupt enable register and the mask bit are
  // what keep the port quiet.
  EXPECT_EQ(uart.regs[pc::kUartMcr] & 0x08, 0x08);
  EXPECT_EQ(tm->pic().master().imr() & 0x10, 0x10);
  // Compares only whether a handler is present, not which one it is.
  EXPECT_EQ(static_cast<bool>(tm->GetVector(0x0C)), static_cast<bool>(bios));
}

TEST_F(UartDriverTest, SwapVectorUsesTheRightVectorAndMaskBit) {
  struct Case {
    int irq;
    uint8_t vector;
    uint16_t maskPort;
    uint8_t bit;
  };
  for (const Case c :
       {Case{4, 0x0C, 0x21, 0x10}, Case{10, 0x72, 0xA1, 0x04}, Case{3, 0x0B, 0x21, 0x08}}) {
    int calls = 0;
    PicSwapVector(tm.machine(), c.irq, [&](pc::Regs&) { ++calls; });
    EXPECT_EQ(tm->PortIn(c.maskPort) & c.bit, 0) << c.irq;
    pc::Regs r;
    tm->GetVector(c.vector)(r);
    EXPECT_EQ(calls, 1) << c.irq;
    PicSwapVector(tm.machine(), c.irq, nullptr);
    EXPECT_EQ(tm->PortIn(c.maskPort) & c.bit, c.bit) << "an empty handler leaves it masked";
    EXPECT_FALSE(tm->GetVector(c.vector));
  }
}

TEST_F(UartDriverTest, EndOfInterruptAcknowledgesTheSlaveFirst) {
  PicEndOfInterrupt(tm.machine(), 10);
  PicEndOfInterrupt(tm.machine(), 4);
  // IRQ 10 reaches the processor through the master, so both controllers need the command; IRQ 4
  // needs the master's alone.
  EXPECT_EQ(Writes(), (W{{0xA0, 0x20}, {0x20, 0x20}, {0x20, 0x20}}));
}

}  // namespace
}  // namespace vekmon
