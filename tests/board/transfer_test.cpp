/*
 * Checks Intel HEX transfers in both directions, from the monitor prompt and from the SPS and
 * ASCII modes. What the board sends is matched as text, split into records and, for SAVE,
 * converted by the external srec tools and compared with board memory. What the board loads is
 * typed as records and then looked up in memory or written out again. A transfer begins when a
 * space is typed, so the tests first check the question and then send the space.
 */
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "board/intel_hex.h"
#include "board_fixture.h"

namespace board {
namespace {

const std::string kPrompt = "\n\rKMD >";

// Runs a shell command and returns its output, with stderr mixed in so that a tool's complaint
// appears in the exception. The pipe is read to its end before pclose, which waits for the command
// and yields its status; any status but zero throws.
std::string RunTool(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, n);
  if (pclose(pipe) != 0) throw std::runtime_error(command + " failed: " + output);
  return output;
}

// The process id keeps test processes running at the same time from overwriting each other's
// files.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "board_" + std::to_string(getpid()) + "_" + name;
}

// The records of a SAVE as the PC captures them: every line from the first ":" on.
std::vector<std::string> RecordLines(const std::string& text) {
  std::vector<std::string> lines;
  // A record ends before the next CR or LF, so the prompt after the end record is left out. If
  // neither follows, the length is still huge and substr takes the rest.
  for (size_t at = text.find(':'); at != std::string::npos; at = text.find(':', at + 1))
    lines.push_back(text.substr(at, text.find_first_of("\r\n", at) - at));
  return lines;
}

TEST_F(BoardTest, SaveSendsRecordsAStandardReaderAccepts) {
  EXPECT_EQ(Dialogue("SAVE\r0100\r013F\r"),
            "SAVE\r\nVON: 0100\r\nBIS: 013F\r\n\r\nWEITER MIT <SPACE>, STOP MIT <ESC>\r\n");
  EXPECT_EQ(Dialogue("x"), "") << "only a space starts the output";
  const std::string out = Dialogue(" ");

  // CR LF before every record, the end record directly followed by the prompt's LF CR.
  const std::regex shape("(\r\n:10[0-9A-F]{4}00[0-9A-F]{34}){4}\r\n:00000001FF\n\rKMD >");
  // The 34 digits are 16 data bytes and the checksum. 0100 to 013F inclusive is 64 bytes, hence
  // four data records, the last at 0130.
  EXPECT_TRUE(std::regex_match(out, shape)) << out;
  const std::vector<std::string> records = RecordLines(out);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].substr(0, 9), ":10010000");
  EXPECT_EQ(records[3].substr(0, 9), ":10013000");

  const std::string hex = TempPath("save.hex");
  const std::string bin = TempPath("save.bin");
  // The stream is a temporary, so the file is flushed and closed before the tool opens it.
  std::ofstream(hex, std::ios::binary) << out.substr(out.find(':'));
  const std::string info = RunTool("srec_info " + hex + " -intel");
  EXPECT_NE(info.find("0100 - 013F"), std::string::npos) << info;
  // A binary file begins at address 0. Without the offset, 256 filler bytes would precede the data
  // and the size would be 0x140.
  RunTool("srec_cat " + hex + " -intel -offset -0x100 -o " + bin + " -binary");
  std::ifstream in(bin, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 0x40u);
  for (int i = 0; i < 0x40; ++i)
    EXPECT_EQ(static_cast<uint8_t>(bytes[i]), board_->memory()[0x100 + i]) << i;
  std::remove(hex.c_str());
  std::remove(bin.c_str());
}

TEST_F(BoardTest, SaveOfAnEmptyRangeReportsItWithoutWaiting) {
  Type("SAVE\r0200\r0100\r", 0);
  RunFor(2 * pc::kSecond);
  const std::string out = Take();
  const std::string stopLine = "STOP MIT <ESC>\r\n";
  const std::string expected = stopLine + "\r\n*** BEREICH LEER" + kPrompt;
  ASSERT_TRUE(out.ends_with(expected)) << out;
  // Times of the last byte of the STOP line and of the message's last byte.
  const size_t lineEnd = line_.bytes.size() - (expected.size() - stopLine.size()) - 1;
  // Both positions are counted back from the last byte sent, so earlier output does not matter.
  // The message has 18 characters and the prompt 7, which puts the STOP line's LF 26 from the end
  // and the message's last letter 8 from the end.
  const pc::Nanos lineDone = line_.bytes[lineEnd].first;
  const pc::Nanos messageDone = line_.bytes[line_.bytes.size() - 1 - kPrompt.size()].first;
  EXPECT_LE(messageDone - lineDone, 200 * pc::kMillisecond);
}

// The offset may be empty, which loads at the records' own addresses. The answer holds no echo of
// the records, and the address already includes the offset.
struct LoadCase {
  const char* name;
  std::string offset;
  std::string records;
  std::string answer;
  uint16_t address;
  std::vector<uint8_t> bytes;  // expected at `address` afterwards
};

class LoadRecords : public BoardTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadRecords, StoresTheRecordsOrReportsTheBadLine) {
  const LoadCase& c = GetParam();
  EXPECT_EQ(Dialogue("LOAD\r" + c.offset + "\r"),
            "LOAD\r\nOFFSET: " + c.offset + "\r\n\r\nSTART MIT <SPACE>\r\n");
  EXPECT_EQ(Dialogue(" " + c.records), c.answer);
  for (size_t i = 0; i < c.bytes.size(); ++i)
    EXPECT_EQ(board_->memory()[c.address + i], c.bytes[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadRecords,
    ::testing::Values(LoadCase{"TwoRecordsWithCrLf",
                               "",
                               ":0400000001020304F2\r\n:02001000AA55EF\r\n:00000001FF\r\n",
                               "\r\nGELADEN: 0000-0011" + kPrompt,
                               0x0000,
                               {1, 2, 3, 4}},
                      LoadCase{"WithOffset",
                               "3000",
                               ":02001000AA55EF\n:00000001FF\n",
                               "\r\nGELADEN: 3010-3011" + kPrompt,
                               0x3010,
                               {0xAA, 0x55}},
                      LoadCase{"BadChecksumInSecondLine",
                               "",
                               ":0400000001020304F2\n:02001000AA55EE\n:020020001122AB\n",
                               "\r\n*** PRUEFSUMMENFEHLER IN ZEILE 2" + kPrompt,
                               0x0000,
                               {1, 2, 3, 4, 0, 0}},
                      LoadCase{"BadSyntax",
                               "",
                               "\n:04000000010203\n",
                               "\r\n*** PRUEFSUMMENFEHLER IN ZEILE 1" + kPrompt,
                               0x0000,
                               {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, AfterABadRecordTheRestIsIgnoredUntilEsc) {
  Type("LOAD\r\r :02001000AA55EE\n");
  Take();
  // This record's checksum is right, so its bytes stay out of memory only because input is being
  // ignored. The D command behind it gets no echo either.
  EXPECT_EQ(Dialogue(":020020001122AB\nD 0020\r"), "");
  EXPECT_EQ(board_->memory()[0x20], 0);
  EXPECT_EQ(Dialogue("\x1b+\r"), "\x07" + kPrompt + "+\r\n\n\rKMD+>");
}

TEST_F(BoardTest, SpsWriteSendsTheStoreAndReadLoadsIt) {
  EXPECT_EQ(Dialogue("SPS\rREAD\r"), "SPS\r\n\n\rSPS>READ\r\n");
  EXPECT_EQ(Dialogue(" :02200000AA55DF\n:00000001FF\n"), "\r\nGELADEN: 2000-2001\n\rSPS>");
  EXPECT_EQ(Dialogue("WRITE\r"), "WRITE\r\n");
  const std::string out = Dialogue(" ");
  const std::vector<std::string> records = RecordLines(out);
  // The store runs from 2000 to 20FF: 16 records of 16 bytes and the end record. WRITE asks for no
  // range.
  ASSERT_EQ(records.size(), 17u);
  EXPECT_EQ(records[0], ":10200000AA550000000000000000000000000000D1");
  EXPECT_EQ(records[15].substr(0, 9), ":1020F000");
  EXPECT_TRUE(out.ends_with("\r\n:00000001FF\n\rSPS>"));
}

TEST_F(BoardTest, AsciiModeSavesAFixedRangeAfterTheSpace) {
  EXPECT_EQ(Dialogue("A\rSAVE\r"), "A\r\n\n\r> SAVE\r\n");
  const std::string out = Dialogue(" ");
  const std::vector<std::string> records = RecordLines(out);
  // Here too no addresses are asked for; 0100 to 01FF gives 16 data records and the end record.
  ASSERT_EQ(records.size(), 17u);
  EXPECT_EQ(records[0].substr(0, 9), ":10010000");
  EXPECT_EQ(records[15].substr(0, 9), ":1001F000");
  EXPECT_TRUE(out.ends_with(":00000001FF\n\r> "));
}

}  // namespace
}  // namespace board
