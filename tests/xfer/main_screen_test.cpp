// The start screen, the port question, the button dispatch and the baud buttons.
#include <gtest/gtest.h>

#include "pc/bios/key_words.h"
#include "xfer/xfer_fixture.h"

namespace xfer {
namespace {

// Runs the program from its credit to the quit status and checks what the screen, the recorded
// BIOS serial calls and the line format on the COM port show on the way. A test first queues keys,
// clicks and waits on the script and then starts the program. Expectations inside a Do step
// therefore see the screen of that moment, and those after the run see the final state. The
// table-driven tests build a new fixture for every case, because a case runs the program to its
// end and the next one must start without its choices.
constexpr uint16_t kComBase[] = {0x3F8, 0x2F8};

// Taken from the button table, so the clicks below follow the hit cells if the bar is rearranged.
constexpr const PanelButton& kHex = ButtonFor(kBarButtons, ButtonAction::kHexListing);
constexpr const PanelButton& kTransfer = ButtonFor(kBarButtons, ButtonAction::kTransferMenu);

// A left click on the first or the last hit cell of a button.
void ClickFirst(pc::ScreenScript& s, const PanelButton& b) {
  // The hit rectangle decides what a click reaches, and it can be wider than the panel that is
  // drawn.
  s.Click(b.hit.left, b.hit.top);
}
void ClickLast(pc::ScreenScript& s, const PanelButton& b) {
  s.Click(b.hit.right, b.hit.top);
}

class MainScreen : public XferFixture, public ::testing::Test {};

TEST_F(MainScreen, TheCreditShowsFor600MillisecondsThenTheHeaderAsksForThePort) {
  // Stays at -1 if the step that notes the time is not reached, which fails the lower bound at the
  // end.
  pc::Nanos creditGone = -1;
  // The credit must be seen first: waiting straight away for its absence would succeed on a screen
  // where it has not been drawn yet.
  script.WaitForText(x.edition.programCredit)
      .WaitFor("credit gone", [&] { return !script.ScreenHas(x.edition.programCredit); })
      .Do("note", [&] { creditGone = tm.Now(); })
      // The port buttons are drawn over the question's end.
      .WaitForText(std::string(x.edition.portQuestion).substr(0, 30))
      .Do("header",
          [&] {
            // find gives the column of the first match, so one check covers both the text and its
            // place.
            EXPECT_EQ(tm.Row(2).find(std::string(x.edition.portQuestion).substr(0, 30)), 10u);
            EXPECT_EQ(tm.Row(3).find(x.edition.setUpCredit), size_t(x.edition.setUpCreditColumn));
            EXPECT_EQ(tm.Row(0).find(x.edition.title), 25u);
            EXPECT_EQ(tm.Row(2).find("COM1"), 53u);
            EXPECT_EQ(tm.Row(2).find("COM2"), 66u);
            // The high four bits of an attribute are the background, so the shift ignores the text
            // colour: 0x3F >> 4 is 3, cyan.
            EXPECT_EQ(tm.Attr(2, 53) >> 4, console::kCyan);
            EXPECT_EQ(tm.Attr(1, 10) >> 4, console::kGreen);
            EXPECT_EQ(tm.Attr(1, 78) >> 4, console::kBlack) << "the header's shadow";
          })
      .Type("1")
      .WaitForText("  HEX")
      .Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  EXPECT_GE(creditGone, 600 * pc::kMillisecond);
  // The extra 100 ms leave room for the script to notice that the credit has gone.
  EXPECT_LT(creditGone, 700 * pc::kMillisecond);
}

TEST_F(MainScreen, StartUpInitialisesThePortAt4800AndDrawsTheBoxes) {
  ChooseCom1().WaitForText("  EDIT").Do("screen", [&] {
    EXPECT_EQ(tm.Attr(2, 53) >> 4, console::kMagenta) << "COM1 chosen";
    EXPECT_EQ(tm.Attr(2, 66) >> 4, console::kCyan);
    EXPECT_EQ(tm.Attr(10, 2) >> 4, console::kMagenta) << "4800 marked";
    EXPECT_EQ(tm.Attr(8, 2) >> 4, console::kCyan);
    EXPECT_EQ(tm.Row(6).find(x.edition.baudPrompt), 2u);
    EXPECT_EQ(tm.Attr(14, 30) >> 4, console::kBlue) << "status box";
    EXPECT_EQ(tm.Attr(6, 50) >> 4, console::kBlue) << "transfer box";
    const std::string bar = tm.Row(23);
    EXPECT_EQ(bar.find("A86"), 16u);
    EXPECT_EQ(bar.find("QUIT"), 26u);
    EXPECT_EQ(bar.find(x.edition.transferButton), 34u);
    EXPECT_EQ(bar.find("HEX"), 46u);
    EXPECT_EQ(bar.find("DIR"), 56u);
    EXPECT_EQ(bar.find("EDIT"), 66u);
    // These are the first and last cells of the six bar panels, eight cells wide with two between
    // them: 14 to 21, 24 to 31 and so on. Column 22, checked next, lies in the first gap and must
    // show the bar's own gray.
    for (int col : {14, 21, 24, 31, 34, 41, 44, 51, 54, 61, 64, 71})
      EXPECT_EQ(tm.Attr(23, col) >> 4, console::kCyan) << col;
    EXPECT_EQ(tm.Attr(23, 22) >> 4, console::kLightGray);
    EXPECT_TRUE(tm->mouse().CursorVisible());
  });
  script.Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  ASSERT_FALSE(serialCalls.empty());
  // Function 0 of the BIOS serial service initialises a port, and it has to be the first call the
  // program makes.
  EXPECT_EQ(serialCalls[0].function, 0);
  EXPECT_EQ(serialCalls[0].port, kCom1);
  EXPECT_EQ(serialCalls[0].parameters, kLine4800);
  // 4800 is set and marked at the start without counting as a choice, so pressing K afterwards
  // still initialises the port.
  EXPECT_EQ(x.BaudChoice, kNoBaudChosen);
  ASSERT_FALSE(com1.formats.empty());
  EXPECT_EQ(com1.formats.back(), (pc::LineFormat{4800, 8, 'N', 2}));
  // Start-up sends two stop bits, so a COM2 format with one stop bit, or none at all, shows that
  // the setting did not go there.
  EXPECT_TRUE(com2.formats.empty() || com2.formats.back().stopBits == 1) << "COM2 untouched";
}

// The port question: '1' and '2' choose, Enter chooses COM2, other keys are ignored; a click
// counts only with the left button alone.
TEST_F(MainScreen, PortChoice) {
  // The input that must be ignored comes before the one that counts. If the right button on COM1
  // were accepted, the following 2 would come too late and the port would be COM1.
  struct Case {
    const char* what;
    std::function<void(pc::ScreenScript&)> act;
    uint8_t port;
  };
  const Case cases[] = {
      {"key 1", [](pc::ScreenScript& s) { s.Type("x1"); }, kCom1},
      {"key 2", [](pc::ScreenScript& s) { s.Type("a2"); }, kCom2},
      {"Enter", [](pc::ScreenScript& s) { s.Key(pc::keys::kEnter); }, kCom2},
      {"click COM1", [](pc::ScreenScript& s) { s.Click(55, 2); }, kCom1},
      {"click COM2", [](pc::ScreenScript& s) { s.Click(70, 2); }, kCom2},
      {"both buttons on COM1, then 2",
       [](pc::ScreenScript& s) { s.Click(55, 2, pc::kMouseLeft | pc::kMouseRight).Type("2"); },
       kCom2},
      {"right button on COM1, then 2", [](pc::ScreenScript& s) { s.Click(55, 2, 2).Type("2"); },
       kCom2},
  };
  for (const Case& c : cases) {
    XferFixture f;
    f.script.WaitForText("COM2").Pause(pc::kSecond);
    c.act(f.script);
    f.script.WaitForText("  HEX").Type("q");
    EXPECT_EQ(f.RunProgram(), kQuitStatus) << c.what;
    EXPECT_EQ(f.x.PortNumber, c.port) << c.what;
    // The modem control register is at the port's base plus 4: 0x3F8 + 4 = 0x3FC for COM1.
    EXPECT_EQ(f.x.ModemControlPort, c.port == kCom1 ? 0x3FC : 0x2FC) << c.what;
    ASSERT_FALSE(f.serialCalls.empty());
    EXPECT_EQ(f.serialCalls[0].port, c.port) << c.what;
  }
}

// The baud buttons by hot key (either case) and by a click one cell right of the drawn panel:
// the BIOS parameter byte and the rate the line sees; the same choice twice does nothing.
TEST_F(MainScreen, BaudButtons) {
  struct Case {
    std::function<void(pc::ScreenScript&)> act;
    uint8_t parameters;
    uint32_t baud;
    // A cell of the chosen button's panel, which must turn magenta.
    int highlightRow, highlightCol;
  };
  const Case cases[] = {
      {[](pc::ScreenScript& s) { s.Type("i"); }, kLine1200, 1200, 8, 2},
      {[](pc::ScreenScript& s) { s.Type("J"); }, kLine2400, 2400, 8, 16},
      {[](pc::ScreenScript& s) { s.Type("k"); }, kLine4800, 4800, 10, 2},
      {[](pc::ScreenScript& s) { s.Type("L"); }, kLine9600, 9600, 10, 16},
      {[](pc::ScreenScript& s) { ClickFirst(s, kBaudButtons[0].button); }, kLine1200, 1200, 8, 2},
      {[](pc::ScreenScript& s) { ClickLast(s, kBaudButtons[1].button); }, kLine2400, 2400, 8, 16},
      {[](pc::ScreenScript& s) { ClickLast(s, kBaudButtons[2].button); }, kLine4800, 4800, 10, 2},
      {[](pc::ScreenScript& s) { ClickFirst(s, kBaudButtons[3].button); }, kLine9600, 9600, 10, 16},
  };
  for (const Case& c : cases) {
    XferFixture f;
    f.ChooseCom1().WaitForText("  EDIT");
    c.act(f.script);
    c.act(f.script);  // the same choice again
    f.script.Do("screen", [&] {
      EXPECT_EQ(f.tm.Attr(c.highlightRow, c.highlightCol) >> 4, console::kMagenta);
    });
    f.script.Type("q");
    EXPECT_EQ(f.RunProgram(), kQuitStatus);
    std::vector<uint8_t> inits;
    for (const SerialCall& call : f.serialCalls) {
      if (call.function == 0) inits.push_back(call.parameters);
    }
    // Two identical inputs may add only one initialisation to the one at start-up. For K the list
    // is 4800 twice: once from the start, once from the first press.
    EXPECT_EQ(inits, (std::vector<uint8_t>{kLine4800, c.parameters})) << int(c.parameters);
    EXPECT_EQ(f.com1.formats.back(), (pc::LineFormat{c.baud, 8, 'N', 2}));
    // A character takes 11 bit times, one start, eight data and two stop bits, or about 2.29 ms at
    // 4800 baud.
    EXPECT_EQ(pc::CharacterTime(f.com1.formats.back()), 11 * pc::kSecond / c.baud);
  }
}

// Clicks in the hit cells of the bar and keys in both cases reach the same buttons. A click
// with both buttons down, or one cell outside, hits nothing.
TEST_F(MainScreen, ButtonBarDispatch) {
  struct Case {
    const char* what;
    std::function<void(pc::ScreenScript&)> act;
    bool listing;  // the HEX listing ran
    bool menu;     // the transfer menu opened
  };
  const Case cases[] = {
      {"h", [](pc::ScreenScript& s) { s.Type("h"); }, true, false},
      {"H", [](pc::ScreenScript& s) { s.Type("H"); }, true, false},
      {"click HEX left", [](pc::ScreenScript& s) { ClickFirst(s, kHex); }, true, false},
      {"click HEX right", [](pc::ScreenScript& s) { ClickLast(s, kHex); }, true, false},
      {"click left of HEX", [](pc::ScreenScript& s) { s.Click(kHex.hit.left - 1, kHex.hit.top); },
       false, false},
      {"click above HEX", [](pc::ScreenScript& s) { s.Click(kHex.hit.left + 3, kHex.hit.top - 1); },
       false, false},
      {"both buttons on HEX",
       [](pc::ScreenScript& s) { s.Click(kHex.hit.left + 3, kHex.hit.top, 3); }, false, false},
      {"\xfc", [](pc::ScreenScript& s) { s.Key(0x1A81); }, false, true},
      {"\x9a", [](pc::ScreenScript& s) { s.Key(0x1A9A); }, false, true},
      {"click transfer", [](pc::ScreenScript& s) { ClickFirst(s, kTransfer); }, false, true},
      {"u is no transfer key", [](pc::ScreenScript& s) { s.Type("u"); }, false, false},
      {"Up arrow (scan code 'H')", [](pc::ScreenScript& s) { s.Key(pc::keys::kUp); }, false, false},
      {"x matches no button", [](pc::ScreenScript& s) { s.Type("x"); }, false, false},
  };
  for (const Case& c : cases) {
    XferFixture f;
    bool listing = false, menu = false;
    f.ChooseCom1().WaitForText("  EDIT");
    c.act(f.script);
    f.script.Pause(300 * pc::kMillisecond).Do("look and leave", [&] {
      // The listing puts its first address at column 0 of row 2, even with no bytes sent; the main
      // screen has the port question on that row.
      listing = f.tm.Row(2).find("0000 ") == 0;
      menu = f.script.ScreenHas(f.x.edition.newFileButton);
      // Enter answers the listing's print prompt without printing. These keys are typed only if a
      // screen has opened, since a q on the main screen would already end the program.
      if (listing) f.tm.TypeKeys({pc::keys::kEnter});
      if (menu) f.tm.TypeText("q");
    });
    f.script.Pause(300 * pc::kMillisecond).Type("q");
    EXPECT_EQ(f.RunProgram(), kQuitStatus) << c.what;
    EXPECT_EQ(listing, c.listing) << c.what;
    EXPECT_EQ(menu, c.menu) << c.what;
  }
}

TEST_F(MainScreen, QuitClearsTheScreenAndEndsWithStatus1) {
  // Column 28 of row 23 lies inside the QUIT panel, which spans columns 24 to 31.
  ChooseCom1().WaitForText("  EDIT").Click(28, 23);
  EXPECT_EQ(RunProgram(), kQuitStatus);
  for (const std::string& row : tm.Rows())
    EXPECT_EQ(row, std::string(80, ' '));
  EXPECT_EQ(tm.Attr(0, 0), console::kLightGray);
  EXPECT_FALSE(tm->mouse().CursorVisible());
}

TEST_F(MainScreen, TheMainLoopWaitsInIdleBetweenPasses) {
  ChooseCom1().WaitForText("  EDIT").Pause(10 * pc::kSecond).Type("q");
  // The watchdog stops a loop that polls without waiting; reaching the end is the check.
  EXPECT_EQ(RunProgram(), kQuitStatus);
}

// The loop acts on a held button on every pass, as a loop that never waited would: after K,
// the I button still held under the pointer is hit again. Released, the loop sleeps. No script
// runs beside it: its polls would wake the loop themselves.
TEST_F(MainScreen, AHeldButtonIsHitAgainAfterAKeyAndAnIdleLoopSleeps) {
  using pc::kMillisecond;
  using pc::kSecond;
  int16_t choiceAfterKey = -1;
  // Holds the count at 4 s first, then the difference at 14 s. The window opens 400 ms after the
  // button is released.
  uint64_t wakeUpsIdle = 0;
  auto at = [&](pc::Nanos when, std::function<void()> act) {
    tm->scheduler().Schedule(when, std::move(act));
  };
  tm.TypeText("1", 2 * kSecond);
  // The cell belongs to the 1200 button. It stays pressed from 3 s to 3.6 s, so K at 3.2 s arrives
  // while it is held.
  tm.MousePress(pc::kMouseLeft, 5, 8, 3 * kSecond);
  tm.TypeText("k", 3200 * kMillisecond);
  at(3500 * kMillisecond, [&] { choiceAfterKey = x.BaudChoice; });
  tm.MouseRelease(pc::kMouseLeft, 5, 8, 3600 * kMillisecond);
  at(4 * kSecond, [&] { wakeUpsIdle = tm->wakeUps(); });
  at(14 * kSecond, [&] { wakeUpsIdle = tm->wakeUps() - wakeUpsIdle; });
  tm.TypeText("q", 14 * kSecond);
  int status = -1;
  // Calls RunXfer directly, with the keys and mouse events already scheduled at fixed times and 20
  // s as the limit.
  tm.RunProgram([&] { status = RunXfer(x); }, 20 * kSecond);
  EXPECT_EQ(status, kQuitStatus);
  EXPECT_EQ(choiceAfterKey, 1) << "I=1200 hit again after K";
  // A loop woken by every 18.2 Hz timer tick would count about 182 here.
  EXPECT_LE(wakeUpsIdle, 20u) << "wake-ups in 10 s of idle";
  std::vector<uint8_t> inits;
  for (const SerialCall& call : serialCalls) {
    if (call.function == 0) inits.push_back(call.parameters);
  }
  EXPECT_EQ(inits, (std::vector<uint8_t>{kLine4800, kLine1200, kLine4800, kLine1200}));
}

TEST_F(MainScreen, WithoutAMouseDriverTheHotKeysWork) {
  tm->mouse().SetInstalled(false);
  ChooseCom1().WaitForText("  EDIT").Type("l").Pause(200 * pc::kMillisecond).Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  EXPECT_EQ(x.BaudChoice, 4);
}

}  // namespace
}  // namespace xfer
