// The built xfer and xfer-en on a real terminal against vekboard on RFC 2217 (which carries
// the modem lines the transfer needs): tmux runs the program, mouse clicks arrive as SGR
// reports written to the pane, hot keys as typed keys; vekboard's --dump shows what the board
// holds afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "board/board_memory.h"
#include "board/hex_file.h"
#include "support/program_paths.h"
#include "support/tmux_session.h"
#include "support/vekboard_process.h"

namespace {

using host::testing::ShellQuote;
using host::testing::TmuxSession;

struct Program {
  const char* name;
  const char* acknowledged;  // as the terminal shows it (UTF-8)
  const char* newFile;
  const char* printPrompt;
  const char* fileManager;
};

const Program kPrograms[] = {
    {"xfer", "Empfang quittiert", "Neue Datei", "Wollen Sie die Daten ausdrucken",
     "D E R  D A T E I M A N A G E R"},
    {"xfer-en", "receive OK", "New File", "Lineprinter ON", "T H E  F I L E M A N A G E R"},
};

std::string Payload() {
  std::string bytes;
  for (int i = 0; i < 300; ++i)
    bytes += static_cast<char>((i * 13 + 5) & 0xFF);
  return bytes;
}

class XferE2eTest : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    if (!std::filesystem::exists(vek::testing::BinDir() + "/" + GetParam().name))
      GTEST_SKIP() << GetParam().name << " is not built";
    if (!vek::testing::VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
    char pattern[] = "/tmp/xfer-e2e-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ + "/PROG.BIN", std::ios::binary) << Payload();
    board_ = std::make_unique<vek::testing::VekboardProcess>(
        std::vector<std::string>{"--rfc2217", "0", "--dump", dir_ + "/memory.hex"},
        dir_ + "/board.log");
    ASSERT_FALSE(board_->address().empty());
    tmux_.Start("cd " + ShellQuote(dir_) + " && " +
                    ShellQuote(vek::testing::BinDir() + "/" + GetParam().name) +
                    " --com1=" + board_->address() + "; echo EXIT=$?; sleep 60",
                80, 26);
  }
  void TearDown() override {
    tmux_.Tmux("kill-server");
    board_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string Screen() const { return tmux_.ScreenText(); }
  bool WaitForText(const std::string& text) const { return tmux_.WaitForText(text, 20); }
  void Pause(int ms) const { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // A left click on the 0-based cell, press and release in one write, as a terminal sends it.
  void Click(int col, int row) const {
    const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    tmux_.SendKeys("-l " + ShellQuote("\x1b[<0;" + at + "M\x1b[<0;" + at + "m"));
    Pause(300);
  }
  // A press and its release as two reports, as a hand clicks.
  void PressAndRelease(int col, int row) const {
    const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    tmux_.SendKeys("-l " + ShellQuote("\x1b[<0;" + at + "M"));
    Pause(60);
    tmux_.SendKeys("-l " + ShellQuote("\x1b[<0;" + at + "m"));
  }
  void Type(const std::string& text) const {
    tmux_.SendKeys("-l " + ShellQuote(text));
    Pause(300);
  }
  void Enter() const {
    tmux_.SendKeys("Enter");
    Pause(300);
  }
  // After QUIT: the board's memory from its dump holds the file at 0100.
  void ExpectQuitAndBoardHoldsTheFile() {
    Type("q");
    EXPECT_TRUE(WaitForText("EXIT=1")) << Screen();
    EXPECT_EQ(tmux_.Display("#{alternate_on}"), "0") << "the terminal is restored";
    EXPECT_EQ(tmux_.Display("#{mouse_any_flag}"), "0");
    ASSERT_EQ(board_->Stop(), 0);
    // The RFC 2217 server was told the line format exactly: 9600 baud, 8N2.
    std::ifstream in(dir_ + "/board.log");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("PC line: 9600 8N2"), std::string::npos) << log;
    EXPECT_NE(log.find("EMPFANGEN 300 BYTES ab 0100"), std::string::npos) << log;
    board::BoardMemory memory{};
    ASSERT_EQ(board::LoadHexFile(dir_ + "/memory.hex", memory), "");
    const std::string payload = Payload();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.data() + 0x0100), payload.size()),
              payload);
  }
  // COM1, 9600 baud and the transfer button by their hot keys, then `name` as a new file.
  void SendByHotKeys(const std::string& name) {
    ASSERT_TRUE(WaitForText("COM2")) << Screen();
    Pause(800);
    Type("1");
    ASSERT_TRUE(WaitForText("  EDIT")) << Screen();
    Type("l");
    Type("\xc3\xbc");  // ü
    ASSERT_TRUE(WaitForText(GetParam().newFile)) << Screen();
    Type("n");
    Type(name);
    Enter();
  }
  void ShowListing() {
    Type("h");
    EXPECT_TRUE(WaitForText("PROG.BIN")) << Screen();
    EXPECT_TRUE(WaitForText("0000 05 12 1f 2c")) << Screen();
    // 300 bytes: one pause after 14 rows, then the prompt.
    Type(" ");
    EXPECT_TRUE(WaitForText(GetParam().printPrompt)) << Screen();
    EXPECT_TRUE(WaitForText("0120 ")) << Screen();
    Type("n");
    EXPECT_TRUE(WaitForText("  EDIT")) << Screen();
  }

  std::string dir_;
  TmuxSession tmux_;
  std::unique_ptr<vek::testing::VekboardProcess> board_;
};

TEST_P(XferE2eTest, ByMouseClicks) {
  ASSERT_TRUE(WaitForText("COM2")) << Screen();
  Pause(800);
  Click(55, 2);  // COM1
  ASSERT_TRUE(WaitForText("  EDIT")) << Screen();
  Click(20, 10);  // L=9600 Baud
  Click(37, 23);  // the transfer button
  ASSERT_TRUE(WaitForText(GetParam().newFile)) << Screen();
  Click(65, 8);  // new file
  Type("PROG.BIN");
  Enter();
  EXPECT_TRUE(WaitForText(GetParam().acknowledged)) << Screen();
  EXPECT_TRUE(WaitForText(" 300 Byte")) << Screen();
  ShowListing();
  ExpectQuitAndBoardHoldsTheFile();
}

TEST_P(XferE2eTest, ByHotKeys) {
  ASSERT_NO_FATAL_FAILURE(SendByHotKeys("PROG.BIN"));
  EXPECT_TRUE(WaitForText(GetParam().acknowledged)) << Screen();
  ShowListing();
  ExpectQuitAndBoardHoldsTheFile();
}

// A student's round: xfer sends an example program to the board, then vekmon connects to the
// same board and G 0100 runs it; its output is on vekmon's screen.
TEST_P(XferE2eTest, AnExampleSentByXferRunsWithGInVekmon) {
  const std::string example = vek::testing::BinDir() + "/../share/vek/examples/hallo.bin";
  ASSERT_TRUE(std::filesystem::exists(example)) << "the examples are not built";
  std::filesystem::copy_file(example, dir_ + "/HALLO.BIN");
  ASSERT_NO_FATAL_FAILURE(SendByHotKeys("HALLO.BIN"));
  ASSERT_TRUE(WaitForText(GetParam().acknowledged)) << Screen();
  Type("q");
  ASSERT_TRUE(WaitForText("EXIT=1")) << Screen();

  TmuxSession vekmon;
  vekmon.Start("cd " + ShellQuote(dir_) + " && LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 " +
                   ShellQuote(vek::testing::BinDir() + "/vekmon") + " --com1=" + board_->address() +
                   "; echo EXIT=$?; sleep 60",
               80, 26);
  ASSERT_TRUE(vekmon.WaitForText("F10", 20)) << vekmon.ScreenText();
  vekmon.SendKeys("Enter");
  ASSERT_TRUE(vekmon.WaitForText("KMD >", 20)) << vekmon.ScreenText();
  Pause(1200);
  for (const char* key : {"G", "Space", "0", "1", "0", "0", "Enter"}) {
    vekmon.SendKeys(key);
    Pause(90);
  }
  EXPECT_TRUE(vekmon.WaitForText("HALLO VON DER VEK-CPU 8088!", 20)) << vekmon.ScreenText();
  EXPECT_TRUE(vekmon.WaitForText("DEIN ERSTES PROGRAMM LAEUFT.", 20)) << vekmon.ScreenText();
  EXPECT_TRUE(vekmon.WaitForText("PROGRAMM ENDE", 20)) << vekmon.ScreenText();
  vekmon.SendKeys("F10");
  EXPECT_TRUE(vekmon.WaitForText("EXIT=0", 20)) << vekmon.ScreenText();
  vekmon.Tmux("kill-server");
}

// The English A86 button runs `idi2`; --help says so, so a user knows to put a script of that
// name on PATH.
TEST(XferHelp, TheEnglishHelpNamesTheAssemblerCommand) {
  const std::string program = vek::testing::BinDir() + "/xfer-en";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "xfer-en is not built";
  FILE* out = popen((ShellQuote(program) + " --help").c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string help;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, out))
    help.append(buffer, n);
  EXPECT_EQ(pclose(out), 0);
  EXPECT_NE(help.find("runs the\ncommand idi2"), std::string::npos) << help;
  EXPECT_NE(help.find("PATH"), std::string::npos);
}

// DIR: into a subdirectory and back with the keys, a letter to jump to the file, a double
// click to choose it; the current-file button then sends it without asking for a name.
TEST_P(XferE2eTest, ChoosingTheFileInDir) {
  std::filesystem::create_directory(dir_ + "/SUB");
  std::ofstream(dir_ + "/SUB/INNER.BIN") << "inner";
  std::ofstream(dir_ + "/A.TXT") << "a";
  ASSERT_TRUE(WaitForText("COM2")) << Screen();
  Pause(800);
  Type("1");
  ASSERT_TRUE(WaitForText("  EDIT")) << Screen();
  Type("l");
  Type("d");
  ASSERT_TRUE(WaitForText(GetParam().fileManager)) << Screen();
  ASSERT_TRUE(WaitForText("DIR: C:\\*.*")) << Screen();
  EXPECT_TRUE(WaitForText("PROG.BIN")) << Screen();
  // The real directory alone: none of vekmon's shipped language folders or setup files.
  EXPECT_EQ(Screen().find("<DEUTSCH"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("VEK.CFG"), std::string::npos) << Screen();
  // SUB, the only directory, sorts after the files: the last entry.
  tmux_.SendKeys("Tab");
  tmux_.SendKeys("End");
  Enter();
  ASSERT_TRUE(WaitForText("DIR: C:\\SUB\\*.*")) << Screen();
  EXPECT_TRUE(WaitForText("INNER.BIN")) << Screen();
  Type("<");
  Enter();
  ASSERT_TRUE(WaitForText("DIR: C:\\*.*")) << Screen();
  EXPECT_TRUE(WaitForText("PROG.BIN")) << Screen();
  Type("p");
  // The list's third entry: A.TXT, BOARD.LOG, PROG.BIN down the first column from row 8.
  const std::vector<std::string> rows = tmux_.Capture();
  ASSERT_GT(rows.size(), 10u);
  ASSERT_NE(rows[10].find("PROG.BIN"), std::string::npos) << Screen();
  const int col = static_cast<int>(rows[10].find("PROG.BIN"));
  // The jump made it the current entry: drawn in the highlight, A.TXT no longer.
  const auto cells = host::testing::ParseStyledLines(tmux_.Capture(true));
  ASSERT_GT(cells.size(), 10u);
  EXPECT_EQ(cells[10][static_cast<size_t>(col)].bg, cells[6][7].bg) << "as the path field";
  EXPECT_NE(cells[8][static_cast<size_t>(col)].bg, cells[6][7].bg);
  PressAndRelease(col + 2, 10);
  Pause(100);
  PressAndRelease(col + 2, 10);
  ASSERT_TRUE(WaitForText("  EDIT")) << Screen();
  EXPECT_EQ(Screen().find("DIR:"), std::string::npos) << "the main screen is back: " << Screen();
  Type("\xc3\xbc");  // ü
  ASSERT_TRUE(WaitForText(GetParam().newFile)) << Screen();
  Type("a");
  EXPECT_TRUE(WaitForText(GetParam().acknowledged)) << Screen();
  EXPECT_TRUE(WaitForText("C:\\PROG.BIN")) << Screen();
  ShowListing();
  ExpectQuitAndBoardHoldsTheFile();
}

INSTANTIATE_TEST_SUITE_P(Editions, XferE2eTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) {
                           return std::string(info.param.name == std::string("xfer") ? "German"
                                                                                     : "English");
                         });

}  // namespace
