#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "lang_files.h"

namespace lang_test {
namespace {

// Help text starts at column 5; keyword text behind "\r " at column 2. Both stop short of
// column 80, where the console would wrap and count one row more than the page allows.
constexpr size_t kHelpLineMax = 74;
constexpr size_t kKeywordLineMax = 78;
constexpr size_t kHelpTopicsMax = 15;
// The keyword list prints eight per row, ten columns apart.
constexpr size_t kKeywordMax = 9;

struct HelpFileTest : testing::TestWithParam<const char*> {
  bool helpEnded = false;
  bool keywordsEnded = false;
  std::vector<Topic> help = ReadTopics(ReadDataFile(LanguageFile(GetParam(), ".hlp")), &helpEnded);
  std::vector<Topic> keywords =
      ReadTopics(ReadDataFile(LanguageFile(GetParam(), ".khl")), &keywordsEnded);
};

void ExpectPrintableLines(const std::vector<Topic>& topics, size_t max) {
  for (const Topic& topic : topics) {
    for (const std::string& line : topic.lines) {
      EXPECT_LE(line.size(), max) << topic.heading << ": " << line;
      EXPECT_TRUE(Conversions(line).empty()) << topic.heading << ": " << line;
    }
  }
}

TEST_P(HelpFileTest, HelpHasAtMostFifteenTopicsWithDistinctUpperCaseLetters) {
  ASSERT_FALSE(help.empty());
  EXPECT_LE(help.size(), kHelpTopicsMax);
  std::set<char> letters;
  for (const Topic& topic : help) {
    ASSERT_GE(topic.heading.size(), 3u) << topic.heading;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(topic.heading[1]))) << topic.heading;
    EXPECT_TRUE(letters.insert(topic.heading[1]).second) << topic.heading;
    EXPECT_LE(topic.heading.size() - 1, kHelpLineMax) << topic.heading;
    EXPECT_FALSE(topic.lines.empty()) << topic.heading;
  }
}

// Without the "#" the last topic runs into the end of the file and closes without a key.
TEST_P(HelpFileTest, LastTopicsEndWithAHashLine) {
  EXPECT_TRUE(helpEnded);
  EXPECT_TRUE(keywordsEnded);
}

TEST_P(HelpFileTest, HelpAndKeywordLinesFitTheirColumns) {
  ExpectPrintableLines(help, kHelpLineMax);
  ExpectPrintableLines(keywords, kKeywordLineMax);
}

TEST_P(HelpFileTest, KeywordsAreShortUpperCaseAndAlone) {
  ASSERT_FALSE(keywords.empty());
  for (const Topic& entry : keywords) {
    const std::string keyword = entry.heading.substr(1);
    EXPECT_FALSE(keyword.empty());
    EXPECT_LE(keyword.size(), kKeywordMax) << keyword;
    // The search upper-cases what is typed, in ASCII only, and matches it at the line end.
    for (char c : keyword) {
      EXPECT_TRUE(c > ' ' && c < 0x7F && !std::islower(static_cast<unsigned char>(c))) << keyword;
    }
    EXPECT_FALSE(entry.lines.empty()) << keyword;
  }
}

// The search takes the first heading that ends with the typed word, so "D" must not come
// after "LOAD", nor a keyword twice.
TEST_P(HelpFileTest, EveryKeywordFindsItsOwnEntry) {
  for (size_t i = 0; i < keywords.size(); ++i) {
    const std::string typed = keywords[i].heading.substr(1);
    size_t found = 0;
    while (!keywords[found].heading.ends_with(typed))
      ++found;
    EXPECT_EQ(found, i) << typed << " finds " << keywords[found].heading;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpFileTest, testing::ValuesIn(kLanguages));

}  // namespace
}  // namespace lang_test
