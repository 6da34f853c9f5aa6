// The filter between a COM port and its host line: active inputs for a line without handshake
// lines, and the notice when CTS stays off while the program waits with its lines up.
#include "host/modem_line_filter.h"

#include <gtest/gtest.h>

#include "serial_link_test_support.h"
#include "support/scripted_link.h"
#include "support/test_machine.h"

namespace host {
namespace {

constexpr pc::ModemInputs kActive{true, true, false, true};
const std::string kCtsNotice =
    "COM1: CTS off: board busy or no handshake lines? Try --com1=...,no-modem-lines";

class ModemLineFilterTest : public ::testing::Test {
 protected:
  void Make(bool inputsActive) {
    filter = std::make_unique<ModemLineFilter>(
        tm.machine(), ModemLineOptions{"COM1", inputsActive,
                                       [this](std::string text) { notices.push_back(text); }});
    auto owned = std::make_unique<pc::ScriptedLink>(tm.machine());
    line = owned.get();
    lineNotice = filter->LineNotice();
    filter->SetLine(std::move(owned));
    filter->Connect(&port);
  }

  pc::TestMachine tm;
  host_test::FakePort port;
  std::unique_ptr<ModemLineFilter> filter;
  pc::ScriptedLink* line = nullptr;
  NoticeFn lineNotice;
  std::vector<std::string> notices;
};

// A 3-wire cable: the adapter reports every input off; the program sees them on, and bytes
// still pass both ways.
TEST_F(ModemLineFilterTest, NoModemLinesReadsTheInputsAsActive) {
  Make(true);
  line->SetInputs({});
  filter->SetModemOutputs({.dtr = true, .rts = true});
  tm.RunFor(10 * ModemLineFilter::kCtsOffNotice);
  ASSERT_FALSE(port.inputs.empty());
  for (const pc::ModemInputs& inputs : port.inputs)
    EXPECT_EQ(inputs, kActive);
  EXPECT_TRUE(notices.empty());
  filter->Transmit('A');
  line->Inject("B");
  tm.RunFor(100 * pc::kMillisecond);
  EXPECT_EQ(line->TransmittedText(), "A");
  EXPECT_EQ(port.received, std::vector<uint8_t>{'B'});
}

TEST_F(ModemLineFilterTest, CtsOffWhileTheProgramWaitsIsToldOnceAndClearedWhenItComes) {
  Make(false);
  line->SetInputs({.cts = false, .dsr = true});
  tm.RunFor(10 * ModemLineFilter::kCtsOffNotice);
  EXPECT_TRUE(notices.empty()) << "nobody waits while the program's lines are down";
  filter->SetModemOutputs({.dtr = true, .rts = true});
  tm.RunFor(ModemLineFilter::kCtsOffNotice / 2);
  EXPECT_TRUE(notices.empty());
  tm.RunFor(10 * ModemLineFilter::kCtsOffNotice);
  EXPECT_EQ(notices, std::vector<std::string>{kCtsNotice});
  line->SetInputs({.cts = true, .dsr = true});
  tm.RunFor(pc::kMillisecond);
  EXPECT_EQ(notices.back(), "");
  EXPECT_EQ(port.inputs.back(), (pc::ModemInputs{.cts = true, .dsr = true}));
}

// A line that was unplugged reports its inputs off and says so itself; that notice keeps the
// row.
TEST_F(ModemLineFilterTest, TheLinesOwnNoticeKeepsTheRow) {
  Make(false);
  filter->SetModemOutputs({.dtr = true, .rts = true});
  line->SetInputs({.cts = true, .dsr = true});
  tm.RunFor(pc::kMillisecond);
  lineNotice("COM1: /dev/ttyUSB0 disconnected, waiting for it to return");
  line->SetInputs({});
  tm.RunFor(10 * ModemLineFilter::kCtsOffNotice);
  EXPECT_EQ(notices,
            std::vector<std::string>{"COM1: /dev/ttyUSB0 disconnected, waiting for it to return"});
}

// The filter passes on what its line is: a real line takes each byte as it starts to shift,
// and the program's reads of the modem status reach it.
TEST_F(ModemLineFilterTest, PassesOnTheLinesOwnTimingAndModemReads) {
  struct RealLine final : pc::SerialLink {
    void Connect(pc::SerialPort*) override {}
    void SetLineFormat(const pc::LineFormat&) override {}
    void SetModemOutputs(const pc::ModemOutputs&) override {}
    void Transmit(uint8_t) override {}
    bool TimesItsOwnCharacters() const override { return true; }
    void RefreshModemInputs() override { ++refreshes; }
    int refreshes = 0;
  };
  Make(false);
  EXPECT_FALSE(filter->TimesItsOwnCharacters()) << "the scripted line gets bytes at their end";
  auto owned = std::make_unique<RealLine>();
  RealLine* real = owned.get();
  filter->SetLine(std::move(owned));
  EXPECT_TRUE(filter->TimesItsOwnCharacters());
  filter->RefreshModemInputs();
  EXPECT_EQ(real->refreshes, 1);
}

}  // namespace
}  // namespace host
