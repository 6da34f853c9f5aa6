// The runtime's streams over the DOS file services on a temporary drive C:.
#include "dosrt/stream.h"

#include <gtest/gtest.h>

#include "dosrt/runtime.h"
#include "dosrt/scan_integer.h"
#include "pc/dos_fixture.h"

namespace dosrt {
namespace {

// The machine and the temporary drive come from DosFixture, new for each test, so no file carries
// over. Open passes no place for the DOS error; a test that needs it calls Stream::Open itself.
class Streams : public ::testing::Test, public pc::DosFixture {
 protected:
  std::unique_ptr<Stream> Open(const char* name, const char* mode) {
    return Stream::Open(tm.machine(), name, mode);
  }
};

TEST_F(Streams, TextModeWritesLfAsCrLfAndBinaryModeAsItIs) {
  const struct {
    const char* mode;
    const char* bytes;
  } cases[] = {{"w", "A\r\nB\r\n\r\r\n"}, {"wt", "A\r\nB\r\n\r\r\n"}, {"wb", "A\nB\n\r\n"}};
  for (const auto& c : cases) {
    {
      // The inner scope destroys the stream before the file is read back, so text still in its
      // buffer has been written by then.
      auto out = Open("OUT.TXT", c.mode);
      ASSERT_TRUE(out);
      out->Printf("%c\n%s", 'A', "B\n");
      // Text mode adds a CR to the LF even where one is there already, giving \r\r\n; binary mode
      // leaves the pair alone.
      out->Puts("\r\n");
    }
    EXPECT_EQ(root.Read("OUT.TXT"), c.bytes) << c.mode;
  }
}

TEST_F(Streams, TextModeReadsCrLfAsLfAndStopsAtCtrlZ) {
  // In the last row the CR is byte 512 and the LF byte 513, so the pair must be joined across a
  // 512-byte boundary. A CR without an LF stays, even as the last byte of the file.
  const struct {
    const char* mode;
    std::string file;
    std::string read;
  } cases[] = {
      {"r", "A\r\nB\rC\r\n", "A\nB\rC\n"},
      {"r", "LINE\r\n\x1AREST", "LINE\n"},
      {"r", "END\r", "END\r"},
      {"rb", "A\r\n\x1A!", "A\r\n\x1A!"},
      {"r", std::string(511, 'x') + "\r\n", std::string(511, 'x') + "\n"},
  };
  for (const auto& c : cases) {
    root.Write("IN.TXT", c.file);
    auto in = Open("IN.TXT", c.mode);
    ASSERT_TRUE(in);
    std::string got;
    for (int ch; (ch = in->Getc()) != kEof;)
      got += static_cast<char>(ch);
    EXPECT_EQ(got, c.read);
    EXPECT_TRUE(in->Eof());
  }
}

TEST_F(Streams, GetsTakesAtMostNMinusOneCharactersAndKeepsTheLineEnd) {
  root.Write("LINES.TXT", std::string(100, 'a') + "\r\nshort\r\n\r\nlast");
  auto in = Open("LINES.TXT", "r");
  // 90 bytes hold 89 characters and the terminating zero, so the line of 100 comes back as 89 and
  // then 11 with its line end.
  char buffer[90];
  std::vector<std::string> parts;
  while (in->Gets(buffer, sizeof buffer))
    parts.push_back(buffer);
  EXPECT_EQ(parts, (std::vector<std::string>{std::string(89, 'a'), std::string(11, 'a') + "\n",
                                             "short\n", "\n", "last"}));
  EXPECT_TRUE(in->Eof());
  EXPECT_EQ(in->Gets(buffer, sizeof buffer), nullptr);
}

TEST_F(Streams, OpenFailsWithTheDosErrorAndAppendAddsAtTheEnd) {
  uint16_t error = 0;
  EXPECT_FALSE(Stream::Open(tm.machine(), "NODIR\\X.TXT", "w", &error));
  EXPECT_EQ(error, pc::kDosPathNotFound);
  EXPECT_FALSE(Stream::Open(tm.machine(), "MISSING.TXT", "r", &error));
  EXPECT_EQ(error, pc::kDosFileNotFound);
  root.Write("LOG.TXT", "one\r\n");
  // The temporary stream is destroyed at the end of the statement, so its text is in the file
  // before the check below reads it.
  Open("LOG.TXT", "a")->Puts("two\n");
  Open("NEW.TXT", "a")->Puts("new\n");
  EXPECT_EQ(root.Read("LOG.TXT"), "one\r\ntwo\r\n");
  EXPECT_EQ(root.Read("NEW.TXT"), "new\r\n");
}

TEST_F(Streams, EveryStreamClosesItsHandle) {
  root.Write("F.TXT", "x");
  // DOS has 20 handles, 5 of them taken by the standard devices.
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(Open("F.TXT", "r")) << i;
  std::vector<std::unique_ptr<Stream>> held;
  // 20 - 5 = 15 streams use up the handles while `held` keeps them open, so the sixteenth must
  // fail. Had the 40 streams above kept theirs, these could not open.
  for (int i = 0; i < 15; ++i)
    held.push_back(Open("F.TXT", "r"));
  EXPECT_FALSE(Open("F.TXT", "r"));
}

TEST_F(Streams, IntegerLinesOfTheSetupFile) {
  // 0x12 and 022 both give 18, read as hexadecimal and octal. Empty lines are passed over, and a
  // blank before or after the number does not spoil it.
  root.Write("VEK.CFG", "1\r\n0x12\r\n022\r\n-5\r\n\r\n\r\n+7 \r\nLabel\r\n 9\r\n");
  auto in = Open("VEK.CFG", "r");
  std::vector<int> values;
  int16_t v = 99;
  while (ScanIntegerLine(*in, v) == 1)
    values.push_back(v);
  EXPECT_EQ(values, (std::vector<int>{1, 18, 18, -5, 7}));
  // The line that holds no number stays to be read as the next label.
  char line[80];
  ASSERT_TRUE(in->Gets(line, sizeof line));
  EXPECT_STREQ(line, "Label\n");
  EXPECT_EQ(ScanIntegerLine(*in, v), 1);
  EXPECT_EQ(v, 9);
  EXPECT_EQ(ScanIntegerLine(*in, v), kEof);
}

TEST_F(Streams, StandardOutputReachesTheScreenThroughTheTeletype) {
  Runtime rt(tm.machine());
  // The LF leads to row 1 and the CR to column 0, where "OK" must stand.
  rt.Printf("VEK-Monitor\n\r%s", "OK");
  EXPECT_EQ(tm.Row(0).substr(0, 11), "VEK-Monitor");
  EXPECT_EQ(tm.Row(1).substr(0, 3), "OK ");
}

}  // namespace
}  // namespace dosrt
