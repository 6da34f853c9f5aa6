#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "board/intel_hex.h"
#include "vekmon/scenario/board_scenario.h"

namespace vekmon {
namespace {

// The bytes an Intel HEX file holds, read by srecord's srec_cat (a standard reader) with
// `options` (a crop, an offset) between the input and the binary output.
std::string ReadWithSrecord(const std::string& hexFile, const std::string& options) {
  if (std::system("command -v srec_cat > /dev/null") != 0) return "(srec_cat is not installed)";
  const std::string out = hexFile + ".bin";
  const std::string command =
      "srec_cat '" + hexFile + "' -intel " + options + " -o '" + out + "' -binary";
  if (std::system(command.c_str()) != 0) return "(srec_cat refused the file)";
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes of `range` ("0x0100 0x0200": first, one past the last).
std::string ReadRangeWithSrecord(const std::string& hexFile, const std::string& range) {
  return ReadWithSrecord(hexFile,
                         "-crop " + range + " -offset -" + range.substr(0, range.find(' ')));
}

// The data bytes from `first` on.
std::string ReadFromWithSrecord(const std::string& hexFile, int first) {
  return ReadWithSrecord(hexFile, "-offset -" + std::to_string(first));
}

std::string BoardBytes(board::Board& b, int first, int last) {
  return std::string(reinterpret_cast<const char*>(b.memory().data() + first), last - first + 1);
}

class HexTransferTest : public BoardScenario, public ::testing::Test {};

TEST_F(HexTransferTest, SaveFromTheCommandPromptWritesTheBoardsBytesToAFile) {
  for (int a = 0x0100; a <= 0x01FF; ++a)
    link.board().memory()[a] = static_cast<uint8_t>(a * 7);
  StartUp()
      .Type("SAVE\r")
      .WaitForCursorLine("VON")
      .Type("0100\r")
      .WaitForCursorLine("BIS")
      .Type("01FF\r")
      .WaitForText(Text(10111))
      .Type("TEST.HEX\r")
      .WaitForCursorLine("KMD >")
      .Do("counter", [this] { EXPECT_TRUE(ScreenHas(": 17 ")) << Screen(); })
      .Key(pc::keys::F(10));
  EXPECT_EQ(RunScript(60 * pc::kSecond), 0);
  const std::string file = ReadHostFile("TEST.HEX");
  EXPECT_EQ(file.substr(0, 3), ":10");
  EXPECT_NE(file.find(":00000001FF\r\n"), std::string::npos);
  EXPECT_EQ(ReadRangeWithSrecord(HostPath("TEST.HEX"), "0x0100 0x0200"),
            BoardBytes(link.board(), 0x0100, 0x01FF));
}

// What the capture writes for the board's SAVE of first..last: every record with a line end.
std::string SavedFile(board::Board& b, uint16_t first, uint16_t last) {
  std::string text;
  for (const std::string& record : board::HexDataRecords(b.memory(), first, last))
    text += record + "\r\n";
  return text + std::string(board::kHexEndRecord) + "\r\n";
}

// A program on the board prints 2 KiB while the name prompt waits: the monitor holds RTS once
// 768 bytes are unread and the board pauses. The capture's reset of the buffer lets it go on,
// so the rest of the text and then the records arrive, and the line keeps working afterwards.
TEST_F(HexTransferTest, ABurstDuringTheNamePromptDoesNotStallTheLine) {
  StartUp()
      .Type("SAVE\r")
      .WaitForCursorLine("VON")
      .Type("0100\r")
      .WaitForCursorLine("BIS")
      .Type("013F\r")
      .WaitForText(Text(10111))
      .Do("burst", [this] { link.board().SendBurst(); })
      .Pause(4 * pc::kSecond)
      .Do("held", [this] { EXPECT_TRUE(m.rx.rtsHeld && RxUnread(m.rx) > kRxHoldLevel); })
      .Type("BURST.HEX\r")
      .WaitForCursorLine("KMD >")
      .Pause(1200 * pc::kMillisecond)
      .Type("D 0100 010F\r")
      .WaitForText("0100  BE 20 01")
      .Key(pc::keys::F(10));
  EXPECT_EQ(RunScript(60 * pc::kSecond), 0);
  EXPECT_FALSE(ScreenHas(Text(2001)));
  EXPECT_EQ(ReadHostFile("BURST.HEX"), SavedFile(link.board(), 0x0100, 0x013F));
}

TEST_F(HexTransferTest, AnEmptyRangeAsksNothingAndCreatesNothing) {
  StartUp()
      .Type("SAVE\r")
      .WaitForCursorLine("VON")
      .Type("0200\r")
      .WaitForCursorLine("BIS")
      .Type("0100\r")
      .WaitForText("BEREICH LEER")
      .Pause(3 * pc::kSecond)
      .Do("no prompt", [this] { EXPECT_FALSE(ScreenHas(Text(10111))); })
      .Key(pc::keys::F(10));
  RunScript(30 * pc::kSecond);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir()))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 0);
}

TEST_F(HexTransferTest, LoadSendsAFileRecordByRecordAndTheBoardStoresIt) {
  WriteHostFile("PROG.HEX", ":0402000001020304F0\r\n:04020400AABBCCDDE8\r\n:00000001FF\r\n");
  StartUp()
      .Type("LOAD\r")  // the monitor answers the offset question with CR itself
      .WaitForText(Text(10112))
      .Type("PROG.HEX\r")
      .WaitForText("GELADEN")
      .Do("progress",
          [this] {
            EXPECT_TRUE(ScreenHas(": 3 ")) << Screen();
            EXPECT_TRUE(ScreenHas("START-ADR: 0200")) << Screen();
          })
      .WaitForText("GELADEN: 0200-0207")
      .WaitForCursorLine("KMD >")
      .Key(pc::keys::F(10));
  EXPECT_EQ(RunScript(60 * pc::kSecond), 0);
  EXPECT_EQ(BoardBytes(link.board(), 0x0200, 0x0207), "\x01\x02\x03\x04\xAA\xBB\xCC\xDD");
}

// Every mode of the board that sends Intel HEX: the monitor sees its line, asks for a name and
// keeps the records in the file.
struct SaveMode {
  const char* name;
  const char* enter;       // typed at "KMD >" to reach the mode
  const char* modePrompt;  // the mode's prompt, once it is there
  bool editBuffer;         // the save goes through the editor's device question
  int first;               // the first address the board sends
  size_t size;             // 0: as long as the text
};

const SaveMode kSaveModes[] = {
    {"ArrowMode", "A\r", "> ", false, 0x0100, 256},
    {"SpsMode", "SPS\r", "SPS>", false, 0x2000, 256},
    {"EditBuffer", "E\r", "", true, 0x4000, 0},
};

class SaveFromEveryMode : public BoardScenario, public ::testing::TestWithParam<SaveMode> {};

TEST_P(SaveFromEveryMode, TheFileHoldsTheBoardsBytes) {
  const SaveMode& mode = GetParam();
  for (int a = 0; a < 0x4000; ++a)
    link.board().memory()[a] = static_cast<uint8_t>(a * 13 + 5);
  StartUp().Type(mode.enter);
  if (mode.editBuffer) {
    // Some text, then Ctrl+L: the local prompt answers the board's question with C; S saves.
    // The editor clears the screen as it opens.
    Pause(pc::kSecond).Type("Hallo VEK\rzweite Zeile\r");
    Key(pc::keys::Ctrl('l')).Pause(300 * pc::kMillisecond).Type("s");
  } else {
    WaitForCursorLine(mode.modePrompt).Type(mode.name[0] == 'S' ? "WRITE\r" : "SAVE\r");
  }
  WaitForText(Text(10111))
      .Type("MODE.HEX\r")
      .WaitFor(
          "the end record",
          [this] { return ReadHostFile("MODE.HEX").find(":00000001FF\r\n") != std::string::npos; })
      .Pause(2 * pc::kSecond)  // typed keys wait for the line to have been quiet a second
      .Key(pc::keys::F(10));
  EXPECT_EQ(RunScript(90 * pc::kSecond), 0);
  const std::string bytes = ReadFromWithSrecord(HostPath("MODE.HEX"), mode.first);
  if (mode.size) {
    EXPECT_EQ(bytes.size(), mode.size);
  }
  EXPECT_EQ(bytes.find("Hallo VEK") != std::string::npos, mode.editBuffer) << bytes;
  EXPECT_EQ(bytes,
            BoardBytes(link.board(), mode.first, mode.first + static_cast<int>(bytes.size()) - 1));
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveFromEveryMode, ::testing::ValuesIn(kSaveModes),
                         [](const auto& info) { return std::string(info.param.name); });

// And the way back: each mode that loads Intel HEX gets the file sent record by record.
struct LoadMode {
  const char* name;
  const char* enter;
  const char* modePrompt;
  const char* command;  // typed at the mode's prompt; none: the editor's device question
  int first;
};

const LoadMode kLoadModes[] = {
    {"ArrowMode", "A\r", "> ", "LOAD\r", 0x0300},
    {"SpsMode", "SPS\r", "SPS>", "READ\r", 0x2000},
    {"EditBuffer", "E\r", "", nullptr, 0x4000},
};

// Two records of the given address with a line each of text, and the end record.
std::string HexFileAt(int first) {
  auto record = [](int address, std::string_view bytes) {
    return board::FormatHexRecord({board::kHexData, static_cast<uint16_t>(address),
                                   std::vector<uint8_t>(bytes.begin(), bytes.end())}) +
           "\r\n";
  };
  return record(first, "GELADEN ") + record(first + 8, "VOM PC\r\n") +
         std::string(board::kHexEndRecord) + "\r\n";
}

class LoadFromEveryMode : public BoardScenario, public ::testing::TestWithParam<LoadMode> {};

TEST_P(LoadFromEveryMode, TheBoardStoresTheFile) {
  const LoadMode& mode = GetParam();
  WriteHostFile("MODE.HEX", HexFileAt(mode.first));
  StartUp().Type(mode.enter);
  if (mode.command) {
    WaitForCursorLine(mode.modePrompt).Type(mode.command);
  } else {
    Pause(pc::kSecond);
    Key(pc::keys::Ctrl('l')).Pause(300 * pc::kMillisecond).Type("l");
  }
  WaitForText(Text(10112))
      .Type("MODE.HEX\r")
      .WaitFor("the bytes on the board",
               [this, &mode] {
                 return BoardBytes(link.board(), mode.first, mode.first + 15) ==
                        "GELADEN VOM PC\r\n";
               })
      .Pause(2 * pc::kSecond)
      .Key(pc::keys::F(10));
  EXPECT_EQ(RunScript(90 * pc::kSecond), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, LoadFromEveryMode, ::testing::ValuesIn(kLoadModes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vekmon
