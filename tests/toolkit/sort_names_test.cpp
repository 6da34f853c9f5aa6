/*
 * Checks the name comparison and the sort built on it. SortNames rearranges a table of pointers
 * that ends in a null pointer, while the strings stay where they are. Fixed examples settle the
 * order of unusual characters, and random tables compare the result with a stable sort, so equal
 * names must keep their input order.
 */
#include "toolkit/sort_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace toolkit {
namespace {

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::vector<char*> table;
  // The loop must take references: the table points into these strings, which have to outlive the
  // sort.
  for (std::string& name : names)
    table.push_back(name.data());
  table.push_back(nullptr);
  SortNames(table.data());
  EXPECT_EQ(table.back(), nullptr);
  std::vector<std::string> out;
  for (char** p = table.data(); *p; ++p)
    out.emplace_back(*p);
  return out;
}

TEST(CompareNames, CaseInsensitiveUnsignedPrefixFirst) {
  EXPECT_EQ(CompareNames("abc", "ABC"), 0);
  EXPECT_LT(CompareNames("AB", "ABC"), 0);
  EXPECT_LT(CompareNames("Z.COM", "\xFE.."), 0) << "bytes compare unsigned";
  EXPECT_LT(CompareNames("A_B", "A~B"), 0);
  // The direction of folding matters: '[' lies above 'Z' but below 'z', so folding to lower case
  // would reverse this result.
  EXPECT_GT(CompareNames("[X", "Z"), 0) << "only a-z fold: '[' stays above 'Z'";
  EXPECT_LT(CompareNames("a", "Z"), 0) << "a folded sorts before Z";
}

TEST(SortNames, ExampleOfTheFilePicker) {
  EXPECT_EQ(Sorted({"B.TXT", "\xFESRC", "A.COM", "\xFE.."}),
            (std::vector<std::string>{"A.COM", "B.TXT", "\xFE..", "\xFESRC"}));
  EXPECT_EQ(Sorted({}), std::vector<std::string>{});
  EXPECT_EQ(Sorted({"ONE"}), std::vector<std::string>{"ONE"});
}

// Random tables over a small alphabet, so that equal names (in either case) and prefixes
// are common; the tag after the NUL tells the equal names apart.
TEST(SortNames, OrderEqualsAStableSortWithTheSameComparator) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(1234);
  const std::string alphabet = "aAbB._~\x81\xFE";
  for (int round = 0; round < 300; ++round) {
    const size_t count = random() % 40;
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) {
      std::string name;
      for (size_t length = random() % 4; length > 0; --length)
        name += alphabet[random() % alphabet.size()];
      names.push_back(name + '\0' + std::to_string(i));
    }
    std::vector<std::string> expected = names;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) {
                       // c_str() ends at the NUL for the comparison, so the tag behind it has no
                       // influence on the order.
                       return CompareNames(a.c_str(), b.c_str()) < 0;
                     });
    std::vector<char*> table;
    for (std::string& name : names)
      table.push_back(name.data());
    table.push_back(nullptr);
    SortNames(table.data());
    for (size_t i = 0; i < count; ++i) {
      // The explicit length reads past the NUL and includes the tag, so two equal names in swapped
      // order are caught.
      ASSERT_EQ(std::string(table[i], expected[i].size()), expected[i]) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace toolkit
