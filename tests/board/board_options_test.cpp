/*
 * Checks how command-line arguments become BoardOptions. One table pairs valid arguments with the
 * field they must set, another lists arguments that must be refused with a message, and the last
 * test repeats the main calls with another prefix. ParseBoardOption reports success as an empty
 * string and failure as the error text.
 */
#include "board/board_options.h"

#include <gtest/gtest.h>

#include <functional>

namespace board {
namespace {

// The predicate looks at one field of the parsed options, so a new option needs just one more row
// in the table.
struct OptionCase {
  const char* arg;
  std::function<bool(const BoardOptions&)> applied;
};

TEST(BoardOptions, EachOptionSetsItsField) {
  const OptionCase cases[] = {
      {"--board-silent", [](const BoardOptions& o) { return o.silent; }},
      {"--board-answer-from-esc=11", [](const BoardOptions& o) { return o.answerFromEsc == 11; }},
      {"--board-stop-echo-after=0", [](const BoardOptions& o) { return o.stopEchoAfter == 0; }},
      {"--board-drop-every=7", [](const BoardOptions& o) { return o.dropEvery == 7; }},
      {"--board-flip-record=2", [](const BoardOptions& o) { return o.flipRecord == 2; }},
      {"--board-hold-rts", [](const BoardOptions& o) { return o.holdRts; }},
      {"--board-baud=2400", [](const BoardOptions& o) { return o.baud == 2400; }},
      {"--board-garbage=100", [](const BoardOptions& o) { return o.garbage == 100; }},
      {"--board-no-ack", [](const BoardOptions& o) { return o.noAck; }},
      {"--board-not-ready", [](const BoardOptions& o) { return o.notReady; }},
      {"--board-deaf", [](const BoardOptions& o) { return o.deaf; }},
      {"--board-memory=prog.hex", [](const BoardOptions& o) { return o.memoryFile == "prog.hex"; }},
      {"--board-run=01a0", [](const BoardOptions& o) { return o.runAddress == 0x01A0; }},
      {"--board-run=FFFF", [](const BoardOptions& o) { return o.runAddress == 0xFFFF; }},
      {"--board-fast", [](const BoardOptions& o) { return o.fast; }},
  };
  for (const OptionCase& c : cases) {
    // Options start fresh for each case, so a field set by an earlier argument cannot make a later
    // check pass.
    BoardOptions options;
    EXPECT_TRUE(IsBoardOption(c.arg)) << c.arg;
    EXPECT_EQ(ParseBoardOption(c.arg, options), "") << c.arg;
    EXPECT_TRUE(c.applied(options)) << c.arg;
  }
}

// Covers a value where none is taken, a missing or empty value, values out of range and trailing
// characters. For example, 10000 is one more than the highest address, FFFF, and 2x starts with a
// valid number.
TEST(BoardOptions, BadOptionsGiveAnErrorNamingThem) {
  const char* bad[] = {"--board-silent=1",  "--board-drop-every", "--board-drop-every=0",
                       "--board-baud=fast", "--board-baud=20",    "--board-garbage=-1",
                       "--board-memory=",   "--board-louder",     "--board-flip-record=2x",
                       "--board-run",       "--board-run=10000",  "--board-run=01G0",
                       "--board-run=-1"};
  for (const char* arg : bad) {
    BoardOptions options;
    const std::string error = ParseBoardOption(arg, options);
    // The part before '=' must appear in the message: for --board-run=10000 that is --board-run.
    // Without a '=', find gives npos and substr keeps the whole argument.
    EXPECT_NE(error.find(std::string(arg).substr(0, std::string(arg).find('='))), std::string::npos)
        << arg << ": " << error;
  }
  // An unknown name is no board option even with the right prefix, although ParseBoardOption still
  // returns an error for it.
  EXPECT_FALSE(IsBoardOption("--board-louder"));
  EXPECT_FALSE(IsBoardOption("--com1=board"));
}

// With "--" as the prefix, the same options are recognised without "board-", and the help text
// must show them that way too.
TEST(BoardOptions, VekboardUsesThePlainPrefix) {
  BoardOptions options;
  EXPECT_EQ(ParseBoardOption("--no-ack", options, "--"), "");
  EXPECT_TRUE(options.noAck);
  EXPECT_TRUE(BoardOptionTakesValue("--baud", "--"));
  EXPECT_FALSE(BoardOptionTakesValue("--deaf", "--"));
  const std::string help = BoardOptionsHelp("--");
  for (const char* name : {"--silent", "--answer-from-esc=N", "--memory=FILE", "--deaf"})
    EXPECT_NE(help.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace board
