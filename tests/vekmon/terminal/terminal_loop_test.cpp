#include "vekmon/terminal/terminal_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios/bios_data_area.h"
#include "pc/bios/bios_printer.h"
#include "pc/bios/key_words.h"
#include "pc/bios/printer.h"
#include "vekmon/linked_monitor.h"
#include "vekmon/terminal/board_sequences.h"

namespace vekmon {
namespace {

class TerminalLoopTest : public LinkedMonitor, public ::testing::Test {};

// How often the monitor's handler has called the BIOS's after `ticks` ticks: on ticks 5, 11,
// 16, 22, 27, ... (alternately 6 and 5 apart).
uint32_t ChainedTicks(uint32_t ticks) {
  uint32_t calls = 0;
  uint32_t gap = 6;
  for (uint32_t next = 5; next <= ticks; next += gap, gap = 11 - gap)
    ++calls;
  return calls;
}

TEST_F(TerminalLoopTest, AnIdleMonitorSleepsAndTheTimeOfDayStaysExact) {
  // The tick went on at time 0; run until just after its 360,000th tick (an hour).
  constexpr uint32_t kTicks = 360'000;
  const pc::Nanos end = pc::PitClocksToNanos(int64_t{kTicks} * kTickDivisor) + pc::kMillisecond;
  const uint32_t biosBefore = tm->memory().ReadDword(pc::bda::kSegment, pc::bda::kTickCount);
  const uint64_t wakeUpsBefore = tm->wakeUps();
  RunLoop(end - tm.Now());
  EXPECT_LE(tm->wakeUps() - wakeUpsBefore, 3600u) << "at most one wake-up a second";
  EXPECT_EQ(tm->memory().ReadDword(pc::bda::kSegment, pc::bda::kTickCount) - biosBefore,
            ChainedTicks(kTicks));
  EXPECT_EQ(ChainedTicks(27), 5u);
}

TEST_F(TerminalLoopTest, PromptsSetTheBoardMode) {
  struct Case {
    const char* line;
    int16_t mode;
  };
  const Case cases[] = {
      {"\n\rKMD >", kModeCommand}, {"\n\rKMD+>", kModeCommandPlus}, {"\n\rSPS>", kModeSps},
      {"\r> x", kModeGreater},     {"\rxx KMD >", kModeCommand},    {"\rx>", kModeCommand},
  };
  for (const Case& c : cases) {
    m.term.BoardMode = kModeCommand;
    FromBoard(c.line);
    EXPECT_EQ(m.term.BoardMode, c.mode) << c.line;
    FromBoard("\r");
  }
}

TEST_F(TerminalLoopTest, InTheEditBufferPromptsDoNotChangeTheMode) {
  FromBoard("\r\n--- EDIT-BUFFER ---\r\n");
  EXPECT_EQ(m.term.EditMode, 1);
  EXPECT_EQ(m.term.BoardMode, kModeEditBuffer);
  FromBoard("KMD >\rSPS>\r");
  EXPECT_EQ(m.term.BoardMode, kModeEditBuffer);
}

TEST_F(TerminalLoopTest, ASaveLineArmsTheCaptureAtStop) {
  FromBoard("\n\rKMD >SAVE\r\n");
  EXPECT_EQ(m.term.BoardMode, kModeCommand);
  EXPECT_EQ(m.term.PendingTransfer, 1);
}

// The host's notice row, as the program's hints reach it.
struct NoticeScreen final : pc::Screen {
  void Show(const pc::VideoView&) override {}
  void Bell() override {}
  void Tone(unsigned) override {}
  void Notice(std::string_view text) override { notices.emplace_back(text); }
  std::vector<std::string> notices;
};

// The board runs save and load in small letters, but no file is kept or sent: a hint says so,
// once a run; the commands in capitals need none.
TEST_F(TerminalLoopTest, SaveOrLoadInSmallLettersIsHintedOnce) {
  NoticeScreen screen;
  tm->SetScreen(&screen);
  FromBoard("\n\rKMD >SAVE\r\n\n\rKMD >LOAD\r");
  EXPECT_EQ(screen.notices, std::vector<std::string>{});
  FromBoard("\n\rKMD >save\r\n");
  FromBoard("\n\rKMD >Load\r\n\n\rKMD >d 0100\r\n");
  EXPECT_EQ(screen.notices, std::vector<std::string>{"save/load klein"});
  tm->SetScreen(nullptr);
}

TEST_F(TerminalLoopTest, ALoadLineSendsOneCrAndHidesOutputUntilStart) {
  FromBoard("\n\rKMD >LOAD\r");
  EXPECT_EQ(link.TransmittedText(), "\r");
  EXPECT_EQ(m.term.TransferState, 1);
  const std::string before = tm.Row(2);
  FromBoard("\nOFFSET: hidden text");
  EXPECT_EQ(tm.Row(2), before);
  EXPECT_EQ(tm.Row(1).find("hidden"), std::string::npos);
}

TEST_F(TerminalLoopTest, AResetLineResendsThePatchWhateverTheSetting) {
  m.setup.PatchCasInOut = 0;
  // Echo every byte so the patch goes through.
  link.SetResponder([&](uint8_t b) { link.Inject(std::string(1, static_cast<char>(b))); });
  FromBoard("\r\nVEK-CPU 8088 MONITOR\r\nRESET\r", 5 * pc::kSecond);
  EXPECT_EQ(link.TransmittedText(), std::string(kPatchString, kPatchLength));
  EXPECT_EQ(m.term.PendingTransfer, 0);
}

TEST_F(TerminalLoopTest, CursorControlBytesAreNeverDrawn) {
  FromBoard(
      "ab\x0b\x0c\x16{~\x1a"
      "cd");
  // 26 cleared the window: only "cd" is left, at the top left.
  EXPECT_EQ(tm.Row(0).substr(0, 4), "cd  ");
  FromBoard(
      "\x1aX\x0c"
      "Y\x7bZ");
  EXPECT_EQ(tm.Row(0).substr(0, 3), "X Z") << "12 moves right, 123 moves left, neither is drawn";
  FromBoard("\r0123456789\r\x0c\x0c~");
  EXPECT_EQ(tm.Row(0).substr(0, 10), "01        ") << "126 clears to the end of the row";
}

TEST_F(TerminalLoopTest, ByteTwentyTwoOnTheLastRowScrollsTheWindow) {
  con.GoTo(1, 1);
  con.Print("top line");
  con.GoTo(5, 24);
  FromBoard("\x16");
  EXPECT_EQ(tm.Row(0).substr(0, 8), "        ") << "the window scrolled up";
  EXPECT_EQ(con.WhereRow(), 24);
  EXPECT_EQ(con.WhereColumn(), 5);
  EXPECT_EQ(tm.Row(24).substr(0, 3), std::string(3, ' ')) << "the status row is untouched";
}

TEST_F(TerminalLoopTest, BackspaceOnAnEmptyLineKeepsItEmptyButIsDrawn) {
  con.GoTo(10, 3);
  FromBoard("\x08");
  EXPECT_EQ(m.term.LineLength, 0);
  EXPECT_EQ(con.WhereColumn(), 9);
}

// Keys that come faster than the 3-tick gate wait for it: all of them reach the board, in
// order, 30 ms apart; keys slower than the gate go out as they come.
TEST_F(TerminalLoopTest, TypedKeysGoOutInOrderAtLeastThreeTicksApart) {
  std::string paste;
  for (int i = 0; paste.size() < 200; ++i)
    paste += "D " + std::to_string(1234 + i) + " " + std::to_string(1250 + i) + "\r";
  paste.resize(200);
  struct Case {
    std::string text;
    pc::Nanos gap;
    pc::Nanos spacing;  // between two bytes on the line; the first gate may be a tick short
  };
  const Case cases[] = {
      {paste, 0, 30 * pc::kMillisecond},
      {"D 1234 1250\r", 20 * pc::kMillisecond, 30 * pc::kMillisecond},
      {"D 1234 1250\r", 45 * pc::kMillisecond, 45 * pc::kMillisecond},
  };
  for (const Case& c : cases) {
    link.ClearTransmitted();
    tm.TypeText(c.text, 0, c.gap);
    RunLoop(static_cast<pc::Nanos>(c.text.size() + 5) * c.spacing);
    EXPECT_EQ(link.TransmittedText(), c.text) << "keys " << c.gap / pc::kMillisecond << " ms apart";
    const auto& sent = link.transmitted();
    for (size_t i = 1; i < sent.size(); ++i) {
      const pc::Nanos spacing = sent[i].at - sent[i - 1].at;
      EXPECT_GE(spacing, c.spacing - (i == 1 ? 10 : 1) * pc::kMillisecond) << "byte " << i;
      EXPECT_LE(spacing, c.spacing + pc::kMillisecond) << "byte " << i;
    }
  }
}

TEST_F(TerminalLoopTest, HomeAndEndInTheEditBufferAreTwoBytes) {
  FromBoard("\r\n--- EDIT-BUFFER ---\r\n");
  link.ClearTransmitted();
  tm.TypeKeys({pc::keys::kHome});
  RunLoop(100 * pc::kMillisecond);
  tm.TypeKeys({pc::keys::kEnd});
  RunLoop(100 * pc::kMillisecond);
  EXPECT_EQ(link.TransmittedText(), std::string("\x07\x0c\x07\x12"));
}

TEST_F(TerminalLoopTest, NothingTypedIsSentWhileTheBoardIsNotReady) {
  m.term.BoardReady = 0;
  tm.TypeText("abc", 0, 100 * pc::kMillisecond);
  RunLoop(500 * pc::kMillisecond);
  EXPECT_EQ(link.TransmittedText(), "");
}

TEST_F(TerminalLoopTest, F2TogglesThePrinterEchoMarkAndF3SendsEsc) {
  std::snprintf(m.start.menuLineText, kPathSize, "%s", "F1 Hilfe  F2 Drucker (---)  F10 Ende");
  DrawStatusLine(m);
  EXPECT_NE(tm.Row(24).find("(aus)"), std::string::npos);
  tm.TypeKeys({pc::keys::F(2)});
  RunLoop(100 * pc::kMillisecond);
  EXPECT_NE(tm.Row(24).find("(an) "), std::string::npos);
  tm.TypeKeys({pc::keys::F(3)});
  RunLoop(100 * pc::kMillisecond);
  EXPECT_EQ(link.TransmittedText(), "\x1b");
}

// A printer that fails every byte: one box for the first line, then the copy is off, as the
// status line shows, and later lines go nowhere.
TEST_F(TerminalLoopTest, AFailingPrinterStopsTheCopyAfterOneBox) {
  struct Failing : pc::Printer {
    int bytes = 0;
    uint8_t Print(uint8_t) override {
      ++bytes;
      return pc::kPrinterIoError;
    }
    uint8_t Initialise() override { return pc::kPrinterIoError; }
    uint8_t Status() override { return pc::kPrinterIoError; }
  } printer;
  pc::InstallBiosPrinter(tm.machine(), {&printer, nullptr, nullptr});
  UseMessages(
      "8 Drucker (Status 08h): nicht bereit\r\n"
      "30000 F1 Hilfe  F2 Drucker (---)  F10 Ende\r\n");
  std::snprintf(m.start.menuLineText, kPathSize, "%s", "F1 Hilfe  F2 Drucker (---)  F10 Ende");
  m.start.ActivePrinterPort = 1;
  m.PrinterEcho = 1;
  DrawStatusLine(m);
  int boxes = 0;
  tm.TypeKeys({pc::keys::kEsc}, 500 * pc::kMillisecond);
  tm->scheduler().Schedule(400 * pc::kMillisecond, [&] {
    for (const std::string& row : tm.Rows())
      boxes += row.find("nicht bereit") != std::string::npos;
  });
  FromBoard("one\r\ntwo\r\nthree\r\n", 800 * pc::kMillisecond);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(printer.bytes, 1) << "the first byte failed; nothing more was tried";
  EXPECT_EQ(m.PrinterEcho, 0);
  EXPECT_NE(tm.Row(24).find("(aus)"), std::string::npos);
  link.ClearTransmitted();
}

TEST_F(TerminalLoopTest, F6AndF10EndTheLoop) {
  tm.TypeKeys({pc::keys::F(6)});
  EXPECT_EQ(RunLoop(pc::kSecond), LoopExit::Restart);
  tm.TypeKeys({pc::keys::F(10)});
  EXPECT_EQ(RunLoop(pc::kSecond), LoopExit::Shutdown);
}

TEST_F(TerminalLoopTest, TheLocalSaveLoadPromptAnswersTheBoard) {
  FromBoard("\r\n--- EDIT-BUFFER ---\r\n");
  link.ClearTransmitted();
  tm.TypeKeys({pc::keys::Ctrl('l')});
  RunLoop(100 * pc::kMillisecond);
  EXPECT_EQ(m.term.MenuState, 1);
  EXPECT_EQ(link.TransmittedText(), "\x13");
  tm.TypeText("s", 300 * pc::kMillisecond);
  FromBoard(">", 600 * pc::kMillisecond);
  EXPECT_EQ(link.TransmittedText(),
            "\x13"
            "Cs");
  EXPECT_EQ(m.term.MenuState, 2);
  FromBoard("\r\n> SAVE\r\n>");
  EXPECT_EQ(m.term.MenuState, 0);
}

// The board's ">" comes a character time after the Ctrl+L, while the key gate is still closed:
// the "C" waits for the gate instead of being lost.
TEST_F(TerminalLoopTest, AnAnswerThatComesAtOnceStillGetsItsC) {
  FromBoard("\r\n--- EDIT-BUFFER ---\r\n");
  link.ClearTransmitted();
  tm.TypeKeys({pc::keys::Ctrl('l')});
  RunLoop(5 * pc::kMillisecond);
  ASSERT_EQ(link.TransmittedText(), "\x13");
  tm.TypeText("s", 100 * pc::kMillisecond);  // the user answers the prompt
  FromBoard(">", 300 * pc::kMillisecond);
  EXPECT_EQ(link.TransmittedText(),
            "\x13"
            "Cs");
  EXPECT_EQ(m.term.MenuState, 2);
}

}  // namespace
}  // namespace vekmon
