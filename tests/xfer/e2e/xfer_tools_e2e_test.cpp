// The A86 and DIR buttons of the built xfer and xfer-en in tmux. A86 with stand-in assemblers
// on PATH: what the program printed before the command and what the command printed stay on
// the screen until the program's wait for a key ends, and its own screen comes back after.
// DIR without colours: the file list's cursor bar still stands apart.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/program_paths.h"
#include "support/tmux_session.h"

namespace {

using host::testing::ShellQuote;
using host::testing::TmuxSession;

class XferToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/xfer-tools-XXXXXX";
    dir_ = mkdtemp(pattern);
    // An assembler that finds an error, one that ends with 255, and idi2 taking its time.
    Script("asmfail", "echo 'x.asm(3): Fehler: unbekannter Befehl MOVV'; exit 1");
    Script("asm255", "echo 'ASSEMBLER 255'; exit 255");
    Script("idi2", "echo 'IDI2 ASSEMBLIERT'; sleep 3");
  }
  void TearDown() override {
    tmux_.Tmux("kill-server");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  void Script(const std::string& name, const std::string& body) const {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  // The main screen, COM1 chosen.
  bool Start(const std::string& program, const std::string& options = "") {
    if (!std::filesystem::exists(vek::testing::BinDir() + "/" + program)) return false;
    tmux_.Start("cd " + ShellQuote(dir_) + " && PATH=" + ShellQuote(dir_) + ":$PATH " +
                    ShellQuote(vek::testing::BinDir() + "/" + program) + " " + options +
                    "; echo EXIT=$?; sleep 60",
                80, 26);
    EXPECT_TRUE(tmux_.WaitForText("COM2")) << Screen();
    Key("1");
    EXPECT_TRUE(tmux_.WaitForText("QUIT")) << Screen();
    return true;
  }
  std::string Screen() const { return tmux_.ScreenText(); }
  bool Shows(const std::vector<std::string>& texts, double seconds = 15) const {
    return TmuxSession::WaitFor(
        [&] {
          const std::string screen = Screen();
          for (const std::string& text : texts)
            if (screen.find(text) == std::string::npos) return false;
          return true;
        },
        seconds);
  }
  void Key(const std::string& key) const {
    tmux_.SendKeys("-l " + ShellQuote(key));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  std::string dir_;
  TmuxSession tmux_;
};

TEST_F(XferToolsTest, GermanAssemblerOutputStaysWithThePromptUntilAKey) {
  if (!Start("xfer")) GTEST_SKIP() << "xfer is not built";
  const struct {
    const char* command;
    const char* output;
  } cases[] = {
      {"asmfail x.asm", "x.asm(3): Fehler: unbekannter Befehl MOVV"},
      {"asm255", "ASSEMBLER 255"},  // ran and ended with 255: a normal run
  };
  for (const auto& c : cases) {
    Key("a");
    ASSERT_TRUE(tmux_.WaitForText("Rufen Sie den Assembler auf")) << Screen();
    Key(c.command);
    tmux_.SendKeys("Enter");
    EXPECT_TRUE(
        Shows({"Rufen Sie den Assembler auf", c.command, c.output, "Zurück mit Tastendruck"}))
        << Screen();
    EXPECT_EQ(Screen().find("[Enter]"), std::string::npos) << Screen();
    Key("x");
    EXPECT_TRUE(tmux_.WaitForText("QUIT")) << Screen();
    EXPECT_EQ(tmux_.Display("#{alternate_on}"), "1");
    EXPECT_EQ(Screen().find(c.output), std::string::npos) << Screen();
  }
  Key("q");
  EXPECT_TRUE(tmux_.WaitForText("EXIT=1")) << Screen();
}

TEST_F(XferToolsTest, EnglishTextIsOnTheScreenWhileIdi2Runs) {
  if (!Start("xfer-en")) GTEST_SKIP() << "xfer-en is not built";
  Key("a");
  EXPECT_TRUE(Shows({"OHH............JE.............", "IDI2 ASSEMBLIERT"}, 2.5)) << Screen();
  EXPECT_TRUE(tmux_.WaitForText("QUIT")) << Screen();
  EXPECT_EQ(tmux_.Display("#{alternate_on}"), "1");
  EXPECT_EQ(Screen().find("IDI2 ASSEMBLIERT"), std::string::npos) << Screen();
}

// The bar on the first file and the file below it differ in reverse, and nothing has colour.
TEST_F(XferToolsTest, FileListsCursorBarStandsApartWithoutColour) {
  if (!Start("xfer", "--color=never")) GTEST_SKIP() << "xfer is not built";
  Key("d");
  ASSERT_TRUE(Shows({"D E R  D A T E I M A N A G E R", "ASM255", "ASMFAIL"})) << Screen();
  const std::vector<std::string> lines = tmux_.Capture();
  const auto styled = host::testing::ParseStyledLines(tmux_.Capture(true));
  const auto cellOf = [&](const std::string& name) -> const host::testing::StyledCell* {
    for (size_t row = 0; row < lines.size() && row < styled.size(); ++row) {
      const size_t at = lines[row].find(name);
      if (at == std::string::npos) continue;
      // Box-drawing glyphs before the name take three bytes each but one cell.
      size_t column = 0;
      for (size_t i = 0; i < at; ++i)
        column += (static_cast<unsigned char>(lines[row][i]) & 0xC0) != 0x80;
      return column < styled[row].size() ? &styled[row][column] : nullptr;
    }
    return nullptr;
  };
  const host::testing::StyledCell* bar = cellOf("ASM255");
  const host::testing::StyledCell* next = cellOf("ASMFAIL");
  ASSERT_TRUE(bar && next) << Screen();
  EXPECT_NE(bar->reverse, next->reverse) << Screen();
  EXPECT_EQ(bar->fg, -1);
  EXPECT_EQ(next->bg, -1);
}

}  // namespace
