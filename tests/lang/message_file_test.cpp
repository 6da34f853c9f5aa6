#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "lang_files.h"

namespace lang_test {
namespace {

// Every status a printer target can report with a time-out (bit 0) or an I/O error (bit 3),
// the two bits that stop the printer echo; the BIOS masks bits 1 and 2 off.
std::set<int> PrinterErrorStatuses() {
  std::set<int> statuses;
  for (int s = 0; s < 256; ++s)
    if ((s & 0x06) == 0 && (s & 0x09) != 0) statuses.insert(s);
  return statuses;
}

// The numbers the monitor looks up, printer statuses aside.
constexpr int kUsedNumbers[] = {
    2,     3,     5,     15,    29,    103,   160,   301,   2001,  2004,  1007,  1008,
    1009,  10008, 10100, 10101, 10102, 10103, 10104, 10105, 10106, 10107, 10109, 10110,
    10111, 10112, 10113, 10114, 10200, 10201, 10202, 10203, 10204, 10205, 10210, 10211,
    10212, 10213, 10214, 10215, 10216, 10220, 10221, 10222, 10223, 10300, 10301, 10302,
    10303, 10304, 10305, 10310, 10400, 10401, 20001, 30000};

// Shown centred in the 71-column message box: longer texts start left of its edge.
constexpr int kBoxNumbers[] = {2, 3, 5, 15, 29, 103, 160, 301, 2001, 2004, 1007, 1008, 1009};
constexpr size_t kBoxTextMax = 68;
// MessageText holds 79 characters with the line end; a longer text loses a character.
constexpr size_t kTextMax = 78;

// Texts followed on their row by a field or a counter, and what room that leaves them.
struct RowLimit {
  int number;
  size_t max;
  const char* followedBy;
};
constexpr RowLimit kRowLimits[] = {
    {10101, 60, "the keyword entry's page prompt at column 20"},
    {10103, 56, "a 13-character setup file name inside the 70-column bar"},
    {10104, 66, "\": \" and a 10-character keyword field"},
    {10110, 64, "the record count \": n\""},
    {10111, 65, "a 12-character file name field"},
    {10112, 65, "a 12-character file name field"},
    {10113, 45, "the record count and the start address at column 20 behind it"},
    {10202, 46, "\"ESC \" at column 50"},
    {10203, 26, "the row's end, after \"ESC \" at column 50"},
    {10301, 18, "a 60-character path field"},
    {30000, 78, "the one-row status window, which scrolls at column 80"},
};

class MessageFileTest : public testing::TestWithParam<const char*> {
 protected:
  std::map<int, std::string> messages = ReadMessages(GetParam());
  const std::string& Text(int number) { return messages.at(number); }
};

TEST(MessageFiles, BothLanguagesDefineTheSameNumbers) {
  std::set<int> numbers[2];
  for (int i = 0; i < 2; ++i)
    for (const auto& [number, text] : ReadMessages(kLanguages[i]))
      numbers[i].insert(number);
  EXPECT_EQ(numbers[0], numbers[1]);
}

TEST_P(MessageFileTest, DefinesEveryNumberTheMonitorShows) {
  std::set<int> used(std::begin(kUsedNumbers), std::end(kUsedNumbers));
  used.merge(PrinterErrorStatuses());
  for (int number : used)
    EXPECT_TRUE(messages.count(number)) << number;
}

TEST_P(MessageFileTest, TextsFitTheirLineAndBoxTextsTheBox) {
  std::set<int> boxed(std::begin(kBoxNumbers), std::end(kBoxNumbers));
  boxed.merge(PrinterErrorStatuses());
  for (const auto& [number, text] : messages) {
    EXPECT_LE(text.size(), boxed.count(number) ? kBoxTextMax : kTextMax) << number << " " << text;
  }
}

TEST_P(MessageFileTest, TextsLeaveRoomForWhatFollowsThemOnTheRow) {
  for (const RowLimit& limit : kRowLimits)
    EXPECT_LE(Text(limit.number).size(), limit.max)
        << limit.number << " before " << limit.followedBy;
}

TEST_P(MessageFileTest, OnlyTheGreetingHasConversions) {
  for (const auto& [number, text] : messages) {
    if (number == 20001) continue;
    EXPECT_TRUE(Conversions(text).empty()) << number << " " << text;
  }
  EXPECT_EQ(Conversions(Text(20001)), (std::vector<std::string>{"%d", "%d", "%s"}));
}

TEST_P(MessageFileTest, GreetingFitsOneRowWithTheWidestValues) {
  char line[200];
  const int length =
      std::snprintf(line, sizeof line, Text(20001).c_str(), 4, 9600, "Version 3.4 (13.01.2001)");
  EXPECT_LE(length, 79) << line;
}

TEST_P(MessageFileTest, StatusLineCarriesThePrinterEchoMark) {
  EXPECT_NE(Text(30000).find("(---)"), std::string::npos);
}

// The board takes S, L or E after its device question, and the PC waits for one of them.
TEST_P(MessageFileTest, TransferMenuHighlightsTheBoardsThreeLetters) {
  std::string hotKeys;
  const std::string& text = Text(10114);
  for (size_t i = text.find('~'); i != std::string::npos; i = text.find('~', i + 1))
    hotKeys += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  EXPECT_EQ(hotKeys, "SLE");
}

// The editor prints label, ":" and the value; equal label widths put the values in a column.
TEST_P(MessageFileTest, SettingLabelsLineUpTheirValues) {
  const int labels[] = {10210, 10211, 10212, 10213, 10214, 10215,
                        10216, 10220, 10221, 10222, 10223};
  for (int number : labels)
    EXPECT_EQ(Text(number).size(), Text(10210).size()) << number;
}

INSTANTIATE_TEST_SUITE_P(Languages, MessageFileTest, testing::ValuesIn(kLanguages));

}  // namespace
}  // namespace lang_test
