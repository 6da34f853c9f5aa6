// Programs on the board's 8088: every way back to the monitor, the services, ESC, the input
// queue and the pace, on the virtual clock. The programs are hand-assembled 8088 code.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board/program_runner.h"
#include "board_fixture.h"

namespace board {
namespace {

const std::string kPrompt = "\n\rKMD >";
const std::string kPatch = "M\rFC87\rH\r43 00 C3 52 00 \r\x1b";

class ProgramTest : public BoardTest {
 protected:
  void Load(uint16_t at, const std::vector<uint8_t>& code) {
    std::copy(code.begin(), code.end(), board_->memory().begin() + at);
  }
  // The end text's reason line and register line, after the program's own output.
  struct Run {
    std::string output;     // between "PROGRAMM START aaaa" CR LF and the end text
    std::string reason;     // the line after it
    std::string registers;  // the register line
    bool prompt = false;    // the prompt follows it
  };
  static Run Split(const std::string& text, const std::string& start) {
    Run run;
    const size_t begin = text.find(start);
    if (begin == std::string::npos) return run;
    const size_t regs = text.rfind("\r\nAX=");
    if (regs == std::string::npos) return run;
    const size_t reason = text.rfind("\r\n", regs - 1);
    run.output = text.substr(begin + start.size(), reason - begin - start.size());
    run.reason = text.substr(reason + 2, regs - reason - 2);
    const size_t end = text.find('\n', regs + 2);
    run.registers = text.substr(regs + 2, end - regs - 2);
    run.prompt = text.substr(end) == kPrompt;
    return run;
  }
};

struct WayBack {
  const char* name;
  std::vector<uint8_t> code;  // at 0200
  std::string input;          // typed after the G line
  std::string output;
  std::string reason;
  std::string registers;  // a part of the register line
};

class ProgramEnds : public ProgramTest, public ::testing::WithParamInterface<WayBack> {};

// Every end prints its text and the register line, and the monitor is then as at any prompt:
// it answers commands, keeps the patch, and its file receiver takes a file.
TEST_P(ProgramEnds, WithItsTextAndTheRegistersAndTheMonitorAsBefore) {
  const WayBack& way = GetParam();
  Type(kPatch);
  ASSERT_TRUE(board_->patched());
  Load(0x0200, way.code);
  Take();
  Type("G 0200\r", 200 * pc::kMillisecond);
  Type(way.input);
  const Run run = Split(Take(), "PROGRAMM START 0200\r\n");
  EXPECT_EQ(run.output, way.output);
  EXPECT_EQ(run.reason, way.reason);
  EXPECT_NE(run.registers.find(way.registers), std::string::npos) << run.registers;
  EXPECT_EQ(run.registers.size(), 111u) << run.registers;
  EXPECT_TRUE(run.prompt);

  EXPECT_TRUE(board_->patched());
  EXPECT_TRUE(Dialogue("D 0200 0200\r").starts_with("D 0200 0200\r\n0200  "));
  board_->SetPcLines({.dtr = true, .rts = false});
  RunFor(pc::kSecond);
  board_->SetPcLines({.dtr = true, .rts = true});
  RunFor(pc::kSecond);
  Type("\x1bOK", 100 * pc::kMillisecond);
  board_->SetPcLines({.dtr = false, .rts = true});
  RunFor(2 * pc::kSecond);
  EXPECT_EQ(std::string(board_->memory().begin() + 0x100, board_->memory().begin() + 0x103),
            "\x1bOK")
      << "the file receiver is armed again";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ProgramEnds,
    ::testing::Values(
        WayBack{"Int20", {0xCD, 0x20}, "", "", "PROGRAMM ENDE", "SP=FFFE"},
        WayBack{"Int3", {0x90, 0xCC}, "", "", "PROGRAMM ENDE", "IP=0201"},
        WayBack{
            "Int21Function4C", {0xB8, 0x00, 0x4C, 0xCD, 0x21}, "", "", "PROGRAMM ENDE", "AX=4C00"},
        // The start frame's return address leads back to the monitor.
        WayBack{"NearRet", {0xC3}, "", "", "PROGRAMM ENDE", "SP=0000"},
        WayBack{"UnhandledInterrupt",
                {0x90, 0xCD, 0x60},
                "",
                "",
                "*** INT 60 OHNE BEHANDLUNG",
                "CS=0000 IP=0201"},
        // xor cx,cx; div cx: the divide error is interrupt 0, which nobody handles.
        WayBack{"DivideByZero",
                {0x31, 0xC9, 0xF7, 0xF1},
                "",
                "",
                "*** INT 00 OHNE BEHANDLUNG",
                "IP=0202"},
        // The two divisions the emulator library would trap on in the host, and a quotient
        // of -128, which the 8088 does not give.
        WayBack{"IdivOverflow",
                {0xBA, 0x00, 0x80, 0x31, 0xC0, 0xB9, 0xFF, 0xFF, 0xF7, 0xF9},
                "",
                "",
                "*** INT 00 OHNE BEHANDLUNG",
                "IP=0208"},
        WayBack{"AamByZero", {0xD4, 0x00}, "", "", "*** INT 00 OHNE BEHANDLUNG", "IP=0200"},
        // mov ax,-256; mov cl,2; idiv cl
        WayBack{"IdivQuotientMinus128",
                {0xB8, 0x00, 0xFF, 0xB1, 0x02, 0xF6, 0xF9},
                "",
                "",
                "*** INT 00 OHNE BEHANDLUNG",
                "IP=0205"},
        // mov ax,1000; mov bl,4; div bl (250 fits); mov ax,1000; mov bl,3; div bl (333 not)
        WayBack{
            "DivQuotientTooLarge",
            {0xB8, 0xE8, 0x03, 0xB3, 0x04, 0xF6, 0xF3, 0xB8, 0xE8, 0x03, 0xB3, 0x03, 0xF6, 0xF3},
            "",
            "",
            "*** INT 00 OHNE BEHANDLUNG",
            "IP=020C"},
        // With its own divide-error handler the program goes on after the instruction.
        // mov word [0000],0220; mov word [0002],0; aam 0; int 20h; 0220: print "D", iret
        WayBack{"OwnDivideErrorHandler",
                {0xC7, 0x06, 0x00, 0x00, 0x20, 0x02, 0xC7, 0x06, 0x02, 0x00, 0x00, 0x00, 0xD4,
                 0x00, 0xCD, 0x20, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                 0,    0,    0,    0,    0,    0,    0xB0, 0x44, 0xB4, 0x0E, 0xCD, 0x10, 0xCF},
                "",
                "D",
                "PROGRAMM ENDE",
                "IP=020E"},
        WayBack{"InvalidOpcode",
                {0x90, 0x0F, 0x0B},
                "",
                "",
                "*** UNGUELTIGER BEFEHL BEI 0000:0201",
                "IP=0201"},
        // PUSHA and SHL AX,4 came with the 80186; a 386 prefix is not an 8088's either.
        WayBack{"LaterProcessorInstruction",
                {0x90, 0x60},
                "",
                "",
                "*** UNGUELTIGER BEFEHL BEI 0000:0201",
                ""},
        WayBack{"ShiftByImmediate",
                {0xC1, 0xE0, 0x04},
                "",
                "",
                "*** UNGUELTIGER BEFEHL BEI 0000:0200",
                ""},
        WayBack{
            "OperandSizePrefix", {0x66, 0x40}, "", "", "*** UNGUELTIGER BEFEHL BEI 0000:0200", ""},
        // With interrupts on, HLT waits for the next timer tick and the program goes on.
        WayBack{
            "HaltWithInterruptsOn", {0xFB, 0xF4, 0xCD, 0x20}, "", "", "PROGRAMM ENDE", "IP=0202"},
        WayBack{"FivePrefixes",
                {0x90, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0x90},
                "",
                "",
                "*** UNGUELTIGER BEFEHL BEI 0000:0201",
                ""},
        WayBack{"HaltWithInterruptsOff", {0xFA, 0xF4}, "", "", "*** HALT BEI 0000:0201", "FL=0002"},
        // mov dx,0210; mov ah,9; int 21h; mov dl,'!'; mov ah,2; int 21h; int 20h; "Hi$"
        WayBack{"DosTextAndCharacter",
                {0xBA, 0x10, 0x02, 0xB4, 0x09, 0xCD, 0x21, 0xB2, 0x21, 0xB4, 0x02, 0xCD, 0x21, 0xCD,
                 0x20, 0x90, 'H', 'i', '$'},
                "",
                "Hi!",
                "PROGRAMM ENDE",
                ""},
        // mov ah,1; int 21h (read with echo); mov dl,al; inc dl; mov ah,2; int 21h; int 20h
        WayBack{
            "DosReadWithEcho",
            {0xB4, 0x01, 0xCD, 0x21, 0x88, 0xC2, 0xFE, 0xC2, 0xB4, 0x02, 0xCD, 0x21, 0xCD, 0x20},
            "a",
            "ab",
            "PROGRAMM ENDE",
            "DX=0062"},
        // A word at offset FFFF takes its high byte from offset 0000, as on the 8088 (the
        // 386 core underneath would fault); port 60 does not exist and reads FF.
        // mov bx,FFFF; mov ax,[bx]; in al,60h; int 3
        WayBack{"WordWrapsAndMissingPortReadsFF",
                {0xBB, 0xFF, 0xFF, 0x8B, 0x07, 0xE4, 0x60, 0xCC},
                "",
                "",
                "PROGRAMM ENDE",
                "AX=00FF"},
        // The program's own handler for INT 60h runs: it prints "A" and returns with IRET.
        // mov word [0180],0220; mov word [0182],0; int 60h; int 20h
        // 0220: mov al,'A'; mov ah,0Eh; int 10h; iret
        WayBack{"OwnInterruptHandler",
                {0xC7, 0x06, 0x80, 0x01, 0x20, 0x02, 0xC7, 0x06, 0x82, 0x01, 0x00, 0x00, 0xCD,
                 0x60, 0xCD, 0x20, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                 0,    0,    0,    0,    0,    0,    0xB0, 0x41, 0xB4, 0x0E, 0xCD, 0x10, 0xCF},
                "",
                "A",
                "PROGRAMM ENDE",
                "IP=020E"}),
    [](const auto& info) { return std::string(info.param.name); });

// mov ah,0; int 16h; cmp al,'a'; jb +6; cmp al,'z'; ja +2; sub al,20h; mov ah,0Eh; int 10h;
// jmp 0200
const std::vector<uint8_t> kEcho = {0xB4, 0x00, 0xCD, 0x16, 0x3C, 0x61, 0x72, 0x06, 0x3C, 0x7A,
                                    0x77, 0x02, 0x2C, 0x20, 0xB4, 0x0E, 0xCD, 0x10, 0xEB, 0xEC};

TEST_F(ProgramTest, AProgramWaitingForAKeyHasNothingScheduledAndAnswersWhatIsTyped) {
  Load(0x0200, kEcho);
  Type("G 0200\r");
  Take();
  EXPECT_FALSE(scheduler_.NextDeadline()) << "the wait costs no wake-up";
  EXPECT_EQ(Dialogue("Hallo, Welt 1!"), "HALLO, WELT 1!");
  EXPECT_EQ(Dialogue("D"), "D") << "the monitor does not take commands meanwhile";
}

// ESC stops a program at once, even one in an endless loop, and the monitor answers at once.
TEST_F(ProgramTest, EscapeStopsAnEndlessLoopWithin50Milliseconds) {
  Load(0x0200, {0x90, 0xEB, 0xFD});  // nop; jmp 0200
  Type("G 0200\r", 5 * pc::kSecond);
  Take();
  const pc::Nanos sent = clock_.Now() + pc::CharacterTime(k9600);
  const size_t first = line_.bytes.size();
  Type("\x1b", 50 * pc::kMillisecond);
  ASSERT_GT(line_.bytes.size(), first);
  EXPECT_LE(line_.bytes[first].first - sent, 50 * pc::kMillisecond);
  RunFor(pc::kSecond);
  const std::string answer = Take();
  EXPECT_TRUE(answer.starts_with("\x07\r\n*** ABBRUCH BEI 0000:02")) << answer;
  EXPECT_TRUE(answer.ends_with(kPrompt)) << answer;
  EXPECT_TRUE(Dialogue("D 0200 0201\r").starts_with("D 0200 0201\r\n0200  90 EB"));
}

// A delay loop takes its 8088 time: LOOP costs 17 cycles when it jumps, so 20000 more
// iterations end 340000 cycles later at 4.77 MHz.
TEST_F(ProgramTest, ADelayLoopTakesItsCyclesAt477MHz) {
  auto endTime = [&](uint16_t count) {
    Start({});
    // mov cx,count; l: loop l; int 3
    Load(0x0200,
         {0xB9, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), 0xE2, 0xFE, 0xCC});
    Type("G 0200\r", 0);
    const pc::Nanos typed = clock_.Now();
    const size_t before = line_.bytes.size();
    RunFor(5 * pc::kSecond);
    std::string sent;
    for (size_t i = before; i < line_.bytes.size(); ++i)
      sent += static_cast<char>(line_.bytes[i].second);
    const size_t end = sent.find("\r\nPROGRAMM ENDE");
    if (end == std::string::npos) return pc::Nanos{-1};
    return line_.bytes[before + end].first - typed;
  };
  const pc::Nanos shortRun = endTime(10000);
  const pc::Nanos longRun = endTime(30000);
  ASSERT_GT(shortRun, 0);
  EXPECT_NEAR(static_cast<double>(longRun - shortRun), 340000.0 * pc::kSecond / kCpuHz,
              0.001 * pc::kSecond);
}

// What the PC sends while the program does not read waits in a 256-byte queue; more is lost.
TEST_F(ProgramTest, InputWaitsInA256ByteQueue) {
  // mov cx,0; l: loop l (about 0.23 s), then the echo program without upper-casing
  Load(0x0200,
       {0xB9, 0x00, 0x00, 0xE2, 0xFE, 0xB4, 0x00, 0xCD, 0x16, 0xB4, 0x0E, 0xCD, 0x10, 0xEB, 0xF6});
  Type("G 0200\r", 0);
  Take();
  const std::string typed(300, 'x');
  for (char c : typed)
    board_->ReceiveByte(static_cast<uint8_t>(c));
  RunFor(5 * pc::kSecond);
  const std::string echoed = Take();
  EXPECT_EQ(std::count(echoed.begin(), echoed.end(), 'x'), static_cast<long>(kReceiveQueue));
}

// INT 1Ah counts the 18.2 Hz ticks since power-up on the board's clock.
TEST_F(ProgramTest, TheTickCountFollowsTheBoardsClock) {
  Load(0x0200, {0xB4, 0x00, 0xCD, 0x1A, 0xCC});  // mov ah,0; int 1Ah; int 3
  RunFor(10 * pc::kSecond - clock_.Now());
  Take();
  Type("G 0200\r", pc::kSecond);
  const Run run = Split(Take(), "PROGRAMM START 0200\r\n");
  const size_t dx = run.registers.find("DX=");
  ASSERT_NE(dx, std::string::npos) << run.registers;
  const int ticks = std::stoi(run.registers.substr(dx + 3, 4), nullptr, 16);
  EXPECT_GE(ticks, 182) << run.registers;  // 10 s and the G line's few milliseconds
  EXPECT_LE(ticks, 184) << run.registers;
  EXPECT_NE(run.registers.find("CX=0000"), std::string::npos) << run.registers;
}

// The reset button stops a running program, and the monitor starts afresh.
TEST_F(ProgramTest, ResetStopsARunningProgram) {
  Load(0x0200, {0xEB, 0xFE});  // jmp $
  Type("G 0200\r");
  Take();
  board_->PressReset();
  RunFor(pc::kSecond);
  EXPECT_EQ(Take(), "\r\nVEK-CPU 8088 MONITOR\r\nRESET\r\n" + kPrompt);
  EXPECT_TRUE(Dialogue("D 0200 0201\r").starts_with("D 0200 0201\r\n0200  EB FE"));
}

// The event log names each port the board does not have once, and counts the input lost
// while the program did not read.
TEST_F(ProgramTest, TheLogNamesMissingPortsOnceAndCountsLostInput) {
  std::vector<std::string> log;
  board_.reset();
  board_ = std::make_unique<Board>(clock_, scheduler_, line_, BoardOptions{},
                                   [&log](const std::string& line) { log.push_back(line); });
  board_->SetPcLineFormat(k9600);
  board_->SetPcLines({.dtr = true, .rts = true});
  // in al,60h; out 61h,al; in al,60h; mov cx,0; l: loop l; int 20h
  Load(0x0200, {0xE4, 0x60, 0xE6, 0x61, 0xE4, 0x60, 0xB9, 0x00, 0x00, 0xE2, 0xFE, 0xCD, 0x20});
  Type("G 0200\r", 0);
  for (int i = 0; i < 300; ++i)
    board_->ReceiveByte('x');
  RunFor(2 * pc::kSecond);
  auto count = [&log](const std::string& part) {
    return std::count_if(log.begin(), log.end(), [&part](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  };
  EXPECT_EQ(count("IN from port 0060"), 1);
  EXPECT_EQ(count("OUT to port 0061"), 1);
  // Four instructions, 65536 LOOPs and the INT 20h.
  EXPECT_EQ(count("INT 20h at 0000:020B after 65541 instructions"), 1);
  EXPECT_EQ(count(", 44 received bytes lost"), 1);
}

// A teacher's demonstration: a binary file loaded at 0100 and started at power-up.
TEST_F(ProgramTest, ABinaryFileLoadsAt0100AndRunStartsItAtPowerUp) {
  const std::string path =
      ::testing::TempDir() + "program_test_" + std::to_string(getpid()) + ".COM";
  // mov al,'*'; mov ah,0Eh; int 10h; int 20h
  std::ofstream(path, std::ios::binary) << "\xB0*\xB4\x0E\xCD\x10\xCD\x20";
  BoardOptions options;
  options.memoryFile = path;
  options.runAddress = 0x0100;
  Start(options);
  ASSERT_EQ(board_->startError(), "");
  RunFor(pc::kSecond);
  const Run run = Split(Take(), "PROGRAMM START 0100\r\n");
  EXPECT_EQ(run.output, "*");
  EXPECT_EQ(run.reason, "PROGRAMM ENDE");
  EXPECT_TRUE(run.prompt);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace board
