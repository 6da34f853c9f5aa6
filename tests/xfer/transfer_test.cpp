// The file transfer against the simulated board's file receiver, on the virtual clock.
#include <gtest/gtest.h>

#include <cerrno>

#include "pc/bios/bios_data_area.h"
#include "pc/bios/key_words.h"
#include "xfer/actions/transfer.h"
#include "xfer/xfer_fixture.h"

namespace xfer {
namespace {

constexpr uint16_t kLoadAddress = 0x0100;

std::string Pattern(int n) {
  std::string bytes(static_cast<size_t>(n), '\0');
  for (int i = 0; i < n; ++i)
    bytes[static_cast<size_t>(i)] = static_cast<char>((i * 37 + i / 256) & 0xFF);
  return bytes;
}

std::string ProgressLine(const Edition& e, long n) {
  return XferFixture::Visible(dosrt::Sprintf(e.progressText, n));
}

class Transfer : public XferFixture, public ::testing::Test {};

// A file typed at the new-file prompt reaches the board's memory at its load address, byte for
// byte; the progress line shows the true count and the listing the first 32,768 bytes.
TEST_F(Transfer, ANewFileReachesTheBoardByteForByte) {
  for (int n : {0, 1, 1000, 40000}) {
    XferFixture f;
    const std::string bytes = Pattern(n);
    f.WriteFile("DATA.BIN", bytes);
    f.ChooseCom1().WaitForText("  EDIT").Type("l");
    f.SendNewFile("data.bin").Do("progress", [&] {
      if (n > 0) {
        EXPECT_TRUE(f.script.ScreenHas(ProgressLine(f.x.edition, n))) << n;
      }
      EXPECT_TRUE(f.script.ScreenHas(f.x.edition.acknowledgedText)) << n << f.script.Screen();
    });
    f.script.Type("q");
    EXPECT_EQ(f.RunProgram(300 * pc::kSecond), kQuitStatus) << n;
    EXPECT_EQ(f.BoardBytes(f.com1, kLoadAddress, n), bytes) << n;
    EXPECT_EQ(f.com1.transmitted, n);
    EXPECT_EQ(f.x.sent.SentCount, n);
    EXPECT_EQ(f.x.sent.recorded(), std::min(n, kSentBytesSize));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.x.sent.SentBytes),
                          static_cast<size_t>(f.x.sent.recorded())),
              bytes.substr(0, kSentBytesSize));
    ASSERT_FALSE(f.boardLog.empty());
    EXPECT_NE(std::find(f.boardLog.begin(), f.boardLog.end(),
                        "EMPFANGEN " + std::to_string(n) + " BYTES ab 0100"),
              f.boardLog.end())
        << n;
  }
}

// RTS only; DTR only for 1 s; DTR and RTS for 1 s; the bytes; 100 ms after the last RTS only;
// the 150 ms tone at 800 Hz; DTR and RTS; then the board's CTS is read once.
TEST_F(Transfer, TheModemLinesFrameTheBytesWithTheirTimes) {
  WriteFile("A.BIN", "abc");
  ChooseCom1().WaitForText("  EDIT").Type("l").Do("mark", [&] {
    com1.lines.clear();
    tm.ClearPortWrites();
  });
  SendNewFile("A.BIN").Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  EXPECT_EQ(ModemControlWrites(0x3FC),
            (std::vector<uint8_t>{kRtsOnly, kDtrOnly, kDtrAndRts, kRtsOnly, kDtrAndRts}));

  using O = pc::ModemOutputs;
  std::vector<RecordingBoardLink::Lines> lines;
  for (const auto& l : com1.lines) {
    if (lines.empty() || !(lines.back().outputs == l.outputs)) lines.push_back(l);
  }
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].outputs, (O{false, true}));
  EXPECT_EQ(lines[1].outputs, (O{true, false}));
  EXPECT_EQ(lines[2].outputs, (O{true, true}));
  EXPECT_EQ(lines[3].outputs, (O{false, true}));
  EXPECT_EQ(lines[4].outputs, (O{true, true}));
  EXPECT_EQ(lines[2].at - lines[1].at, pc::kSecond);
  // The loop ends when the last byte is in the transmitter: two character times after the
  // first went out; the end signal comes 100 ms later.
  const pc::Nanos byteTime = 11 * pc::kSecond / 9600;
  const pc::Nanos afterStart = lines[3].at - (lines[2].at + pc::kSecond);
  EXPECT_GE(afterStart, 100 * pc::kMillisecond + byteTime);
  EXPECT_LE(afterStart, 100 * pc::kMillisecond + 3 * byteTime);

  // The tone between the end signal and DTR and RTS.
  std::vector<ToneChange> transferTones;
  for (const ToneChange& t : tones) {
    if (t.at >= lines[3].at) transferTones.push_back(t);
  }
  ASSERT_EQ(transferTones.size(), 2u);
  EXPECT_EQ(transferTones[0].hertz, kSuccessHz);
  EXPECT_EQ(transferTones[0].at, lines[3].at);
  EXPECT_EQ(transferTones[1].hertz, 0u);
  EXPECT_EQ(transferTones[1].at - transferTones[0].at, 150 * pc::kMillisecond);
  EXPECT_EQ(lines[4].at, transferTones[1].at);

  int statusAfter = 0;
  for (const SerialCall& call : serialCalls) {
    if (call.at >= lines[4].at && call.function == 3) ++statusAfter;
  }
  EXPECT_EQ(statusAfter, 1) << "the acknowledgement is read once";
}

// The board's faults reach their texts: status 0x6000 before the first byte, the BIOS
// time-out, the missing acknowledgement.
TEST_F(Transfer, BoardFaults) {
  struct Case {
    const char* what;
    board::BoardOptions options;
    std::function<std::string(const Edition&)> text;
    unsigned endHz;
    bool endSignal;
  };
  const Case cases[] = {
      {"not ready", WithFault(&board::BoardOptions::notReady),
       [](const Edition& e) { return e.notReadyText; }, kFailureHz, false},
      {"deaf", WithFault(&board::BoardOptions::deaf),
       [](const Edition& e) { return e.noAnswerText; }, kFailureHz, false},
      {"no ack", WithFault(&board::BoardOptions::noAck),
       [](const Edition&) { return kNoAcknowledgementText; }, kSuccessHz, true},
  };
  for (const Case& c : cases) {
    XferFixture f(kGermanEdition, c.options);
    f.WriteFile("A.BIN", "abcdef");
    f.ChooseCom1().WaitForText("  EDIT");
    f.SendNewFile("A.BIN").Do("text", [&] {
      EXPECT_TRUE(f.script.ScreenHas(Visible(c.text(f.x.edition)))) << c.what << f.script.Screen();
      EXPECT_FALSE(f.script.ScreenHas(f.x.edition.acknowledgedText)) << c.what;
    });
    f.script.Type("q");
    EXPECT_EQ(f.RunProgram(), kQuitStatus) << c.what;
    ASSERT_GE(f.tones.size(), 2u);
    EXPECT_EQ(f.tones[f.tones.size() - 2].hertz, c.endHz) << c.what;
    const std::vector<uint8_t> writes = f.ModemControlWrites(0x3FC);
    EXPECT_EQ(writes.back(), kDtrAndRts) << c.what;
    EXPECT_EQ(writes.size() == 5, c.endSignal) << c.what;
    EXPECT_EQ(f.x.sent.TransferFailed, c.endSignal ? 0 : 1) << c.what;
  }
}

TEST_F(Transfer, TheNoAnswerTextComesAfterTheBiosTimeOut) {
  XferFixture f(kGermanEdition, WithFault(&board::BoardOptions::deaf));
  f.WriteFile("A.BIN", "abcdef");
  f.ChooseCom1().WaitForText("  EDIT");
  f.SendNewFile("A.BIN").Type("q");
  EXPECT_EQ(f.RunProgram(), kQuitStatus);
  const SerialCall* timedOut = nullptr;
  for (const SerialCall& call : f.serialCalls) {
    if (call.function == 1 && (call.result & kSendTimedOut)) timedOut = &call;
  }
  ASSERT_NE(timedOut, nullptr);
  const pc::Nanos failTone = f.tones[f.tones.size() - 2].at;
  EXPECT_GE(failTone - timedOut->at, pc::kSecond) << "the BIOS waited its second";
  EXPECT_LT(failTone - timedOut->at, 1100 * pc::kMillisecond);
}

TEST_F(Transfer, AMissingFileGivesItsMessageWithTwo400HzTones) {
  ChooseCom1().WaitForText("  EDIT").Do("mark", [&] { tm.ClearPortWrites(); });
  SendNewFile("NONE.BIN").Do("text", [&] {
    EXPECT_TRUE(script.ScreenHas("  keine Datei mit dem Namen")) << script.Screen();
    EXPECT_TRUE(script.ScreenHas("  NONE.BIN"));
  });
  script.Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  std::vector<ToneChange> on;
  for (const ToneChange& t : tones) {
    if (t.hertz != 0) on.push_back(t);
  }
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0].hertz, kFailureHz);
  EXPECT_EQ(on[1].hertz, kFailureHz);
  EXPECT_EQ(on[1].at - on[0].at, 150 * pc::kMillisecond) << "back to back";
  EXPECT_EQ(ModemControlWrites(0x3FC), (std::vector<uint8_t>{kRtsOnly, kDtrAndRts}));
  EXPECT_EQ(com1.transmitted, 0);
}

// An empty name, or Backspace as the first key, starts no transfer: one 400 Hz tone, RTS
// only at the start and DTR and RTS at the end.
TEST_F(Transfer, NoNameNoTransfer) {
  for (const std::string keys : {"\r", "\b\r"}) {
    XferFixture f;
    f.ChooseCom1().WaitForText("  EDIT").Do("mark", [&] { f.tm.ClearPortWrites(); });
    f.SendNewFile(keys.substr(0, keys.size() - 1)).Type("q");
    EXPECT_EQ(f.RunProgram(), kQuitStatus);
    ASSERT_EQ(f.tones.size(), 2u);
    EXPECT_EQ(f.tones[0].hertz, kFailureHz);
    EXPECT_EQ(f.ModemControlWrites(0x3FC), (std::vector<uint8_t>{kRtsOnly, kDtrAndRts}));
    EXPECT_EQ(f.x.FileName[0], 0);
    EXPECT_EQ(f.com1.transmitted, 0);
  }
}

// The name is edited as typed: Backspace blanks the last character, every other code is kept
// (the zero of an extended key too), at most 159 characters.
TEST_F(Transfer, ReadFileNameKeepsWhatIsTyped) {
  struct Case {
    std::vector<uint16_t> keys;
    std::string name;
  };
  const Case cases[] = {
      {{'a', 'b', pc::keys::kBackspace, 'c', pc::keys::kEnter}, "ac"},
      {{pc::keys::kBackspace, pc::keys::kBackspace, 'x', pc::keys::kEnter}, "x"},
      {{'a', pc::keys::kLeft, pc::keys::kEnter}, std::string("a\0K", 3)},
  };
  for (const Case& c : cases) {
    XferFixture f;
    f.tm.TypeKeys(c.keys, 0, 50 * pc::kMillisecond);
    int count = -1;
    f.tm.RunProgram([&] { count = ReadFileName(f.x); }, pc::kSecond);
    EXPECT_EQ(count, static_cast<int>(c.name.size()));
    EXPECT_EQ(std::string(f.x.FileName, c.name.size()), c.name);
    EXPECT_EQ(f.x.FileName[c.name.size()], 0);
  }
  XferFixture f;
  f.tm.TypeText(std::string(200, 'n') + "\r");
  int count = -1;
  f.tm.RunProgram([&] { count = ReadFileName(f.x); }, 10 * pc::kSecond);
  EXPECT_EQ(count, kFileNameSize - 1);
  EXPECT_EQ(f.x.FileName[kFileNameSize - 1], 0);
}

// The current-file button sends FileName without asking; with an empty FileName the open
// fails and the message shows the empty name.
TEST_F(Transfer, TheCurrentFileButtonSendsFileNameWithoutAsking) {
  WriteFile("PROG.BIN", "xyz");
  std::snprintf(x.FileName, kFileNameSize, "C:\\PROG.BIN");
  ChooseCom1().WaitForText("  EDIT").Type(
      "\x81"
      "a");
  script.WaitFor("the transfer ends", [&] { return TransferEnded(); })
      .Do("asked nothing",
          [&] {
            EXPECT_FALSE(script.ScreenHas(x.edition.filePrompt));
            EXPECT_TRUE(script.ScreenHas("C:\\PROG.BIN"));
            EXPECT_TRUE(script.ScreenHas(x.edition.acknowledgedText));
          })
      .Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  EXPECT_EQ(BoardBytes(com1, kLoadAddress, 3), "xyz");

  XferFixture empty;
  empty.ChooseCom1().WaitForText("  EDIT").Type(
      "\x81"
      "a");
  empty.script.WaitFor("the transfer ends", [&] { return empty.TransferEnded(); })
      .Do("message", [&] { EXPECT_TRUE(empty.script.ScreenHas("  keine Datei mit dem Namen")); })
      .Type("q");
  EXPECT_EQ(empty.RunProgram(), kQuitStatus);
}

// A status that differs from 0x6000 in any bit lets the byte go: a board that is not ready
// but has sent a byte (data ready) still gets the file offered, and times out.
TEST_F(Transfer, OnlyStatusExactly6000IsNotReady) {
  XferFixture f(kGermanEdition, WithFault(&board::BoardOptions::notReady));
  f.WriteFile("A.BIN", "ab");
  f.ChooseCom1().WaitForText("  EDIT").Do("a byte arrives", [&] { f.uart1.ReceiveByte('!'); });
  f.SendNewFile("A.BIN").Do("text", [&] {
    EXPECT_TRUE(f.script.ScreenHas(Visible(f.x.edition.noAnswerText))) << f.script.Screen();
  });
  f.script.Type("q");
  EXPECT_EQ(f.RunProgram(), kQuitStatus);
  EXPECT_EQ(f.x.sent.SentCount, 1) << "the first byte was recorded before the time-out";
}

// A port that is not there (its BIOS data area entry 0, as --com1=none leaves it) answers
// with the BIOS time-out: the transfer reports no answer instead of waiting for ever.
TEST_F(Transfer, APortThatIsNotThereGivesTheNoAnswerText) {
  WriteFile("A.BIN", "abc");
  ChooseCom1().WaitForText("  EDIT").Do(
      "COM1 goes", [&] { tm->memory().WriteWord(pc::bda::kSegment, pc::bda::kComBase, 0); });
  SendNewFile("A.BIN").Do("text", [&] {
    EXPECT_TRUE(script.ScreenHas(Visible(x.edition.noAnswerText))) << script.Screen();
  });
  script.Type("q");
  EXPECT_EQ(RunProgram(), kQuitStatus);
  EXPECT_EQ(x.sent.TransferFailed, 1);
  EXPECT_EQ(com1.transmitted, 0);
}

// The real file system, with reads that fail after the first block.
class FailingReads : public host::PosixFileIo {
 public:
  long Read(int fd, void* buffer, size_t count) override {
    if (reads++ >= 1) return -EIO;
    return PosixFileIo::Read(fd, buffer, count);
  }
  int reads = 0;
};

// A read error in the middle of the file ends the transfer as failed: the drive error's two
// lines, the read-error text, the failure tone, no end signal.
TEST_F(Transfer, AReadErrorMidFileEndsTheTransferAsFailed) {
  FailingReads io;
  XferFixture f(kGermanEdition, {}, &io);
  f.WriteFile("BIG.BIN", Pattern(2000));
  f.ChooseCom1().WaitForText("  EDIT").Type("l");
  f.SendNewFile("BIG.BIN").Do("text", [&] {
    EXPECT_TRUE(f.script.ScreenHas(Visible(f.x.edition.readErrorText))) << f.script.Screen();
    // The status box is 31 columns wide: the drive line wraps.
    EXPECT_TRUE(
        f.script.ScreenHas("\x9A"
                           "ber Menu DIR Laufwerk wechseln"))
        << f.script.Screen();
    EXPECT_TRUE(f.script.ScreenHas("Fehler bei Laufwerk C: Lesefehl"));
    EXPECT_FALSE(f.script.ScreenHas(f.x.edition.acknowledgedText));
  });
  f.script.Type("q");
  EXPECT_EQ(f.RunProgram(), kQuitStatus);
  EXPECT_EQ(f.x.sent.TransferFailed, 1);
  EXPECT_EQ(f.x.sent.SentCount, 512);
  EXPECT_EQ(f.tones[f.tones.size() - 2].hertz, kFailureHz);
  const std::vector<uint8_t> writes = f.ModemControlWrites(0x3FC);
  EXPECT_EQ(writes, (std::vector<uint8_t>{kRtsOnly, kDtrOnly, kDtrAndRts})) << "no end signal";
}

}  // namespace
}  // namespace xfer
