// The hex listing on the screen and the printout through the DOS printer stream.
#include <gtest/gtest.h>

#include "pc/bios/key_words.h"
#include "xfer/actions/hex_listing.h"
#include "xfer/core/screen.h"
#include "xfer/xfer_fixture.h"

namespace xfer {
namespace {

void Record(Xfer& x, int n) {
  x.sent.SentCount = n;
  for (int i = 0; i < n; ++i)
    x.sent.SentBytes[i] = static_cast<uint8_t>(i * 7 + 1);
}

// The listing as the printer gets it: LF CR after the name line's LF CR, 16 bytes a row.
std::string ExpectedPrintout(const Xfer& x, int n) {
  std::string text = "\n\r" + std::string(x.FileName) + "\n\r0000 ";
  for (int i = 0; i < n; ++i) {
    text += dosrt::Sprintf("%02x ", x.sent.SentBytes[i]);
    if (i % 16 == 15) text += dosrt::Sprintf("\n\r%04x ", i + 1);
  }
  return text + "\n\r";
}

// The rows the screen shows once the listing has run to its prompt (as far as they fit).
std::string ExpectedRow(const Xfer& x, int row) {
  std::string text = dosrt::Sprintf("%04x ", row * 16);
  for (int i = row * 16; i < std::min<int>(x.sent.SentCount, row * 16 + 16); ++i)
    text += dosrt::Sprintf("%02x ", x.sent.SentBytes[i]);
  return text;
}

class HexListing : public XferFixture, public ::testing::TestWithParam<int> {
 protected:
  // Draws something to compare, saves the screen as the HEX button does, and runs the
  // listing with `keys` typed one after another.
  void RunListing(const std::vector<uint16_t>& keys) {
    std::snprintf(x.FileName, kFileNameSize, "C:\\TEST.BIN");
    DrawShadowPanel(x, {10, 5, 40, 10}, console::kBlue, console::kYellow);
    Print(x, "before the listing");
    before = tm.Rows();
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col)
        beforeAttrs.push_back(tm.Attr(row, col));
    SetWindow(x, kWholeScreen);
    SaveScreen(x);
    tm.TypeKeys(keys, 100 * pc::kMillisecond, 100 * pc::kMillisecond);
    tm.RunProgram([&] { ShowHexListing(x); }, 10 * pc::kSecond);
  }
  std::vector<std::string> before;
  std::vector<uint8_t> beforeAttrs;
};

// 0, 16 and 300 recorded bytes: on the printer byte for byte, and the screen as it was.
TEST_P(HexListing, PrintsWithJAndRestoresTheScreen) {
  const int n = GetParam();
  Record(x, n);
  const int pauses = n / (16 * 14);
  std::vector<uint16_t> keys(static_cast<size_t>(pauses), pc::keys::kSpace);
  keys.push_back('j');
  RunListing(keys);
  EXPECT_EQ(printer.printed, ExpectedPrintout(x, n));
  EXPECT_EQ(tm.Rows(), before);
  std::vector<uint8_t> attrs;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col)
      attrs.push_back(tm.Attr(row, col));
  EXPECT_EQ(attrs, beforeAttrs);
  EXPECT_TRUE(tm->mouse().CursorVisible());
  EXPECT_EQ(bells, 1) << "the BEL before the prompt";
}

INSTANTIATE_TEST_SUITE_P(Counts, HexListing, ::testing::Values(0, 16, 300));

class HexScreen : public XferFixture, public ::testing::Test {};

TEST_F(HexScreen, TheScreenShowsTheNameLineAndSixteenBytesARow) {
  for (int n : {0, 16, 40}) {
    XferFixture f;
    Record(f.x, n);
    std::snprintf(f.x.FileName, kFileNameSize, "C:\\TEST.BIN");
    f.tm.TypeKeys({'n'}, pc::kSecond);
    std::vector<std::string> atPrompt;
    f.tm->scheduler().Schedule(900 * pc::kMillisecond, [&] { atPrompt = f.tm.Rows(); });
    f.tm.RunProgram([&] { ShowHexListing(f.x); }, 10 * pc::kSecond);
    ASSERT_FALSE(atPrompt.empty());
    EXPECT_EQ(atPrompt[0].substr(0, 11), "C:\\TEST.BIN");
    for (int row = 0; row <= n / 16; ++row)
      EXPECT_EQ(atPrompt[2 + row].substr(0, 5 + 3 * std::min(16, n - row * 16)),
                ExpectedRow(f.x, row))
          << n << " row " << row;
    EXPECT_EQ(atPrompt[2 + n / 16 + 1].substr(0, 10), std::string(10, ' ')) << n;
    EXPECT_TRUE(f.printer.printed.empty()) << "only j prints";
  }
}

// A listing of 300 bytes pauses once, after the 14th row (address 00e0 printed, 224 bytes
// shown), and waits for no key after that but the prompt's.
TEST_F(HexScreen, ThreeHundredBytesPauseOnceAfterFourteenRows) {
  Record(x, 300);
  std::vector<std::string> atPause;
  tm->scheduler().Schedule(500 * pc::kMillisecond, [&] { atPause = tm.Rows(); });
  tm.TypeKeys({pc::keys::kSpace, 'x'}, pc::kSecond, pc::kSecond);
  std::vector<std::string> atPrompt;
  tm->scheduler().Schedule(1500 * pc::kMillisecond, [&] { atPrompt = tm.Rows(); });
  tm.RunProgram([&] { ShowHexListing(x); }, 10 * pc::kSecond);
  ASSERT_FALSE(atPause.empty());
  EXPECT_EQ(atPause[2 + 14], "00e0 " + std::string(75, ' '));
  EXPECT_EQ(atPause[2 + 13].substr(0, 5), "00d0 ");
  EXPECT_EQ(atPrompt[2 + 18].substr(0, 5 + 12 * 3), ExpectedRow(x, 18));
  // The prompt's two line feeds scroll its two-row area: it stands on the lower row.
  EXPECT_NE(atPrompt[23].find("Wollen Sie die Daten ausdrucken"), std::string::npos);
  EXPECT_EQ(tm.Now(), 2 * pc::kSecond + 0) << "two keys: the pause and the prompt";
}

TEST_F(HexScreen, OnlyLowerCaseJPrints) {
  for (uint16_t key : {uint16_t('J'), uint16_t(pc::keys::kEnter), uint16_t(0x2400) /* Alt+J */}) {
    XferFixture f;
    Record(f.x, 20);
    f.tm.TypeKeys({key}, 100 * pc::kMillisecond);
    f.tm.RunProgram([&] { ShowHexListing(f.x); }, 10 * pc::kSecond);
    EXPECT_TRUE(f.printer.printed.empty()) << key;
  }
}

// A printer that fails (paper out) raises a critical error for every write: the handler
// writes "Gerätefehler" each time and the printout runs to its end.
TEST_F(HexScreen, AFailingPrinterGivesGeraetefehlerForEachWriteAndRunsToTheEnd) {
  Record(x, 3);
  std::snprintf(x.FileName, kFileNameSize, "A.BIN");
  printer.failing = true;
  int writes = 0;
  std::string area;
  printer.onPrint = [&] {
    ++writes;
    area = tm.Row(22).substr(4) + tm.Row(23).substr(4);
  };
  tm.TypeKeys({'j'}, 100 * pc::kMillisecond);
  tm.RunProgram([&] { ShowHexListing(x); }, 10 * pc::kSecond);
  // Writes: LF CR, the name, LF CR, the address, three bytes, the last LF CR; each fails at
  // its first byte. The last one's text follows after the area was read.
  EXPECT_EQ(writes, 8);
  size_t told = 0;
  for (size_t at = area.find("Ger\x84tefehler"); at != std::string::npos;
       at = area.find("Ger\x84tefehler", at + 1))
    ++told;
  EXPECT_EQ(told, 7u) << area;
  EXPECT_TRUE(printer.printed.empty());
  EXPECT_EQ(tm.Now(), 100 * pc::kMillisecond) << "nothing waited for a key";
}

// The handler's lines stand where the prompt was, which the restore wipes: the restored
// screen's status box says that the printout failed, and how often.
TEST_F(HexScreen, AFailedPrintoutIsReportedOnTheRestoredScreen) {
  for (const bool failing : {true, false}) {
    XferFixture f;
    Record(f.x, 3);
    f.printer.failing = failing;
    SetWindow(f.x, kWholeScreen);
    SaveScreen(f.x);
    const std::vector<std::string> before = f.tm.Rows();
    f.tm.TypeKeys({'j'}, 100 * pc::kMillisecond);
    f.tm.RunProgram([&] { ShowHexListing(f.x); }, 10 * pc::kSecond);
    if (!failing) {
      EXPECT_EQ(f.tm.Rows(), before) << "a good printout leaves the screen as it was";
      continue;
    }
    EXPECT_EQ(f.tm.Row(15).substr(24, 26), "Ger\x84tefehler beim Drucken:");
    EXPECT_EQ(f.tm.Row(16).substr(24, 15), "7 Schreibfehler") << "each write with a byte";
    EXPECT_EQ(f.tm.Attr(15, 24), 0x80 | 0x10 | 0x0C) << "blinking light red on blue";
    EXPECT_TRUE(f.tm->mouse().CursorVisible());
  }
}

// A transfer longer than the record: the listing and the printout end at 8000 and say how
// many bytes were sent beyond it.
TEST_F(HexScreen, BytesSentBeyondTheRecordAreCountedInTheLastRow) {
  Record(x, kSentBytesSize);
  x.sent.SentCount = kSentBytesSize + 1232;
  const int pauses = kSentBytesSize / 16 / 14;
  std::vector<uint16_t> keys(static_cast<size_t>(pauses), pc::keys::kSpace);
  keys.push_back('j');
  tm.TypeKeys(keys, 100 * pc::kMillisecond, 100 * pc::kMillisecond);
  std::vector<std::string> atPrompt;
  tm->scheduler().Schedule(
      static_cast<pc::Nanos>(pauses) * 100 * pc::kMillisecond + 50 * pc::kMillisecond,
      [&] { atPrompt = tm.Rows(); });
  tm.RunProgram([&] { ShowHexListing(x); }, 60 * pc::kSecond);
  const std::string last = "8000 ... 1232 Byte gesendet, nicht aufgezeichnet";
  EXPECT_EQ(printer.printed.substr(printer.printed.size() - last.size() - 2), last + "\n\r");
  bool shown = false;
  for (const std::string& row : atPrompt)
    shown |= row.rfind(last, 0) == 0;
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace xfer
