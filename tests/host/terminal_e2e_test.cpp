// The terminal demo in tmux: cells and colours, keys as BIOS words, sizes and resizing, and
// the terminal left clean by every way out.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "pc/bios/key_words.h"
#include "support/tmux_session.h"

namespace host {
namespace {

using testing::StyledCell;
using testing::TmuxSession;

// The shell in the pane outlives the demo: it prints the demo's exit status where a test can read
// it, then becomes a sleep, so that the pane stays open for the checks after the end. The UTF-8
// locale is needed for the line-drawing and other non-ASCII glyphs.
std::string DemoCommand(const std::string& term) {
  return "env LANG=C.UTF-8 TERM=" + term + " " + VEK_TERMINAL_DEMO +
         "; echo \"exit status $?\"; exec sleep 600";
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// A row past the end reads as empty, so a poll that catches a short capture just fails to match
// and tries again.
std::string Row(const std::vector<std::string>& lines, size_t row) {
  return row < lines.size() ? lines[row] : std::string();
}

class DemoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed: no end-to-end test";
  }
  void Start(int width = 80, int height = 25, const std::string& term = "tmux-256color") {
    tmux_.Start(DemoCommand(term), width, height);
    // Either text means the first drawing is done: "keys:" on the demo's screen, "enlarge" in the
    // request a small terminal gets. The second wait begins only when the first has run out, so
    // small sizes start more slowly.
    ASSERT_TRUE(WaitForText("keys:") || WaitForText("enlarge")) << Dump();
  }
  bool WaitForText(const std::string& text) { return tmux_.WaitForText(text); }
  std::string Dump() const { return tmux_.ScreenText(); }
  // The demo's key log: its four-digit hex words in order.
  std::vector<uint16_t> LoggedKeys() const {
    std::vector<uint16_t> words;
    const std::vector<std::string> lines = tmux_.Capture();
    static const std::regex kWord("[0-9A-F]{4}");
    // The "keys:" heading is on row 9 and the words start on row 10. Any four characters from 0-9
    // and A-F in these rows count as a word, so other text there would upset the log.
    for (size_t row = 10; row < 22 && row < lines.size(); ++row) {
      for (std::sregex_iterator it(lines[row].begin(), lines[row].end(), kWord), end; it != end;
           ++it) {
        words.push_back(static_cast<uint16_t>(std::stoul(it->str(), nullptr, 16)));
      }
    }
    return words;
  }
  // 'm' has the demo reset the mouse driver; the terminal then reports the mouse.
  void ResetMouseDriver() {
    tmux_.SendKeys("m");
    // Sending the key does not wait for the demo to act on it, hence the poll on tmux's flag for a
    // program that wants the mouse. The 'm' itself leaves no word in the key log.
    ASSERT_TRUE(TmuxSession::WaitFor([&] { return tmux_.Display("#{mouse_any_flag}") == "1"; }))
        << Dump();
  }
  // The demo is a child of the pane's shell. A signal must go to the demo alone, or no shell is
  // left to print the status.
  int DemoPid() const { return tmux_.PaneChildPid(); }

  TmuxSession tmux_;
};

// --- Cells and colours ---------------------------------------------------------------------

struct ExpectedCell {
  // Both count from 0, as they index the parsed capture directly.
  int row, col;
  const char* glyph;
  int fg;  // the terminal colour with sixteen colours; bright ones are bold with eight
  int bg;
  bool blink;
};

// Terminal colours: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
const ExpectedCell kFirstFrame[] = {
    {0, 0, "V", 15, 4, false}, {0, 16, "o", 15, 4, false}, {1, 0, "╔", 11, 1, false},
    {1, 1, "═", 11, 1, false}, {1, 7, "╗", 11, 1, false},  {2, 0, "B", 10, 0, true},
    {2, 4, "K", 10, 0, true},  {3, 1, "B", 4, 0, false},   {3, 3, "D", 6, 0, false},
    {3, 4, "E", 1, 0, false},  {3, 6, "G", 3, 0, false},   {3, 7, "H", 7, 0, false},
    {3, 9, "J", 12, 0, false}, {3, 12, "M", 9, 0, false},  {3, 15, "P", 15, 0, false},
    {4, 0, "☺", 7, 0, false},  {4, 1, "░", 7, 0, false},   {4, 4, "─", 7, 0, false},
    {4, 5, "ß", 7, 0, false},  {4, 6, "ü", 7, 0, false},   {4, 8, "√", 7, 0, false},
};
// The cells after the key 'x'. Some lie where the first frame had other attributes: 2,0 changes
// from a blinking B to a steady S, so a blink left behind would show.
const ExpectedCell kSecondFrame[] = {
    {0, 0, "V", 11, 2, false},
    {1, 0, "╔", 9, 6, false},
    {2, 0, "S", 10, 0, false},
    {5, 6, "2", 7, 0, false},
};

void ExpectCells(const std::vector<std::vector<StyledCell>>& cells,
                 const std::vector<ExpectedCell>& expected, bool sixteen) {
  for (const ExpectedCell& e : expected) {
    SCOPED_TRACE(::testing::Message() << "cell " << e.row << "," << e.col);
    // The two size checks must come before the indexing; being fatal, they end the comparison when
    // the capture is too small.
    ASSERT_LT(static_cast<size_t>(e.row), cells.size());
    ASSERT_LT(static_cast<size_t>(e.col), cells[e.row].size());
    const StyledCell& got = cells[e.row][e.col];
    EXPECT_EQ(got.glyph, e.glyph);
    // Colour 11 is expected as 11 without bold when there are sixteen colours, and as 3 with bold
    // when there are eight. Colour 4 is the same in both. The backgrounds in the tables are below
    // 8 and need no such conversion.
    EXPECT_EQ(got.fg, sixteen ? e.fg : e.fg & 7);
    EXPECT_EQ(got.bold, !sixteen && e.fg >= 8);
    EXPECT_EQ(got.bg, e.bg);
    EXPECT_EQ(got.blink, e.blink);
  }
}

class DemoColours : public DemoFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(DemoColours, DrawsBothFramesCellByCell) {
  const bool sixteen = std::string(GetParam()) == "tmux-256color";
  Start(80, 25, GetParam());
  ExpectCells(testing::ParseStyledLines(tmux_.Capture(true)),
              {std::begin(kFirstFrame), std::end(kFirstFrame)}, sixteen);
  tmux_.SendKeys("x");
  // Without this wait the capture could still hold the first frame.
  ASSERT_TRUE(WaitForText("frame 2")) << Dump();
  ExpectCells(testing::ParseStyledLines(tmux_.Capture(true)),
              {std::begin(kSecondFrame), std::end(kSecondFrame)}, sixteen);
}

// One terminal type for each palette: tmux-256color has colours and pairs enough for sixteen,
// while screen has eight, so bright colours come out as bold.
INSTANTIATE_TEST_SUITE_P(Terminals, DemoColours, ::testing::Values("tmux-256color", "screen"));

// --- Keys ------------------------------------------------------------------------------------

TEST_F(DemoFixture, KeysArriveAsBiosWords) {
  namespace k = pc::keys;
  struct Key {
    // Arguments for tmux's send-keys, not just a key name: "-l ü" types the character literally.
    // It is expected as 0x81, its place in code page 437.
    const char* sendKeys;
    uint16_t word;
  };
  const Key keys[] = {
      {"F1", k::F(1)},      {"F2", k::F(2)},        {"F3", k::F(3)},
      {"F4", k::F(4)},      {"F5", k::F(5)},        {"F6", k::F(6)},
      {"F7", k::F(7)},      {"F8", k::F(8)},        {"F9", k::F(9)},
      {"F10", k::F(10)},    {"S-F1", k::ShiftF(1)}, {"C-F1", k::CtrlF(1)},
      {"M-b", k::Alt('b')}, {"BTab", k::kShiftTab}, {"Up", k::kUp},
      {"Down", k::kDown},   {"Left", k::kLeft},     {"Right", k::kRight},
      {"Enter", k::kEnter}, {"Escape", k::kEsc},    {"BSpace", k::kBackspace},
      {"Tab", k::kTab},     {"C-a", k::Ctrl('a')},  {"-l ü", k::ForChar(0x81)},
  };
  Start();
  std::vector<uint16_t> expected;
  for (const Key& key : keys) {
    // One key at a time, so that a lone Esc is not read together with the next key.
    tmux_.SendKeys(key.sendKeys);
    // Added before the wait, so that the size includes this key: after F1 the log must hold one
    // word, after F2 two. A key that logs a word too many gets past the wait but fails the final
    // comparison.
    expected.push_back(key.word);
    ASSERT_TRUE(TmuxSession::WaitFor([&] { return LoggedKeys().size() >= expected.size(); }))
        << "no word for " << key.sendKeys << "\n"
        << Dump();
  }
  EXPECT_EQ(LoggedKeys(), expected);
}

// The terminal keeps its own selection until the program resets the mouse driver; from then on
// it reports the mouse.
TEST_F(DemoFixture, MouseReportingStartsWithTheDriversResetAndMovesTheDriver) {
  Start();
  EXPECT_EQ(tmux_.Display("#{mouse_any_flag} #{mouse_sgr_flag}"), "0 0");
  ResetMouseDriver();
  tmux_.SendKeys("-H 1b 5b 3c 30 3b 31 31 3b 36 4d");  // ESC [ < 0 ; 11 ; 6 M
  // The report counts cells from 1 and the demo from 0, so column 11, row 6 becomes 10,5. Button 0
  // ending in M is a press of the left button, shown as buttons 1.
  EXPECT_TRUE(WaitForText("mouse 10,5 buttons 1")) << Dump();
}

TEST_F(DemoFixture, ChildCommandRunsOnTheRealTerminalAndTheScreenComesBack) {
  Start();
  ResetMouseDriver();
  tmux_.SendKeys("r");
  ASSERT_TRUE(WaitForText("child on the real terminal")) << Dump();
  // The child has the normal screen, and mouse reports are off, or they would arrive as input to
  // its `read`.
  EXPECT_EQ(tmux_.Display("#{alternate_on} #{mouse_any_flag}"), "0 0");
  tmux_.SendKeys("Enter");  // the child's `read` ends on a cooked-mode line
  // The child's output stays while the program waits for its next key.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(WaitForText("child on the real terminal")) << Dump();
  EXPECT_EQ(tmux_.Display("#{alternate_on}"), "0");
  // The next key brings the demo's screen back. As 'm' is not logged, the log must be empty at the
  // end, which also shows that the Enter meant for the child never reached the demo.
  tmux_.SendKeys("m");
  ASSERT_TRUE(WaitForText("keys:")) << Dump();
  EXPECT_EQ(Row(tmux_.Capture(), 0), "VEK terminal demo");
  EXPECT_EQ(tmux_.Display("#{alternate_on} #{mouse_any_flag}"), "1 1");
  EXPECT_TRUE(LoggedKeys().empty()) << Dump();
}

// The process state letter of /proc/PID/stat ('T' stopped), or '?'.
char ProcessState(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself hold spaces or a ')', so the search is
  // for the last one. In "12 (demo) T 1" the state is two characters after it. If the process is
  // gone the text is empty and the answer is '?'.
  const size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

// SIGTSTP gives the terminal back as the end does and stops; SIGCONT takes it again and draws
// the whole screen, not only what changed, on the fresh alternate screen.
TEST_F(DemoFixture, StoppedTheTerminalIsTheShellsAndContinuedTheScreenComesBackWhole) {
  Start();
  ResetMouseDriver();
  tmux_.SendKeys("a");
  char logged[8];
  std::snprintf(logged, sizeof logged, "%04X", pc::keys::ForChar('a'));
  ASSERT_TRUE(WaitForText(logged)) << Dump();
  const int pid = DemoPid();
  // kill() with 0 or a negative number signals whole groups of processes, the test's own among
  // them, so a failed lookup must stop here.
  ASSERT_GT(pid, 0);
  kill(pid, SIGTSTP);
  // The terminal is given back before the process stops, so once the state is 'T' the flags can be
  // read without polling.
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return ProcessState(pid) == 'T'; })) << Dump();
  EXPECT_EQ(tmux_.Display("#{alternate_on} #{mouse_any_flag} #{keypad_flag} #{cursor_flag}"),
            "0 0 0 1");
  kill(pid, SIGCONT);
  ASSERT_TRUE(TmuxSession::WaitFor([&] {
    return tmux_.Display("#{alternate_on} #{mouse_any_flag}") == "1 1" &&
           Row(tmux_.Capture(), 0) == "VEK terminal demo";
  })) << Dump();
  EXPECT_TRUE(WaitForText(logged)) << Dump();
  // This row did not change across the stop, so a redraw of changed cells alone would leave it
  // empty on the fresh alternate screen.
  EXPECT_EQ(Row(tmux_.Capture(), 1), "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2557");
  tmux_.SendKeys("b");
  std::snprintf(logged, sizeof logged, "%04X", pc::keys::ForChar('b'));
  EXPECT_TRUE(WaitForText(logged)) << "keys still arrive\n" << Dump();
}

// --- Sizes -----------------------------------------------------------------------------------

struct SizeCase {
  const char* name;
  int width, height;
  int resizedWidth, resizedHeight;  // 0: not resized
  bool screenShown;                 // else the request to enlarge
  bool noticeRow;
};

// The limits from both sides: 24 rows still show the screen but 23 do not, and 79 columns are too
// few even with 30 rows.
const SizeCase kSizes[] = {
    {"exact", 80, 25, 0, 0, true, false},
    {"larger", 100, 30, 0, 0, true, true},
    {"smaller", 70, 20, 0, 0, false, false},
    {"smaller, then enlarged", 70, 20, 80, 25, true, false},
    {"exact, then larger", 80, 25, 100, 30, true, true},
    {"larger, then smaller", 100, 30, 79, 30, false, false},
    {"one row short", 80, 24, 0, 0, true, false},
    {"two rows short", 80, 23, 0, 0, false, false},
    {"exact, then one row short", 80, 25, 80, 24, true, false},
};

class DemoSizes : public DemoFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(DemoSizes, ScreenAtTopLeftOrARequestToEnlarge) {
  const SizeCase& c = GetParam();
  Start(c.width, c.height);
  int width = c.width, height = c.height;
  if (c.resizedWidth) {
    tmux_.Resize(c.resizedWidth, c.resizedHeight);
    width = c.resizedWidth;
    height = c.resizedHeight;
  }
  // The request names the current size, so after a resize it must show the new numbers, such as
  // 79x30, and not those the demo started with.
  const std::string request = "Please enlarge the terminal to 80x25 (it is " +
                              std::to_string(width) + "x" + std::to_string(height) + ")";
  if (c.screenShown) {
    ASSERT_TRUE(TmuxSession::WaitFor([&] {
      return Row(tmux_.Capture(), 0).rfind("VEK terminal demo", 0) == 0;
    })) << Dump();
    EXPECT_TRUE(Row(tmux_.Capture(), 9).rfind("keys:", 0) == 0) << Dump();
  } else {
    ASSERT_TRUE(TmuxSession::WaitFor([&] {
      return Row(tmux_.Capture(), 0).rfind(request, 0) == 0;
    })) << Dump();
    EXPECT_FALSE(Contains(tmux_.Capture(), "keys:")) << Dump();
  }
  if (c.noticeRow) {
    // Row 25, counted from 0, is the first line below the 25-row screen, and only a taller
    // terminal has it. Without it the notice goes to the pane title.
    EXPECT_TRUE(TmuxSession::WaitFor([&] { return Row(tmux_.Capture(), 25) == "demo notice"; }))
        << Dump();
  } else if (c.screenShown && height == 25) {
    EXPECT_EQ(tmux_.Display("#{pane_title}"), "demo notice");
  } else if (c.screenShown) {
    // One row short: the demo's blank bottom row is left out, and the title says so.
    EXPECT_TRUE(TmuxSession::WaitFor([&] {
      return tmux_.Display("#{pane_title}") ==
             "demo notice - row 25 of 25 hidden: enlarge the terminal to 80x25 to see all";
    })) << tmux_.Display("#{pane_title}");
    EXPECT_EQ(tmux_.Capture().size(), 24u);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DemoSizes, ::testing::ValuesIn(kSizes), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    // GoogleTest accepts only letters, digits and underscores in these names: "one row short"
    // becomes one_row_short. The results must also differ from each other. The cast is there
    // because isalnum() is undefined for negative values.
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

// --- Exits -----------------------------------------------------------------------------------

struct ExitCase {
  const char* name;
  int signal;  // 0: the program's own end on 'q'
  const char* status;
};

// A shell reports a program killed by signal n as 128 + n: SIGTERM is 15 and gives 143, SIGSEGV is
// 11 and gives 139. A demo that caught the signal and ended with status 0 would fail here.
const ExitCase kExits[] = {
    {"normal", 0, "exit status 0"},        {"sigterm", SIGTERM, "exit status 143"},
    {"sighup", SIGHUP, "exit status 129"}, {"sigint", SIGINT, "exit status 130"},
    {"crash", SIGSEGV, "exit status 139"},
};

class DemoExits : public DemoFixture, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(DemoExits, TerminalIsRestoredAndTheLastScreenStays) {
  const ExitCase& c = GetParam();
  Start();
  ResetMouseDriver();
  char logged[8];
  std::snprintf(logged, sizeof logged, "%04X", pc::keys::ForChar('a'));
  tmux_.SendKeys("a");
  ASSERT_TRUE(WaitForText(logged)) << Dump();
  // Makes sure there is something to restore; otherwise the zeros expected after the exit would
  // prove nothing.
  ASSERT_EQ(tmux_.Display("#{alternate_on} #{mouse_any_flag}"), "1 1");
  if (c.signal == 0) {
    tmux_.SendKeys("q");
  } else {
    const int pid = DemoPid();
    ASSERT_GT(pid, 0);
    kill(pid, c.signal);
  }
  // The shell prints this only after the demo has ended, so the checks that follow see the
  // terminal as the demo left it.
  ASSERT_TRUE(WaitForText("exit status")) << Dump();
  EXPECT_TRUE(Contains(tmux_.Capture(), c.status)) << Dump();
  EXPECT_EQ(tmux_.Display("#{alternate_on} #{mouse_any_flag} #{keypad_flag} #{cursor_flag}"),
            "0 0 0 1");
  // The virtual screen's text, down to the cursor row, is now on the normal screen (the
  // shell's line after it may have scrolled its first row into the history).
  const std::vector<std::string> lines = tmux_.CaptureAll();
  // The title's place depends on how far the shell's output scrolled, so the rows below are
  // counted from wherever it is found in the history and screen together.
  size_t top = 0;
  while (top < lines.size() && lines[top] != "VEK terminal demo")
    ++top;
  ASSERT_LT(top, lines.size()) << Dump();
  EXPECT_EQ(Row(lines, top + 1), "╔══════╗");
  EXPECT_EQ(Row(lines, top + 2), "BLINK");
  // Row 10 is the first of the key log. It must hold the word for 'a' and nothing else.
  EXPECT_EQ(Row(lines, top + 10), logged);
  if (c.signal == 0) {
    // Only the demo's own end on 'q' writes this line; after a signal it must be absent.
    EXPECT_EQ(Row(lines, top + 23), "demo finished");
  } else {
    EXPECT_FALSE(Contains(lines, "demo finished"));
  }
}

INSTANTIATE_TEST_SUITE_P(Exits, DemoExits, ::testing::ValuesIn(kExits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
