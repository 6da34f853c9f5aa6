/*
 * Checks the name rules between host and DOS: which names are valid as 8.3, which aliases a list
 * of host names gets, and which names a wildcard pattern matches. The functions take plain strings
 * and lists, so the tests need no directory.
 */
#include "pc/dos/dos_names.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(DosNames, EightDotThreeTest) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"TEST.HEX", true},     {"a.com", true},   {"ABCDEFGH.TXT", true}, {"X", true},
      {"ABCDEFGHI", false},   {"A.TEXT", false}, {"A.B.C", false},       {".hidden", false},
      {"my file.txt", false}, {"A.", false},     {"$DATA~1!.{}", true},  {"über.txt", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsDosName(c.name), c.valid) << c.name;
}

// Results stand in the order of the input, but the numbers do not: longfilename2.txt is listed
// first and still gets ~2. A.COM is valid and keeps its name, so a.com, the same name to DOS,
// becomes A~1.COM.
TEST(DosNames, AliasesAreUniqueUpperCaseAndIndependentOfListingOrder) {
  const struct {
    std::vector<std::string> host;
    std::vector<std::string> dos;
  } cases[] = {
      {{"b.txt", "a.com", "SRC"}, {"B.TXT", "A.COM", "SRC"}},
      {{"longfilename2.txt", "longfilename1.txt"}, {"LONGFI~2.TXT", "LONGFI~1.TXT"}},
      {{"A.COM", "a.com"}, {"A.COM", "A~1.COM"}},
      {{"my file.hexdump", "README.markdown"}, {"MYFILE~1.HEX", "README~1.MAR"}},
      {{".config", "Makefile"}, {"CONFIG~1", "MAKEFILE"}},
      // an alias never takes a name that a valid host name holds
      {{"data~1.txt", "data file.txt"}, {"DATA~1.TXT", "DATAFI~1.TXT"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DosNamesFor(c.host), c.dos) << c.host[0];
}

TEST(DosNames, TenAliasesOfOneStemStayWithinEightCharacters) {
  std::vector<std::string> host;
  for (int i = 0; i < 12; ++i)
    host.push_back("program version " + std::to_string(100 + i) + ".c");
  // The stem gives up a letter when the number gains a digit: PROGRA~1 and PROGR~10 are both eight
  // characters long.
  const std::vector<std::string> dos = DosNamesFor(host);
  EXPECT_EQ(dos[0], "PROGRA~1.C");
  EXPECT_EQ(dos[9], "PROGR~10.C");
  for (const std::string& name : dos)
    EXPECT_TRUE(IsDosName(name)) << name;
}

// Name and extension match apart: *.* takes MAKEFILE, whose extension is empty, while * asks for
// an empty extension and refuses TEST.HEX. A ? at the end of a field may stand for nothing, so
// A?.COM takes A.COM.
TEST(DosNames, PatternsMatchFieldByFieldAsDosDoes) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "TEST.HEX", true},   {"*.*", "MAKEFILE", true},      {"*.*", "..", true},
      {"*.HEX", "TEST.HEX", true}, {"*.HEX", "TEST.HE", false},    {"*.hex", "TEST.HEX", true},
      {"A?.COM", "AB.COM", true},  {"A?.COM", "A.COM", true},      {"A?.COM", "ABC.COM", false},
      {"A?.COM", "B.COM", false},  {"*", "MAKEFILE", true},        {"*", "TEST.HEX", false},
      {"T*.H*", "TEST.HEX", true}, {"TEST.HEX", "TEST.HEX", true}, {"TEST", "TEST.HEX", false},
      {"*.HEX", ".", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DosPatternMatches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace pc
