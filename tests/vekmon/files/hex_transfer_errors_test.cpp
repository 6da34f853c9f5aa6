/*
 * Runs the Intel HEX send and capture against a scripted board in virtual time and checks the code
 * each returns, the bytes on the line and the file left on the host. A test prepares TEST.HEX or a
 * responder on the link first, because the keys and the board's answers take effect while the
 * transfer runs. The responder plays the board: it sees each byte the monitor sends and answers by
 * injecting text or changing the input lines. Disk faults go in through the fixture's io before
 * the transfer starts.
 */
#include <gtest/gtest.h>

#include "pc/bios/key_words.h"
#include "vekmon/files/hex_capture.h"
#include "vekmon/files/hex_send.h"
#include "vekmon/linked_monitor.h"

namespace vekmon {
namespace {

class HexTransferErrorsTest : public LinkedMonitor, public ::testing::Test {
 protected:
  HexTransferErrorsTest() {
    // This runs after LinkedMonitor's constructor has set its own messages. The write failure
    // tests look for the text of 29 on the screen, so the two must stay alike.
    UseMessages(
        "2 Datei nicht gefunden\r\n"
        "29 Datei nicht geschrieben\r\n"
        "103 Datei kann nicht angelegt werden\r\n"
        "160 Platine nicht bereit\r\n"
        "301 keine HEX-Datei\r\n"
        "2001 keine Antwort\r\n"
        "2004 Pruefsummenfehler\r\n"
        "10110 Empfangen\r\n10111 Datei:\r\n10112 Senden aus:\r\n10113 Gesendet\r\n");
    // The name the prompt offers, so that Enter alone accepts it; the tests read and write the
    // same name on the host side.
    std::snprintf(m.TransferFileName, kPathSize, "TEST.HEX");
  }
  // Runs `transfer` with Enter for the offered name and ESC for any message box.
  int16_t Transfer(int16_t (*transfer)(Monitor&), pc::Nanos escAt = 8 * pc::kSecond) {
    // Both keys are queued before the program starts and arrive as its virtual time passes: Enter
    // at 1.5 s for the name prompt, ESC at `escAt` for a box. The -1 tells a result that was never
    // set from a code of the transfer.
    tm.TypeKeys({pc::keys::kEnter}, 1500 * pc::kMillisecond);
    tm.TypeKeys({pc::keys::kEsc}, escAt);
    int16_t result = -1;
    tm.RunProgram([&] { result = transfer(m); }, 20 * pc::kSecond);
    return result;
  }
  bool BoxShown(const char* text) {
    for (int row = 9; row < 14; ++row) {
      if (tm.Row(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(HexTransferErrorsTest, SendRefusesFilesThatAreNoIntelHex) {
  struct Case {
    const char* name;
    const char* content;
    int16_t result;
  };
  // The lower-case record has a correct checksum: 04+02+04+00+AA+BB+CC+DD is 318 hex, and 18+E8
  // ends in 00. Its letters alone make it refused.
  const Case cases[] = {
      {"comment line", "; a comment\r\n:00000001FF\r\n", 301},
      {"lower case", ":04020400aabbccddE8\r\n", 301},
      {"empty file", "", 301},
  };
  for (const Case& c : cases) {
    WriteHostFile("TEST.HEX", c.content);
    EXPECT_EQ(Transfer(SendHexFile), c.result) << c.name;
  }
  // The last round of the loop left an empty TEST.HEX, which would give 301 instead of 2.
  std::filesystem::remove(HostPath("TEST.HEX"));
  EXPECT_EQ(Transfer(SendHexFile), 2) << "missing file";
}

TEST_F(HexTransferErrorsTest, SendGivesUpWhenTheBoardHoldsClearToSendOff) {
  WriteHostFile("TEST.HEX", ":0402000001020304F0\r\n:0402000001020304F0\r\n:00000001FF\r\n");
  // The board drops CTS while the second record goes out.
  link.SetResponder([&, records = 0](uint8_t b) mutable {
    // The colon opens a record, so the count reaches 2 at the second record's first byte and the
    // rest of it meets the dropped CTS. DSR stays on, which leaves CTS as the one line that
    // changed.
    if (b == ':' && ++records == 2) link.SetInputs({.cts = false, .dsr = true});
  });
  EXPECT_EQ(Transfer(SendHexFile, 3 * pc::kSecond), 160);
}

TEST_F(HexTransferErrorsTest, ALastLineWithoutLineEndStillReachesTheBoard) {
  WriteHostFile("TEST.HEX", ":0402000001020304F0\r\n:00000001FF");
  EXPECT_EQ(Transfer(SendHexFile), 0);
  // Gives the last bytes time to reach the link after the transfer has returned.
  tm.RunFor(100 * pc::kMillisecond);
  const std::string sent = link.TransmittedText();
  // Twelve characters are the eleven of the end record and the line feed the sender adds, though
  // the file has none there.
  EXPECT_EQ(sent.substr(sent.size() - 12), ":00000001FF\n");
}

TEST_F(HexTransferErrorsTest, CaptureReportsAFlippedDigitAndSilence) {
  // After the space the board sends one good record, one with a wrong checksum.
  link.SetResponder([&](uint8_t b) {
    // The capture starts the board with a space. The data bytes and header add up to 10 hex, so F0
    // is the right checksum and F1 is one too many.
    if (b == ' ') link.Inject("\r\n:0402000001020304F0\r\n:0402000001020304F1\r\n");
  });
  EXPECT_EQ(Transfer(CaptureHexFile), 2004);
  // The bad record stays in the file up to its last digit, without its line end; the good one
  // before it is complete.
  EXPECT_EQ(ReadHostFile("TEST.HEX"), ":0402000001020304F0\r\n:0402000001020304F1");

  // One good record and no end record: the capture then waits in vain and reports 2001.
  link.SetResponder([&](uint8_t b) {
    if (b == ' ') link.Inject("\r\n:0402000001020304F0\r\n");
  });
  EXPECT_EQ(Transfer(CaptureHexFile), 2001);
}

TEST_F(HexTransferErrorsTest, EscDuringTheCaptureStopsTheBoardAndKeepsTheFile) {
  link.SetResponder([&](uint8_t b) {
    if (b == ' ') link.Inject("\r\n:0402000001020304F0\r\n");
  });
  tm.TypeKeys({pc::keys::kEnter}, 1500 * pc::kMillisecond);
  // ESC must come after the record has arrived but before the capture gives up on the silent
  // board, which would return 2001 instead of 0.
  tm.TypeKeys({pc::keys::kEsc}, 3500 * pc::kMillisecond);
  int16_t result = -1;
  tm.RunProgram([&] { result = CaptureHexFile(m); }, 20 * pc::kSecond);
  tm.RunFor(50 * pc::kMillisecond);
  EXPECT_EQ(result, 0);
  // The fixture cleared the link's record at set-up, so the text starts with the capture's own
  // space.
  EXPECT_EQ(link.TransmittedText(), " \x1b");
  EXPECT_EQ(ReadHostFile("TEST.HEX"), ":0402000001020304F0\r\n");
}

// What the board sends after the space, and the file it makes: forty records and the end.
std::string BoardRecords() {
  std::string board = "\r\n";
  for (int i = 0; i < 40; ++i)
    board += ":0402000001020304F0\r\n";
  // The board ends with \n\r but the file with \r\n, so CapturedFile is no plain copy of this
  // text.
  return board + ":00000001FF\n\r";
}
std::string CapturedFile() {
  std::string file;
  for (int i = 0; i < 40; ++i)
    file += ":0402000001020304F0\r\n";
  return file + ":00000001FF\r\n";
}

struct WriteFailure {
  const char* name;
  // Bytes the disk still takes; -1 sets no limit.
  long spaceLeft;
  int writeError;
  int closeError;
  long kept;  // the bytes the file keeps; -1 for all
};

class CaptureWriteFailure : public HexTransferErrorsTest,
                            public ::testing::WithParamInterface<WriteFailure> {};

// A full disk, a failing write or a failing close ends the capture as a failed one with its
// box; the file keeps what reached it.
TEST_P(CaptureWriteFailure, FailsTheCaptureWithItsBox) {
  const WriteFailure& c = GetParam();
  const std::string board = BoardRecords();
  link.SetResponder([&](uint8_t b) {
    if (b == ' ') link.Inject(board);
  });
  io.spaceLeft = c.spaceLeft;
  io.error = c.writeError;
  // A count this high keeps the write error up for the whole capture, which is why that case
  // expects 0 bytes kept.
  io.failures = c.writeError ? 1000 : 0;
  io.closeError = c.closeError;
  bool boxShown = false;
  // The box must be looked for while it is up: Transfer types ESC at 8 s and returns after the box
  // has closed, so the look is scheduled a second earlier.
  tm->scheduler().Schedule(tm.Now() + 7 * pc::kSecond,
                           [&] { boxShown = BoxShown("Datei nicht geschrieben"); });
  EXPECT_EQ(Transfer(CaptureHexFile), kMsgFileNotWritten);
  // Takes the faults away before the file is read back.
  io = pc::FailingFileIo{};
  EXPECT_TRUE(boxShown);
  const std::string file = CapturedFile();
  EXPECT_EQ(ReadHostFile("TEST.HEX"), c.kept < 0 ? file : file.substr(0, c.kept));
}

// A record with its line end is 21 bytes, so forty make 840 and the end record's 13 bring the file
// to 853. A limit of 100 cuts the fifth record after 16 bytes; 848 cuts the end record after 8.
INSTANTIATE_TEST_SUITE_P(Faults, CaptureWriteFailure,
                         ::testing::Values(WriteFailure{"DiskFullDuringTheRecords", 100, 0, 0, 100},
                                           WriteFailure{"DiskFullAtTheLastBytes", 848, 0, 0, 848},
                                           WriteFailure{"WriteFault", -1, EIO, 0, 0},
                                           WriteFailure{"CloseFails", -1, 0, EIO, -1}),
                         [](const ::testing::TestParamInfo<WriteFailure>& info) {
                           // The name becomes part of the test's name, so it may hold letters and
                           // digits but no spaces.
                           return info.param.name;
                         });

TEST_F(HexTransferErrorsTest, AFailedCaptureFileStopsTheBoard) {
  link.SetResponder([&](uint8_t b) {
    if (b == ' ') link.Inject("\r\n:0402000001020304F0\r\n:00000001FF\n\r");
  });
  io.closeError = EIO;
  tm.TypeKeys({pc::keys::kEnter}, 1500 * pc::kMillisecond);
  tm.TypeKeys({pc::keys::kEsc}, 8 * pc::kSecond);
  tm.RunProgram([&] { RunCapture(m); }, 20 * pc::kSecond);
  tm.RunFor(50 * pc::kMillisecond);
  // The end record had arrived before the close failed, yet the board still gets its ESC.
  EXPECT_EQ(link.TransmittedText(), " \x1b");
  EXPECT_EQ(m.term.TransferState, 0);
}

TEST_F(HexTransferErrorsTest, EscAtTheNamePromptCancels) {
  tm.TypeKeys({pc::keys::kEsc}, 1500 * pc::kMillisecond);
  int16_t result = -1;
  tm.RunProgram([&] { result = CaptureHexFile(m); }, 5 * pc::kSecond);
  // 27 is the ESC character's code, and the prompt comes before the file is created.
  EXPECT_EQ(result, 27);
  EXPECT_FALSE(std::filesystem::exists(HostPath("TEST.HEX")));
}

}  // namespace
}  // namespace vekmon
