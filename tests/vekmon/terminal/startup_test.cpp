/*
 * Runs the monitor's start-up on a simulated PC whose COM1 ends in a scripted board, and checks
 * what it leaves in the UART, the interrupt mask, the timer and on the screen. The fixture writes
 * the message, help and setup files, a test picks with AnswerEsc how the board behaves, and Start
 * presses the key and runs StartMonitor. Files and responder have to be in place before Start. A
 * start that returns EnterLoop leaves the port and the tick hooked, so they are released before
 * the test ends.
 */
#include "vekmon/terminal/startup.h"

#include <gtest/gtest.h>

#include "pc/bios/key_words.h"
#include "pc/machine/com_port.h"
#include "support/scripted_link.h"
#include "vekmon/monitor_fixture.h"
#include "vekmon/serial/interrupt_controller.h"

namespace vekmon {
namespace {

constexpr char kMessages[] =
    "2001 Die Platine antwortet nicht\r\n"
    "10008 Verbindung wird aufgebaut\r\n"
    "10100 VEK-Monitor\r\n"
    "10101 Weiter mit einer Taste\r\n"
    "10102 F6 startet neu\r\n"
    "10109 CASIN/CASOUT\r\n"
    "20001 COM%d  %d Baud  %s\r\n"
    "30000 F1 Hilfe  F2 Drucker (---)  F6 Neustart  F10 Ende\r\n";

// The whole start-up against a scripted line: the board answers the n-th ESC with BEL.
class StartupTest : public MonitorFixture, public ::testing::Test {
 protected:
  StartupTest() : link(tm.pc().Attach<pc::ScriptedLink>(1, tm.machine())), uart(tm.pc().uart(1)) {
    link.SetInputs({.cts = true, .dsr = true, .dcd = true});
    WriteHostFile("deutsch/deutsch.msg", kMessages);
    WriteHostFile("deutsch/deutsch.hlp", "$AAllgemein\r\ntext\r\n#\r\n");
    WriteHostFile("deutsch/deutsch.khl", "$D\r\ntext\r\n#\r\n");
    WriteSetup(0);
    std::snprintf(m.start.SetupFileName, kSetupFileNameSize, "vek.cfg");
  }
  // The board answers ESC with BEL from the `from`-th one on; 0: never.
  void AnswerEsc(int from) {
    // escs belongs to the fixture and goes on counting over several starts, so after AnswerEsc(1)
    // later starts are answered too. With 0 the ESCs are still counted, but no BEL comes.
    link.SetResponder([this, from](uint8_t b) {
      if (b == 27 && ++escs >= from && from > 0) link.Inject("\x07");
    });
  }
  StartResult Start(pc::Nanos limit = 10 * pc::kSecond) {
    StartResult result = StartResult::Ended;
    tm.TypeKeys({0x1C0D}, 100 * pc::kMillisecond);  // the key on the start screen
    tm.RunProgram([&] { result = StartMonitor(m); }, limit);
    return result;
  }
  void WriteSetup(int16_t patch, int baud = 4800) {
    std::string file = "Version 3.4 (13.01.2001)\r\n";
    // After the version line come ten label and value pairs, then two language names. The third
    // value is the baud rate, the fifth the text colour that the restart test changes.
    const int values[] = {1, 4, baud, 1, 1, 3, 0, 7, 1, patch};
    for (int v : values)
      file += "label\r\n" + std::to_string(v) + "\r\n";
    file += "label\r\ndeutsch\r\nlabel\r\ndeutsch\r\n";
    WriteHostFile("vek.cfg", file);
  }

  pc::ScriptedLink& link;  // COM1's far end, kept by the PC
  pc::Uart16550& uart;
  int escs = 0;
};

TEST_F(StartupTest, SetsUpTheUartInItsOrderAndGreets) {
  AnswerEsc(1);
  tm.ClearPortWrites();
  ASSERT_EQ(Start(), StartResult::EnterLoop);
  EXPECT_EQ(m.term.BoardReady, 1);
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  for (const pc::PortWrite& w : tm.PortWritesTo(0x3F8, 8))
    writes.emplace_back(w.port, w.value);
  // The rate is set twice: 0x83 opens the latch for 12, and 0x80 later for 24, which is 115200 /
  // 24 = 4800. Interrupts come last: IER 0x01, then 0x0B, which adds OUT2 to DTR and RTS, the line
  // that lets the UART's interrupt through on a PC.
  const std::vector<std::pair<uint16_t, uint8_t>> setUp = {
      {0x3FB, 0x83}, {0x3F8, 12},   {0x3F9, 0},    {0x3FB, 0x03}, {0x3FB, 0x03},
      {0x3F9, 0x00}, {0x3FC, 0x00}, {0x3FA, 0x06}, {0x3FB, 0x00}, {0x3FA, 0x00},  // reset
      {0x3FB, 0x80}, {0x3F8, 24},   {0x3F9, 0},    {0x3FB, 0x00},                 // 4800 baud
      {0x3FA, 0x81},                                                              // FIFO, 8
      {0x3FB, 0x03},                                                              // 8N1
      {0x3FC, 0x03}, {0x3FC, 0x03}, {0x3FC, 0x03},                                // DTR, RTS
      {0x3F9, 0x01}, {0x3FC, 0x0B},                                               // install
  };
  ASSERT_GE(writes.size(), setUp.size());
  EXPECT_EQ(std::vector(writes.begin(), writes.begin() + setUp.size()), setUp);
  EXPECT_EQ(tm->pic().master().imr() & 0x10, 0) << "IRQ 4 unmasked";
  bool greeted = false;
  for (const std::string& row : tm.Rows())
    greeted |= row.find("COM1  4800 Baud  Version 3.4") == 0;
  EXPECT_TRUE(greeted);
  ReleasePort(m);
  SetTickTimer(tm.machine(), m.ticks, m.tick, false);
}

// A rate without a divisor that fits the UART's latch runs the line at 4800 baud.
TEST_F(StartupTest, ARateWithoutADivisorRunsTheLineAt4800) {
  AnswerEsc(1);
  // By 115200 / baud, 1 would need the divisor 115200, more than the latch's 16 bits hold; 0 and
  // -300 give none at all. 9600 is the counter-check: its divisor 12 must not be replaced.
  for (const int baud : {1, 0, -300, 9600}) {
    WriteSetup(0, baud);
    tm.ClearPortWrites();
    ASSERT_EQ(Start(), StartResult::EnterLoop) << baud;
    EXPECT_EQ(m.term.BoardReady, 1) << baud;
    const std::vector<pc::PortWrite> writes = tm.PortWritesTo(0x3F8, 8);
    uint16_t divisor = 0;
    for (size_t i = 0; i + 2 < writes.size(); ++i) {
      // Exactly 0x80 marks the setting of the rate; the earlier sequence opens the latch with 0x83
      // and is passed over. The next two writes are the low and the high byte.
      if (writes[i].port == 0x3FB && writes[i].value == 0x80)
        divisor = static_cast<uint16_t>(writes[i + 1].value | writes[i + 2].value << 8);
    }
    EXPECT_EQ(divisor, baud == 9600 ? 12 : 24) << baud;
    ShutdownMonitor(m);
  }
}

TEST_F(StartupTest, ABoardThatAnswersOnlyTheEleventhEscIsNotReady) {
  AnswerEsc(11);
  tm.TypeKeys({pc::keys::kEsc}, 3 * pc::kSecond);  // closes message box 2001
  ASSERT_EQ(Start(), StartResult::EnterLoop);
  EXPECT_EQ(m.term.BoardReady, 0);
  EXPECT_EQ(escs, 11);
  bool reported = false;
  for (const std::string& row : tm.Rows())
    reported |= row.find("Die Platine antwortet nicht") == 0;
  EXPECT_TRUE(reported);
  ShutdownMonitor(m);
}

TEST_F(StartupTest, TheTenthEscAnsweredIsEnoughAndABelAlreadyWaitingCounts) {
  AnswerEsc(10);
  ASSERT_EQ(Start(), StartResult::EnterLoop);
  EXPECT_EQ(m.term.BoardReady, 1);
  ShutdownMonitor(m);

  // A BEL left in the buffer from before the restart answers at once.
  AnswerEsc(0);
  escs = 0;
  // One unread byte in the ring: BEL at index 0, with the write index one ahead. As the line never
  // answers now, BoardReady can only come from this byte.
  m.rx.data[0] = 7;
  m.rx.readIndex = 0;
  m.rx.writeIndex = 1;
  m.rx.RxPending = 1;
  ASSERT_EQ(Start(), StartResult::EnterLoop);
  EXPECT_EQ(m.term.BoardReady, 1);
  ShutdownMonitor(m);
}

TEST_F(StartupTest, ShutdownReleasesThePortAndTheTick) {
  AnswerEsc(1);
  const pc::InterruptHandler timer = tm->GetVector(0x08);
  ASSERT_EQ(Start(), StartResult::EnterLoop);
  link.ClearTransmitted();
  ShutdownMonitor(m);
  // One byte at 4800 baud, 8N1, takes 10 bits or about 2.1 ms, so 10 ms let shutdown's ESC leave
  // the UART.
  tm.RunFor(10 * pc::kMillisecond);
  EXPECT_EQ(link.TransmittedText(), "\x1b");
  EXPECT_EQ(tm->pic().master().imr() & 0x10, 0x10) << "IRQ 4 masked";
  // Shutdown leaves 65535, one less than the 65536 that the missing-file test finds on a timer
  // never hooked.
  EXPECT_EQ(tm->pit().Channel0Divisor(), 65535u);
  EXPECT_EQ(tm->GetVector(0x08).target_type(), timer.target_type());
  EXPECT_EQ(tm->PortIn(0x3F9), 0x00) << "IER 0";
}

TEST_F(StartupTest, TheRestartReadsTheSetupFileAgain) {
  AnswerEsc(1);
  ASSERT_EQ(Start(), StartResult::EnterLoop);
  EXPECT_EQ(m.setup.MonitorTextColour, 1);
  std::string changed = ReadHostFile("vek.cfg");
  // Finds the fifth value, the only 1 directly followed by a 3. The 18 characters are 7 for a
  // label line, 3 for the value, then 7 and 1; the new text has the same length.
  changed.replace(changed.find("label\r\n1\r\nlabel\r\n3"), 18, "label\r\n5\r\nlabel\r\n3");
  WriteHostFile("vek.cfg", changed);
  RestartMonitor(m);
  ASSERT_EQ(Start(), StartResult::EnterLoop);
  EXPECT_EQ(m.setup.MonitorTextColour, 5);
  ShutdownMonitor(m);
}

TEST_F(StartupTest, AMissingLanguageFileEndsTheStartBeforeAnythingIsHooked) {
  std::filesystem::remove(HostPath("deutsch/deutsch.khl"));
  const pc::InterruptHandler timer = tm->GetVector(0x08);
  EXPECT_EQ(Start(), StartResult::Ended);
  EXPECT_EQ(tm->pit().Channel0Divisor(), 65536u);
  EXPECT_EQ(tm->GetVector(0x08).target_type(), timer.target_type());
  // The DOS path, and beside it where on this computer the file was looked for.
  int row = 0;
  while (row < 25 && tm.Row(row).find("deutsch.khl: ERROR") == std::string::npos)
    ++row;
  // Below 24 rather than 25, because the host line is read from the row after it. A text not found
  // leaves row at 25 and fails here too.
  ASSERT_LT(row, 24) << tm.Row(0) << "\n" << tm.Row(1) << "\n" << tm.Row(2) << "\n" << tm.Row(3);
  EXPECT_EQ(tm.Row(row).rfind("suche File C:\\deutsch\\deutsch.khl: ERROR", 0), 0u) << tm.Row(row);
  // canonical needs a path that exists, so it resolves the folder, and the removed file's name is
  // added as text.
  const std::string host =
      "  host: " + std::filesystem::canonical(HostPath("deutsch")).string() + "/deutsch.khl";
  EXPECT_EQ(tm.Row(row + 1).substr(0, host.size()), host);
}

TEST_F(StartupTest, CommandLineErrors) {
  const char* two[] = {"vekmon", "a.cfg", "b.cfg"};
  EXPECT_EQ(ReadCommandLine(m, 3, two), 2);
  EXPECT_EQ(tm.Row(0).substr(0, 25), "ERROR: to many parameters");
  const char* path[] = {"vekmon", "C:\\x.cfg"};
  EXPECT_EQ(ReadCommandLine(m, 2, path), 2);
  EXPECT_EQ(tm.Row(1).substr(0, 31), "ERROR: wrong format of filename");
  const char* fine[] = {"vekmon", "test.cfg"};
  EXPECT_EQ(ReadCommandLine(m, 2, fine), 0);
  EXPECT_STREQ(m.start.SetupFileName, "test.cfg");
  const char* none[] = {"vekmon"};
  // The name was test.cfg a moment ago, so this shows that the default is written and not just
  // left from the fixture.
  EXPECT_EQ(ReadCommandLine(m, 1, none), 0);
  EXPECT_STREQ(m.start.SetupFileName, "vek.cfg");
}

}  // namespace
}  // namespace vekmon

namespace vekmon {
namespace {

TEST_F(StartupTest, AStartDirectoryOfSixtyNineCharactersIsTooLong) {
  // C:\ and seven 8-character names and one of three: 69 characters.
  std::string dos = "C:", host;
  for (int i = 0; i < 7; ++i) {
    dos += "\\DIRECTO" + std::to_string(i);
    host += "/DIRECTO" + std::to_string(i);
  }
  dos += "\\ABC";
  host += "/ABC";
  ASSERT_EQ(dos.size(), 69u);
  std::filesystem::create_directories(dir() + host);
  WriteHostFile(host.substr(1) + "/vek.cfg", ReadHostFile("vek.cfg"));
  // DOS function 3Bh changes the current directory. A clear carry means that it took the path, so
  // the length is refused by the start-up and not here.
  pc::Regs r;
  r.set_ah(0x3B);
  r.data = dos.data();
  tm->Int86(0x21, r);
  ASSERT_FALSE(r.carry());
  EXPECT_EQ(Start(), StartResult::Ended);
  bool reported = false;
  // DOS paths stop at 67 characters, so the setup file could not be read there either.
  for (const std::string& row : tm.Rows()) {
    reported |= row.find("ERROR: pathname to long") != std::string::npos;
  }
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace vekmon
