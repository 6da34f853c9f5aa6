// The script parser: what each step reads, and the line and column of every error.
#include "vekrun/parsing/script.h"

#include <gtest/gtest.h>

namespace {

using vekrun::ParseScript;
using vekrun::StepKind;

TEST(Script, ReadsEachStepsArguments) {
  const auto parsed = ParseScript(
      "# grading the echo program\n"
      "reset\n"
      "  load $FILE 0200\n"
      "type G 0200\n"
      "keys \"ab c\\r\\x1b\"\n"
      "expect \"HALLO +WELT\" within 2.5\n"
      "expect RESULT: [0-9]+\n"
      "save 0100 01FF out/$NAME.hex\n"
      "memory 0200 2A 0D0A \"OK\"\n"
      "end AX=002a ip=0\n"
      "timeout 12\n"
      "expect \"SUM \\d+\\.\\\"\" within 1\n",  // a pattern keeps its backslashes
      "grade.vr");
  ASSERT_FALSE(parsed.error) << parsed.error->Text();
  const auto& steps = parsed.script.steps;
  ASSERT_EQ(steps.size(), 11u);
  EXPECT_EQ(steps[0].kind, StepKind::kReset);
  EXPECT_EQ(steps[1].kind, StepKind::kLoad);
  EXPECT_EQ(steps[1].line, 3);
  // Columns count from 1 and include the indent: two blanks put "load" at 3 and $FILE at 8.
  EXPECT_EQ(steps[1].column, 3);
  EXPECT_EQ(steps[1].file, "$FILE");
  EXPECT_EQ(steps[1].fileColumn, 8);
  EXPECT_TRUE(steps[1].hasOffset);
  EXPECT_EQ(steps[1].address, 0x0200);
  EXPECT_EQ(steps[2].text, "G 0200");
  EXPECT_EQ(steps[3].text, "ab c\r\x1b");
  EXPECT_EQ(steps[4].text, "HALLO +WELT");
  EXPECT_EQ(steps[4].seconds, 2.5);
  EXPECT_EQ(steps[5].text, "RESULT: [0-9]+");
  // Without "within" the time stays unset, which is distinct from a time of zero.
  EXPECT_FALSE(steps[5].seconds);
  EXPECT_EQ(steps[6].address, 0x0100);
  EXPECT_EQ(steps[6].last, 0x01FF);
  // A group of hex digits may hold several bytes, stored in the order written: 0D0A gives 0D, then
  // 0A. Quoted text adds its characters to the same list.
  EXPECT_EQ(steps[7].bytes, (std::vector<uint8_t>{0x2A, 0x0D, 0x0A, 'O', 'K'}));
  ASSERT_EQ(steps[8].registers.size(), 2u);
  // Register names come out in upper case, however the script writes them.
  EXPECT_EQ(steps[8].registers[0], (std::pair<std::string, uint16_t>{"AX", 0x2A}));
  EXPECT_EQ(steps[8].registers[1], (std::pair<std::string, uint16_t>{"IP", 0}));
  EXPECT_EQ(steps[9].seconds, 12);
  // Only the backslash before the quote is dropped, since it just keeps the quote from ending the
  // pattern. Those in \d and \. belong to the regular expression and stay.
  EXPECT_EQ(steps[10].text, "SUM \\d+\\.\"");
}

// One faulty script line, the column its error must point at, counted from 1, and a part of the
// message.
struct BadLine {
  const char* text;
  int column;
  const char* message;
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

// Each bad line stands as line 3 behind a comment and a good step.
TEST_P(ScriptErrors, NameLineAndColumn) {
  const BadLine& bad = GetParam();
  const auto parsed = ParseScript(std::string("# x\nreset\n") + bad.text + "\nreset\n", "g.vr");
  ASSERT_TRUE(parsed.error) << bad.text;
  EXPECT_EQ(parsed.error->line, 3);
  EXPECT_EQ(parsed.error->column, bad.column) << parsed.error->Text();
  EXPECT_NE(parsed.error->Text().find(bad.message), std::string::npos) << parsed.error->Text();
  EXPECT_EQ(parsed.error->Text().rfind("g.vr:3:", 0), 0u) << parsed.error->Text();
}

// The column marks the place to correct. A bad argument is marked at its start, and an argument
// missing at the end of the line just past that end, so "go" gives 3. A bad escape is marked at
// its backslash, a bad pattern at the pattern's start, wherever in it the fault lies. In "memory
// FFFF 01 02" the first byte fills the last 16-bit address, so the second has no place.
const BadLine kBadLines[] = {
    {"lod $FILE", 1, "unknown step \"lod\""},
    {"  \"reset\"", 3, "unknown step"},
    {"go 12G4", 4, "bad address \"12G4\""},
    {"go 12345", 4, "bad address"},
    {"go", 3, "missing argument: go ADDR"},
    {"go 0100 0200", 9, "too many arguments"},
    {"load", 5, "missing argument"},
    {"load a.hex x", 12, "bad address \"x\""},
    {"save 0200 0100 x.hex", 11, "TO lies below FROM"},
    {"save 0100 0200", 15, "missing argument"},
    {"type \"abc", 6, "the quote is not closed"},
    {"type \"a\"b", 9, "a blank must follow"},
    {"keys a\\qb", 7, "unknown escape"},
    {"keys \"\\x4\"", 7, "unknown escape"},
    {"expect OK within 0", 18, "bad time \"0\""},
    {"expect OK within soon", 18, "bad time"},
    {"expect (unclosed", 8, "bad pattern"},
    {"expect \"X\\2222222222222\"", 8, "bad pattern: a back-reference"},
    {"expect \"y {11111111111999999\"", 8, "bad pattern: a repeat count"},
    {"expect \"y{1,99999}\"", 8, "bad pattern: a repeat count"},
    {"expect within 3", 8, "missing argument: expect PATTERN"},
    {"memory 0100 2", 13, "bad bytes \"2\""},
    {"memory 0100 2AXY", 15, "bad bytes"},
    {"memory FFFF 01 02", 13, "run past FFFF"},
    {"end AX=12345", 8, "bad value"},
    {"end QX=0001", 5, "bad register check"},
    {"wait 4000", 6, "bad time"},
};

INSTANTIATE_TEST_SUITE_P(Lines, ScriptErrors, ::testing::ValuesIn(kBadLines));

TEST(Script, StepsFromTheCommandLineAreNumberedByTheirPlace) {
  // The third argument is the line number the text starts at. In "-e:4:4" the first 4 is that
  // number and the second is the column of "xyz".
  const auto parsed = ParseScript("go xyz", "-e", 4);
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->Text(), "-e:4:4: bad address \"xyz\" (1 to 4 hex digits)");
}

// The board speaks code page 437: a script's UTF-8 texts are sent and matched as its bytes, a
// text already in code page 437 as it is, and a character the code page lacks is an error.
TEST(Script, TextsGoToTheBoardInCodePage437) {
  // The \x84 in the last step is a single raw byte and not valid UTF-8, while the other texts are
  // UTF-8. Which of the two a text is in is therefore not decided once for the whole script.
  const auto parsed =
      ParseScript("type Größe\nexpect \"ä+\"\nmemory 0100 \"Ü\"\nkeys \x84\n", "u.vr");
  ASSERT_FALSE(parsed.error) << parsed.error->Text();
  // The literal is split because a C++ hex escape takes every hex digit that follows, so the "e"
  // would become part of \xE1.
  EXPECT_EQ(parsed.script.steps[0].text,
            "Gr\x94\xE1"
            "e");
  // Converted, the letter is one byte, so "+" repeats the whole character. In UTF-8 it would
  // repeat only the second of two bytes.
  EXPECT_EQ(parsed.script.steps[1].text, "\x84+");
  EXPECT_EQ(parsed.script.steps[2].bytes, std::vector<uint8_t>{0x9A});
  EXPECT_EQ(parsed.script.steps[3].text, "\x84");
  const auto lacking = ParseScript("reset\ntype €\n", "u.vr");
  ASSERT_TRUE(lacking.error);
  // The column is that of the step, 1, not that of the character, 6.
  EXPECT_EQ(lacking.error->Text(), "u.vr:2:1: \"€\" has no code page 437 character");
}

TEST(Script, SubstitutesTheSubmission) {
  // $FILE becomes the path as given, $NAME the file name without folder and extension.
  EXPECT_EQ(vekrun::Substitute("load $FILE; out/$NAME.hex", "class/anna.hex"),
            "load class/anna.hex; out/anna.hex");
  EXPECT_TRUE(vekrun::NamesSubmission("out/$NAME.hex"));
  EXPECT_FALSE(vekrun::NamesSubmission("lib.hex"));
}

}  // namespace
