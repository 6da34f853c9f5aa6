/*
 * Types commands at the monitor on a virtual clock and compares the serial answers with exact
 * expected text, control characters included. One table covers single dialogues, a second puts the
 * monitor into a state and then sends ESC, and separate tests cover the help text, the burst,
 * aborted output and the patch string. Several tests call Take() before the step they check,
 * because it hands over and clears what has been sent so far. Without that, earlier echoes would
 * end up in the comparison.
 */
#include <string>

#include "board_fixture.h"

namespace board {
namespace {

using namespace std::string_literals;

// The prompt starts with LF CR, the reverse of the CR LF that ends a line, so an empty line is
// answered by CR LF LF CR and then the prompt text.
const std::string kPrompt = "\n\rKMD >";

// The output includes the echo of the input. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct DialogueCase {
  const char* name;
  std::string input;
  std::string output;
};

class MonitorDialogue : public BoardTest, public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(MonitorDialogue, AnswersByteForByte) {
  EXPECT_EQ(Dialogue(GetParam().input), GetParam().output);
}

// In GoRunsTheDemo the registers follow from the code that DumpRange shows. SI starts at 0120 and
// passes 27 characters and the closing zero byte, 28 in all, which gives 013C; AL holds that zero,
// and IP=010E is the address of the CC byte. The M cases end at another DATEN question instead of
// the prompt, since M goes on asking, even after a wrong entry.
INSTANTIATE_TEST_SUITE_P(
    Commands, MonitorDialogue,
    ::testing::Values(
        DialogueCase{"Unknown", "xyz\r", "xyz\r\n\r\n*** UNBEKANNTES KOMMANDO" + kPrompt},
        DialogueCase{"BackspaceBothCodes", "XYZ\x08\x7fQ\r",
                     "XYZ\b \b\b \bQ\r\n\r\n*** UNBEKANNTES KOMMANDO" + kPrompt},
        DialogueCase{"EmptyLine", "\r", "\r\n" + kPrompt},
        DialogueCase{
            "DumpRange", "d 0100 010F\r",
            "d 0100 010F\r\n0100  BE 20 01 B4 0E AC 0A C0 74 04 CD 10 EB F7 CC 00 \r\n" + kPrompt},
        DialogueCase{"DumpEmptyRange", "D 0200 0100\r",
                     "D 0200 0100\r\n\r\n*** BEREICH LEER" + kPrompt},
        DialogueCase{"SecondPrompt", "+\r+\r", "+\r\n\n\rKMD+>+\r\n" + kPrompt},
        DialogueCase{"LoadAddress", "X 0200\rX\r",
                     "X 0200\r\nLADEADRESSE: 0200" + kPrompt + "X\r\nLADEADRESSE: 0200" + kPrompt},
        DialogueCase{"GoRunsTheDemo", "G 0100\r",
                     "G 0100\r\nPROGRAMM START 0100\r\nVEK-CPU 8088 DEMO\r\nHALLO!\r\n"
                     "\r\nPROGRAMM ENDE\r\nAX=0E00 BX=0000 CX=0000 DX=0000 SP=FFFE BP=0000 "
                     "SI=013C DI=0000 DS=0000 ES=0000 SS=0000 CS=0000 IP=010E FL=0246" +
                         kPrompt},
        DialogueCase{"AsciiModeAndBack", "A\rq\r", "A\r\n\n\r> q\r\n" + kPrompt},
        DialogueCase{"SpsModeAndBack", "SPS\rENDE\r", "SPS\r\n\n\rSPS>ENDE\r\n" + kPrompt},
        DialogueCase{"MemoryAscii", "M\r4000\ra\rHi\r",
                     "M\r\nADRESSE: 4000\r\nMODUS (H/A): a\r\nDATEN: Hi\r\nDATEN: "},
        DialogueCase{"MemoryBadHex", "M\rFC87\rH\r4G\r",
                     "M\r\nADRESSE: FC87\r\nMODUS (H/A): H\r\nDATEN: 4G\r\n*** FALSCHE EINGABE\r\n"
                     "DATEN: "},
        DialogueCase{"Reset", "reset\r",
                     "reset\r\n\r\nVEK-CPU 8088 MONITOR\r\nRESET\r\n" + kPrompt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, HelpListsEveryCommandWithoutWordsThePcActsOn) {
  const std::string help = Dialogue("H\r");
  ASSERT_TRUE(help.ends_with("\r\n" + kPrompt));
  // The CR LF in front requires the command to start a line of the help. RE-SET has its hyphen
  // because the plain word is among the triggers below.
  for (const char* command :
       {"D AAAA", "M ", "SAVE", "LOAD", "E ", "SPS", "A ", "+ ", "G AAAA", "RE-SET", "X [AAAA]"})
    EXPECT_NE(help.find("\r\n"s + command), std::string::npos) << command;
  for (const char* trigger : {"RESET", "EDIT-BUFFER", "KMD+>", "STOP", "START "})
    EXPECT_EQ(help.find(trigger), std::string::npos) << trigger;
  // Three characters are cut from both answers, the echoed key and its CR LF, so the two help
  // texts can be compared.
  EXPECT_EQ(Dialogue("?\r").substr(3), help.substr(3));
}

// The burst is program output of exactly the asked size that leaves the monitor where it was:
// nothing in it makes the PC capture, patch or stop waiting.
TEST_F(BoardTest, ABurstIsPlainTextOfItsSizeAndTheMonitorGoesOn) {
  for (const int size : {1, 300, 2048}) {
    BoardOptions options;
    options.burst = size;
    Start(options);
    RunFor(pc::kSecond);
    // Drops the start-up output, which would otherwise count towards the burst's size.
    Take();
    board_->SendBurst();
    RunFor(3 * pc::kSecond);
    const std::string burst = Take();
    EXPECT_EQ(burst.size(), static_cast<size_t>(size));
    for (const char* trigger : {":", "\a", "RESET", "KMD", "***", ">"})
      EXPECT_EQ(burst.find(trigger), std::string::npos) << size << " holds " << trigger;
    EXPECT_TRUE(Dialogue("D 0100 0100\r").starts_with("D 0100 0100\r\n0100  BE")) << size;
  }
}

// ESC aborts whatever runs, in every mode and transfer, with BEL and the monitor prompt.
struct EscapeCase {
  const char* name;
  std::string setup;
};

class EscapeFromEveryState : public BoardTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeFromEveryState, AnswersBelAndThePrompt) {
  // The patch has to come first: its M is a command and needs the prompt, which the setup may
  // leave. Its own ESC ends the data question again.
  Type("M\rFC87\rH\r43 00 C3 52 00 \r\x1b");
  Type(GetParam().setup);
  Take();
  Type("\x1b");
  EXPECT_EQ(Take(), "\x07" + kPrompt);
  // This also shows that a half-typed line is gone. After "SAV", a kept buffer would turn the plus
  // sign into "SAV+".
  EXPECT_EQ(Dialogue("+\r"), "+\r\n\n\rKMD+>") << "the monitor takes commands again";
}

// "\x13" and "C" are separate literals because C++ would read \x13C as a single hex escape.
// LoadFailed gives the end record the checksum FE where FF is right.
INSTANTIATE_TEST_SUITE_P(
    States, EscapeFromEveryState,
    ::testing::Values(EscapeCase{"Prompt", ""}, EscapeCase{"HalfTypedLine", "SAV"},
                      EscapeCase{"AddressQuestion", "M\r"}, EscapeCase{"DataQuestion", "M\r0\rH\r"},
                      EscapeCase{"SaveWaitsForSpace", "SAVE\r0100\r013F\r"},
                      EscapeCase{"LoadWaitsForSpace", "LOAD\r\r"},
                      EscapeCase{"LoadReadsRecords", "LOAD\r\r :10"},
                      EscapeCase{"LoadFailed", "LOAD\r\r :00000001FE\n"},
                      EscapeCase{"AsciiMode", "A\r"}, EscapeCase{"SpsMode", "SPS\r"},
                      EscapeCase{"SpsRead", "SPS\rREAD\r "}, EscapeCase{"Editor", "E\r"},
                      EscapeCase{"DeviceQuestion", "E\r\x13"},
                      EscapeCase{"DeviceCommand",
                                 "E\r\x13"
                                 "C"},
                      EscapeCase{"PrintQuestion", "E\r\x04"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, EscapeStopsARunningSaveAndAProgram) {
  // The full 64 KB make 4096 records, far more than can be sent in 100 ms, so ESC arrives in the
  // middle of the output.
  Type("SAVE\r0000\rFFFF\r");
  Take();
  Type(" ", 100 * pc::kMillisecond);
  EXPECT_FALSE(Take().empty());
  Type("\x1b", 100 * pc::kMillisecond);
  const std::string rest = Take();
  EXPECT_TRUE(rest.ends_with("\x07" + kPrompt)) << rest;
  // A full record with its CR LF is 45 characters, and BEL with the prompt adds 8. The 53 fit
  // under the limit, a second record would not.
  EXPECT_LT(rest.size(), 60u) << "the records not yet begun were dropped";

  Type("G 0100\r", 0);
  Type("\x1b", 2 * pc::kSecond);
  EXPECT_EQ(Take().find("PROGRAMM ENDE"), std::string::npos);
}

// The patch string of the PC: every byte is answered within 100 ms, the last by BEL.
TEST_F(BoardTest, PatchStringIsEchoedByteForByteAndPatchesTheBoard) {
  const std::string patch = "M\rFC87\rH\r43 00 C3 52 00 \r\x1b";
  ASSERT_EQ(patch.size(), 26u);
  std::string all;
  for (char c : patch) {
    // Empties the output before each byte, so that the answer below belongs to this byte alone.
    Take();
    Type(std::string(1, c), 100 * pc::kMillisecond);
    const std::string answer = Take();
    EXPECT_FALSE(answer.empty()) << "no answer to byte " << int(c);
    all += answer;
  }
  EXPECT_EQ(all, "M\r\nADRESSE: FC87\r\nMODUS (H/A): H\r\nDATEN: 43 00 C3 52 00 \r\nDATEN: \x07" +
                     kPrompt);
  EXPECT_TRUE(board_->patched());
  EXPECT_EQ(board_->memory()[0xFC87], 0x43);
  // The five data bytes fill FC87 to FC8B; the first and the last are checked.
  EXPECT_EQ(board_->memory()[0xFC8B], 0x00);

  Take();
  board_->PressReset();
  RunFor(pc::kSecond);
  EXPECT_EQ(Take(), "\r\nVEK-CPU 8088 MONITOR\r\nRESET\r\n" + kPrompt);
  EXPECT_FALSE(board_->patched());
}

}  // namespace
}  // namespace board
