// The board's serial side: pacing, flow control, the file receiver's modem-line protocol and
// the faults on demand.
#include <string>

#include "board/intel_hex.h"
#include "board_fixture.h"

namespace board {
namespace {

const std::string kPrompt = "\n\rKMD >";

// Returns default options with one change, so a case can be written inside an initialiser. The
// parameter is a plain function pointer, so the lambdas passed in cannot capture anything.
BoardOptions Opt(void (*set)(BoardOptions&)) {
  BoardOptions options;
  set(options);
  return options;
}

TEST_F(BoardTest, BytesLeaveOneCharacterTimeApartAtThePcsRate) {
  const pc::LineFormat slow{.baud = 1200};
  board_->SetPcLineFormat(slow);
  // The reply to H is long enough to measure: at 1200 baud about 120 characters a second leave,
  // and Type waits three seconds.
  Type("H\r");
  ASSERT_GT(line_.bytes.size(), 100u);
  for (size_t i = 1; i < line_.bytes.size(); ++i)
    ASSERT_EQ(line_.bytes[i].first - line_.bytes[i - 1].first, pc::CharacterTime(slow)) << i;
}

// The PC's RTS is the board's CTS. The uninterrupted reply is taken first, and the interrupted one
// must match it byte for byte.
TEST_F(BoardTest, NoByteLeavesWhileCtsIsLowAndSendingResumesWhereItStopped) {
  const std::string full = Dialogue("H\r");
  Type("H", 0);
  RunFor(20 * pc::kMillisecond);
  board_->SetPcLines({.dtr = true, .rts = false});
  const size_t before = line_.bytes.size();
  RunFor(2 * pc::kSecond);
  EXPECT_LE(line_.bytes.size(), before + 1) << "only the byte already on the line completes";
  const size_t stopped = line_.bytes.size();
  // The CR is received while sending is held, so its answer has to wait in the board and follow
  // once RTS rises.
  Type("\r", pc::kSecond);
  EXPECT_EQ(line_.bytes.size(), stopped);
  board_->SetPcLines({.dtr = true, .rts = true});
  RunFor(3 * pc::kSecond);
  EXPECT_EQ(Take(), full);
}

class FileReceiverTest : public BoardTest {
 protected:
  // The PC's side of a transfer: RTS only, DTR only for `startHold`, both for 1 s, the bytes,
  // 100 ms, then RTS only (the end signal).
  void SendFile(const std::string& bytes, pc::Nanos startHold = pc::kSecond) {
    // The lines must change in this order for the receiver to arm. endAt_ is taken just before DTR
    // drops, so the acknowledgement can be timed from the end signal itself.
    Lines(false, true, 100 * pc::kMillisecond);
    Lines(true, false, startHold);
    Lines(true, true, pc::kSecond);
    Type(bytes, 100 * pc::kMillisecond);
    endAt_ = clock_.Now();
    Lines(false, true, 0);
  }
  void Lines(bool dtr, bool rts, pc::Nanos hold) {
    board_->SetPcLines({.dtr = dtr, .rts = rts});
    RunFor(hold);
  }
  // The board's RTS at `when`.
  bool RtsAt(pc::Nanos when) const {
    // Changes are recorded in time order, so the last one at or before `when` decides. Before the
    // first change the answer is false.
    bool rts = false;
    for (const auto& [at, outputs] : line_.outputs)
      if (at <= when) rts = outputs.rts;
    return rts;
  }
  std::string Stored(uint16_t at, size_t n) const {
    return std::string(board_->memory().begin() + at, board_->memory().begin() + at + n);
  }
  pc::Nanos endAt_ = 0;
};

TEST_F(FileReceiverTest, StoresEveryByteSilentlyAndAcknowledgesOnRts) {
  Take();
  // The length 6 is given because a zero byte inside the data would otherwise end the string
  // early.
  SendFile(std::string("AB\x1b\r\0Z", 6));
  RunFor(2 * pc::kSecond);
  EXPECT_EQ(Take(), "") << "no echo, no answer to ESC or CR while receiving";
  EXPECT_EQ(Stored(0x0100, 7), std::string("AB\x1b\r\0Z\0", 7));
  // The acknowledgement is a low pulse of exactly one second: RTS is high just before the end
  // signal, falls with it and is high again at 1000 ms.
  EXPECT_TRUE(RtsAt(endAt_ - 1));
  EXPECT_FALSE(RtsAt(endAt_));
  EXPECT_FALSE(RtsAt(endAt_ + 999 * pc::kMillisecond));
  EXPECT_TRUE(RtsAt(endAt_ + pc::kSecond));
  EXPECT_EQ(Dialogue("+\r"), "+\r\n\n\rKMD+>") << "the monitor goes on at its prompt";
}

TEST_F(FileReceiverTest, ReceivesAtTheAddressSetByX) {
  Type("X 3000\r");
  SendFile("xyz");
  EXPECT_EQ(Stored(0x3000, 3), "xyz");
  // The usual receive address still holds what the board had there, so the file went to 3000
  // alone.
  EXPECT_EQ(Stored(0x0100, 3), "\xBE\x20\x01");
}

// DTR alone for 300 ms, not a full second, leaves the monitor in charge. "+\r" is sent as the file
// because the monitor visibly answers it.
TEST_F(FileReceiverTest, AShortStartSignalDoesNotArmIt) {
  Take();
  SendFile("+\r", 300 * pc::kMillisecond);
  RunFor(pc::kSecond);
  EXPECT_EQ(Take(), "+\r\n\n\rKMD+>") << "the bytes went to the monitor";
  EXPECT_TRUE(RtsAt(endAt_ + 100 * pc::kMillisecond));
}

// One row gives the options and the expected line states. RTS is sampled just before the end
// signal and 500 ms after it, in the middle of the one-second pulse. Low after the end is not
// enough to show an acknowledgement: Deaf is low there too, but was never high before.
struct ReceiverFault {
  const char* name;
  BoardOptions options;
  bool rtsWhileBytesCome;
  bool rtsAfterEnd;
  bool dtr;
};

class ReceiverFaults : public FileReceiverTest,
                       public ::testing::WithParamInterface<ReceiverFault> {};

TEST_P(ReceiverFaults, ShowOnTheModemLines) {
  const ReceiverFault& fault = GetParam();
  // SetUp has already started a board with default options; this one replaces it.
  Start(fault.options);
  SendFile("data");
  EXPECT_EQ(RtsAt(endAt_ - 1), fault.rtsWhileBytesCome);
  EXPECT_EQ(RtsAt(endAt_ + 500 * pc::kMillisecond), fault.rtsAfterEnd);
  EXPECT_EQ(board_->outputs().dtr, fault.dtr);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ReceiverFaults,
    ::testing::Values(
        ReceiverFault{"Normal", {}, true, false, true},
        ReceiverFault{"NoAck", Opt([](BoardOptions& o) { o.noAck = true; }), true, true, true},
        ReceiverFault{"NotReady", Opt([](BoardOptions& o) { o.notReady = true; }), false, false,
                      false},
        ReceiverFault{"Deaf", Opt([](BoardOptions& o) { o.deaf = true; }), false, false, true},
        ReceiverFault{"HoldRts", Opt([](BoardOptions& o) { o.holdRts = true; }), false, false,
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerFault {
  const char* name;
  BoardOptions options;
  int unanswered;  // ESCs that get no answer
};

class AnswerFaults : public BoardTest, public ::testing::WithParamInterface<AnswerFault> {};

TEST_P(AnswerFaults, DecideWhichEscGetsTheBel) {
  Start(GetParam().options);
  // Twelve tries go past the highest threshold, 11, so that row sees both silence and answers,
  // while Silent must stay quiet for all twelve.
  for (int i = 1; i <= 12; ++i) {
    const std::string answer = Dialogue("\x1b");
    EXPECT_EQ(answer, i <= GetParam().unanswered ? "" : "\x07" + kPrompt) << "ESC " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, AnswerFaults,
    ::testing::Values(
        AnswerFault{"Normal", {}, 0},
        AnswerFault{"FromThird", Opt([](BoardOptions& o) { o.answerFromEsc = 3; }), 2},
        AnswerFault{"FromEleventh", Opt([](BoardOptions& o) { o.answerFromEsc = 11; }), 10},
        AnswerFault{"Silent", Opt([](BoardOptions& o) { o.silent = true; }), 12}),
    [](const auto& info) { return std::string(info.param.name); });

// M, CR and F are the three echoed bytes; C is the first without an echo. The prompts still come,
// and the patch is still stored.
TEST_F(BoardTest, StopEchoAfterCutsThePatchAfterThreeBytes) {
  Start(Opt([](BoardOptions& o) { o.stopEchoAfter = 3; }));
  EXPECT_EQ(Dialogue("M"), "M");
  EXPECT_EQ(Dialogue("\r"), "\r\nADRESSE: ");
  EXPECT_EQ(Dialogue("F"), "F");
  EXPECT_EQ(Dialogue("C"), "");
  EXPECT_EQ(Dialogue("87\rH\r43 00 C3 52 00 \r"), "MODUS (H/A): DATEN: DATEN: ");
  EXPECT_TRUE(board_->patched());
}

TEST_F(BoardTest, DropEveryLosesEveryNthByteSent) {
  const std::string full = Dialogue("H\r");
  Start(Opt([](BoardOptions& o) { o.dropEvery = 3; }));
  const std::string cut = Dialogue("H\r");
  std::string expected;
  // Counting starts with the new board's first byte, the echo of H, so bytes 3, 6, 9 and so on are
  // missing.
  for (size_t i = 0; i < full.size(); ++i)
    if ((i + 1) % 3 != 0) expected += full[i];
  EXPECT_EQ(cut, expected);
}

TEST_F(BoardTest, FlipRecordSpoilsExactlyTheNthRecord) {
  Start(Opt([](BoardOptions& o) { o.flipRecord = 2; }));
  // 0100 to 013F is 64 bytes: four records of 16 and the end record make the five results below.
  Type("SAVE\r0100\r013F\r");
  const std::string out = Dialogue(" ");
  std::vector<bool> good;
  // Each piece from a colon to the next CR or LF is parsed as one record; a spoiled one gives no
  // value.
  for (size_t at = out.find(':'); at != std::string::npos; at = out.find(':', at + 1))
    good.push_back(ParseHexRecord(out.substr(at, out.find_first_of("\r\n", at) - at)).has_value());
  EXPECT_EQ(good, (std::vector<bool>{true, false, true, true, true}));
}

TEST_F(BoardTest, AFixedRateGarblesBothDirectionsForAPcAtAnotherRate) {
  Start(Opt([](BoardOptions& o) { o.baud = 1200; }));
  EXPECT_NE(Dialogue("\x1b"), "\x07" + kPrompt);
  board_->SetPcLineFormat({.baud = 1200});
  // Throws away what is left of the garbled exchange before the rates agree.
  Take();
  EXPECT_EQ(Dialogue("\x1b"), "\x07" + kPrompt);
}

TEST_F(BoardTest, GarbageComesBeforeAnythingElseAndHoldsNoBel) {
  Start(Opt([](BoardOptions& o) { o.garbage = 40; }));
  // Forty characters take about 42 ms at 9600 baud, so the noise is over before ESC is typed.
  RunFor(pc::kSecond);
  Type("\x1b");
  const std::string noise = Take();
  ASSERT_EQ(noise.size(), 40 + 1 + kPrompt.size());
  // The first BEL at index 40 shows that the forty bytes before it contain none, so noise cannot
  // pass for an answer.
  EXPECT_EQ(noise.find('\x07'), 40u);
}

}  // namespace
}  // namespace board
