// The built vekmon on a real terminal: tmux runs it, send-keys types as a person does, and
// capture-pane reads the screen. Against the default simulated board, against vekboard on a
// pseudo terminal, and against vekboard behind ser2net.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "board/board_memory.h"
#include "board/hex_file.h"
#include "board/intel_hex.h"
#include "support/child_process.h"
#include "support/program_paths.h"
#include "support/tmux_session.h"
#include "support/vekboard_process.h"

namespace {

using host::testing::ShellQuote;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What SAVE of 0100-013F writes from the board's memory at power-up.
std::string PowerUpSave() {
  board::BoardMemory memory{};
  board::PowerUpMemory(memory);
  std::string expected;
  for (const std::string& record : board::HexDataRecords(memory, 0x0100, 0x013F))
    expected += record + "\r\n";
  return expected + std::string(board::kHexEndRecord) + "\r\n";
}
using host::testing::TmuxSession;

using vek::testing::BinDir;
using vek::testing::ChildProcess;

class VekmonE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    if (!std::filesystem::exists(BinDir() + "/vekmon")) GTEST_SKIP() << "vekmon is not built";
    char pattern[] = "/tmp/vekmon-e2e-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    tmux_.Tmux("kill-server");
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // `then`: a shell command run after vekmon has ended, before the pane idles. In a German
  // locale unless `locale` names another: the default setup file follows it.
  void StartVekmon(const std::string& options = "", int height = 26,
                   const std::string& then = "true", const std::string& locale = "de_DE.UTF-8") {
    tmux_.Start("cd " + ShellQuote(dir_) + " && LC_ALL= LC_MESSAGES= LANG=" + locale + " " +
                    ShellQuote(BinDir() + "/vekmon") + " " + options + "; echo EXIT=$?; " + then +
                    "; sleep 60",
                80, height);
  }
  std::string Screen() const { return tmux_.ScreenText(); }
  bool WaitForText(const std::string& text, double seconds = 15) const {
    return tmux_.WaitForText(text, seconds);
  }
  // The row the cursor stands on holds `text` (the board's newest prompt, not an old one).
  bool WaitForCursorLine(const std::string& text, double seconds = 15) const {
    return TmuxSession::WaitFor(
        [&] {
          const std::vector<std::string> lines = tmux_.Capture();
          const int row = std::atoi(tmux_.Display("#{cursor_y}").c_str());
          return row < static_cast<int>(lines.size()) && lines[row].find(text) != std::string::npos;
        },
        seconds);
  }
  // One key at a time, as a typist: the monitor drops keys that come within 30 ms.
  void Type(const std::string& text) const {
    for (char c : text) {
      if (c == '\r') {
        tmux_.SendKeys("Enter");
      } else {
        tmux_.SendKeys("-l " + ShellQuote(std::string(1, c)));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(90));
    }
  }
  void Key(const std::string& name) const {
    tmux_.SendKeys(name);
    std::this_thread::sleep_for(std::chrono::milliseconds(90));
  }
  // Start screen, key, greeting, and the prompt after the CASIN/CASOUT patch: a key typed
  // while the patch still runs would be mixed into it.
  void ReachGreeting(const std::string& port = "COM1") {
    ASSERT_TRUE(WaitForText("F10")) << Screen();
    Key("Enter");
    ASSERT_TRUE(WaitForText(port + " mit 4800 Baud")) << Screen();
    ASSERT_TRUE(PromptAfterThePatch()) << Screen();
  }
  bool PromptAfterThePatch() const {
    return WaitForText("CASIN/CASOUT") && TmuxSession::WaitFor([&] {
             const std::vector<std::string> lines = tmux_.Capture();
             const int row = std::atoi(tmux_.Display("#{cursor_y}").c_str());
             return row < static_cast<int>(lines.size()) && lines[row] == "KMD >";
           });
  }
  void DumpAndStatusLineAndQuit() {
    Type("D 0100\r");
    EXPECT_TRUE(WaitForText("0100  BE 20 01")) << Screen();
    // vekmon never calls the mouse driver: the terminal's own selection keeps working.
    EXPECT_EQ(tmux_.Display("#{mouse_any_flag}"), "0");
    EXPECT_TRUE(WaitForText("Druck(aus)"));
    Key("F2");
    EXPECT_TRUE(WaitForText("Druck(an) ")) << Screen();
    Key("F2");
    EXPECT_TRUE(WaitForText("Druck(aus)")) << Screen();
    Key("F10");
    EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
    EXPECT_EQ(tmux_.Display("#{alternate_on}"), "0");
    EXPECT_EQ(tmux_.Display("#{mouse_any_flag}"), "0");
  }

  // SAVE of first..last typed up to the name prompt.
  void AskToSave(const std::string& first, const std::string& last) {
    Type("SAVE\r");
    ASSERT_TRUE(WaitForText("VON:"));
    Type(first + "\r");
    ASSERT_TRUE(WaitForText("BIS:"));
    Type(last + "\r");
    ASSERT_TRUE(WaitForText("Speichern in PC-Datei:")) << Screen();
  }
  // Ends with F10 unless `quit` is false.
  void SaveAndLoadBack(bool quit = true);

  TmuxSession tmux_;
  std::string dir_;
  bool mounted_ = false;
};

TEST_F(VekmonE2eTest, TalksToTheSimulatedBoard) {
  StartVekmon();
  ReachGreeting();
  DumpAndStatusLineAndQuit();
}

// A FIFO that nothing reads as the printer: vekmon starts, the printer copy shows one box
// (not ready), the host names the FIFO below the screen, and the copy goes off; no key waits.
TEST_F(VekmonE2eTest, AFifoAsPrinterIsNotReadyAndNothingWaitsOnIt) {
  const std::string fifo = dir_ + "/lpt.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  StartVekmon("--lpt1=" + ShellQuote(fifo));
  ReachGreeting();
  ASSERT_TRUE(WaitForCursorLine("KMD >")) << Screen();
  Key("F2");
  ASSERT_TRUE(WaitForText("Druck(an) ")) << Screen();
  Type("\r");
  ASSERT_TRUE(WaitForText("nicht bereit", 2)) << Screen();
  EXPECT_TRUE(WaitForText(fifo + ": no program reads it", 2)) << Screen();
  Key("Escape");
  EXPECT_TRUE(WaitForText("Druck(aus)", 2)) << Screen();
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0", 3)) << Screen();
}

// On an 80x24 terminal, the default of most terminal emulators, the monitor shows 24 of its 25
// rows: the status line and the cursor's row always; a blank row, else the window's oldest line,
// is left out.
TEST_F(VekmonE2eTest, WorksOnAnEightyByTwentyFourTerminal) {
  StartVekmon("", 24);
  ReachGreeting();
  const auto lastRow = [&] {
    const std::vector<std::string> lines = tmux_.Capture();
    return lines.size() == 24 ? lines[23] : std::string();
  };
  EXPECT_NE(lastRow().find("F10"), std::string::npos) << Screen();
  EXPECT_TRUE(TmuxSession::WaitFor([&] {
    return tmux_.Display("#{pane_title}").find("von 25 ausgeblendet") != std::string::npos;
  })) << tmux_.Display("#{pane_title}");
  // Enough lines to fill the window: the newest stays in view above the status line.
  for (const char* dump : {"D 0100\r", "D 0180\r", "D 0200\r"})
    Type(dump);
  ASSERT_TRUE(WaitForText("0270  ")) << Screen();
  ASSERT_TRUE(WaitForCursorLine("KMD >")) << Screen();
  EXPECT_NE(lastRow().find("F10"), std::string::npos) << Screen();
  const std::string title = tmux_.Display("#{pane_title}");
  EXPECT_TRUE(title.starts_with("Zeile ") && !title.starts_with("Zeile 25 ")) << title;
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
}

// Without a setup file in the start directory the shipped default follows the locale; one in
// the directory always wins.
struct LocaleCase {
  const char* name;
  const char* locale;
  bool ownSetupFile;  // the shipped German vek.cfg copied into the start directory
  const char* greeting;
  friend void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }
};

class LocaleTest : public VekmonE2eTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LocaleTest, DefaultSetupFileFollowsTheLocale) {
  const LocaleCase& c = GetParam();
  if (c.ownSetupFile)
    std::filesystem::copy_file(BinDir() + "/../share/vek/vek.cfg", dir_ + "/vek.cfg");
  StartVekmon("", 26, "true", c.locale);
  ASSERT_TRUE(WaitForText("F10")) << Screen();
  Key("Enter");
  EXPECT_TRUE(WaitForText(c.greeting)) << Screen();
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
}

const LocaleCase kLocales[] = {
    {"German", "de_DE.UTF-8", false, "VEK-Monitor an COM1 mit 4800 Baud"},
    {"C", "C", false, "VEK monitor on COM1 at 4800 baud"},
    {"BritishEnglish", "en_GB.UTF-8", false, "VEK monitor on COM1 at 4800 baud"},
    {"OwnSetupFileWins", "C", true, "VEK-Monitor an COM1 mit 4800 Baud"},
};

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest, ::testing::ValuesIn(kLocales),
                         [](const auto& info) { return std::string(info.param.name); });

// Started below a --drive directory, the monitor starts on that drive and finds the shipped
// data there as it would on C:.
TEST_F(VekmonE2eTest, StartDriveOfADriveOptionHoldsTheShippedData) {
  std::filesystem::create_directory(dir_ + "/work");
  tmux_.Start("cd " + ShellQuote(dir_ + "/work") + " && LANG=de_DE.UTF-8 " +
                  ShellQuote(BinDir() + "/vekmon") + " --drive D=" + ShellQuote(dir_) +
                  "; echo EXIT=$?; sleep 60",
              80, 26);
  ASSERT_TRUE(WaitForText("F10")) << Screen();
  Key("Enter");
  ASSERT_TRUE(WaitForText("COM1 mit 4800 Baud")) << Screen();
  ASSERT_TRUE(PromptAfterThePatch()) << Screen();
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
}

// vekboard on a pseudo terminal; its first line of output names the device.
class Vekboard : public vek::testing::VekboardProcess {
 public:
  explicit Vekboard(const std::string& logPath = "") : VekboardProcess({"--pty"}, logPath) {}
  const std::string& device() const { return address(); }
};

TEST_F(VekmonE2eTest, TalksToVekboardOnAPseudoTerminal) {
  if (!vek::testing::VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  Vekboard board;
  ASSERT_EQ(board.device().rfind("/dev/pts/", 0), 0u) << board.device();
  StartVekmon("--com1=" + board.device());
  ReachGreeting();
  DumpAndStatusLineAndQuit();
}

// vekboard keeps its pseudo terminal open between sessions: the second vekmon gets in too.
TEST_F(VekmonE2eTest, ASecondSessionOnVekboardsPseudoTerminalReachesTheGreeting) {
  if (!vek::testing::VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  Vekboard board;
  ASSERT_EQ(board.device().rfind("/dev/pts/", 0), 0u) << board.device();
  for (int session = 0; session < 2; ++session) {
    tmux_.Tmux("kill-server");
    StartVekmon("--com1=" + board.device());
    ReachGreeting();
    Key("F10");
    ASSERT_TRUE(WaitForText("EXIT=0")) << "session " << session << "\n" << Screen();
  }
}

// SAVE of 0100-013F into a file, the memory cleared, and the file loaded back, as a user types
// it.
void VekmonE2eTest::SaveAndLoadBack(bool quit) {
  AskToSave("0100", "013F");
  Type("DEMO.HEX\r");
  ASSERT_TRUE(TmuxSession::WaitFor([&] {
    std::ifstream in(dir_ + "/DEMO.HEX");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    return text.find(":00000001FF\r\n") != std::string::npos;
  })) << Screen();
  ASSERT_TRUE(WaitForCursorLine("KMD >")) << Screen();
  // The capture's silence counter is the one that gates typed keys: it runs out a second
  // after the last byte.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  // Clear the board's memory there, then load the file back.
  Type("M\r");
  ASSERT_TRUE(WaitForText("ADRESSE:")) << Screen();
  Type("0100\r");
  ASSERT_TRUE(WaitForText("MODUS"));
  Type("H\r");
  ASSERT_TRUE(WaitForText("DATEN:"));
  Type("00 00 00 00\r");
  Key("Escape");
  ASSERT_TRUE(WaitForCursorLine("KMD >")) << Screen();
  Key("F3");
  Type("LOAD\r");
  ASSERT_TRUE(WaitForText("Laden aus PC-Datei:")) << Screen();
  Type("\r");  // the name offered is the one used last
  ASSERT_TRUE(WaitForText("GELADEN: 0100-013F", 30)) << Screen();
  ASSERT_TRUE(WaitForCursorLine("KMD >")) << Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  Key("F3");
  Type("D 0100 010F\r");
  EXPECT_TRUE(WaitForText("0100  BE 20 01 B4")) << Screen();
  if (!quit) return;
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0"));
}

TEST_F(VekmonE2eTest, SavesToAFileAndLoadsItBack) {
  StartVekmon();
  ReachGreeting();
  SaveAndLoadBack();
}

TEST_F(VekmonE2eTest, SavesToAFileAndLoadsItBackThroughVekboard) {
  if (!vek::testing::VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  Vekboard board;
  ASSERT_EQ(board.device().rfind("/dev/pts/", 0), 0u) << board.device();
  StartVekmon("--com1=" + board.device());
  ReachGreeting();
  SaveAndLoadBack();
}

// A pseudo terminal has no modem lines for xfer's handshake, so the student loads the example
// with the monitor's LOAD of its Intel HEX file, then G 0100 runs it on vekboard.
TEST_F(VekmonE2eTest, AnExampleLoadedIntoVekboardOnAPseudoTerminalRunsWithG) {
  if (!vek::testing::VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  const std::string example = BinDir() + "/../share/vek/examples/echo.hex";
  ASSERT_TRUE(std::filesystem::exists(example)) << "the examples are not built";
  std::filesystem::copy_file(example, dir_ + "/ECHO.HEX");
  Vekboard board;
  StartVekmon("--com1=" + board.device());
  ReachGreeting();
  Type("LOAD\r");
  ASSERT_TRUE(WaitForText("Laden aus PC-Datei:")) << Screen();
  Type("ECHO.HEX\r");
  ASSERT_TRUE(WaitForText("GELADEN: 0100-", 30)) << Screen();
  ASSERT_TRUE(WaitForCursorLine("KMD >")) << Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  Type("G 0100\r");
  ASSERT_TRUE(WaitForText("PROGRAMM START 0100")) << Screen();
  Type("Hallo Board.");
  EXPECT_TRUE(WaitForText("HALLO BOARD")) << Screen();
  EXPECT_TRUE(WaitForText("PROGRAMM ENDE")) << Screen();
  EXPECT_TRUE(WaitForCursorLine("KMD >")) << Screen();
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
}

// vekboard prints 2 KiB while the name prompt waits. The pty cannot pause it, so the monitor's
// link holds what its buffer has no room for while RTS is low; the capture's reset of the
// buffer must let those bytes and the records in, and the file holds the records exactly.
TEST_F(VekmonE2eTest, SavesExactlyAfterABurstDuringTheNamePromptThroughVekboard) {
  if (!vek::testing::VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  Vekboard board;
  ASSERT_EQ(board.device().rfind("/dev/pts/", 0), 0u) << board.device();
  StartVekmon("--com1=" + board.device());
  ReachGreeting();
  AskToSave("0100", "013F");
  board.Signal(SIGUSR2);
  // 2048 bytes at 4800 baud take 4.3 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(5000));
  Type("BURST.HEX\r");
  ASSERT_TRUE(WaitForCursorLine("KMD >", 30)) << Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  Type("D 0100 010F\r");
  EXPECT_TRUE(WaitForText("0100  BE 20 01 B4")) << Screen();

  EXPECT_EQ(ReadFile(dir_ + "/BURST.HEX"), PowerUpSave());
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
}

// The far end of a pseudo terminal played by the test: it answers every ESC with BEL, as the
// board does, and keeps every byte it reads, also those that arrive after the program closed
// its side.
class PtyFarEnd {
 public:
  PtyFarEnd() {
    int slave = -1;
    char name[64];
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
    close(slave);
    device_ = name;
    reader_ = std::thread([this] { Read(); });
  }
  ~PtyFarEnd() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
  }
  const std::string& device() const { return device_; }
  std::string Bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }

 private:
  void Read() {
    while (!stop_) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 10) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) {  // EIO while no program holds the other side
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      for (ssize_t i = 0; i < n; ++i) {
        bytes_ += buffer[i];
        if (buffer[i] == '\x1b') (void)!write(master_, "\a", 1);
      }
    }
  }

  int master_ = -1;
  std::string device_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string bytes_;
};

// vekmon and a far end that the test plays, at a slow rate and at a fast one.
class FarEndTest : public VekmonE2eTest, public ::testing::WithParamInterface<int> {
 protected:
  // vekmon on COM1 at `baud` to `board`, at its greeting, the line quiet.
  void StartWith(const PtyFarEnd& board, int baud) {
    std::ifstream in(BinDir() + "/../share/vek/vek.cfg", std::ios::binary);
    std::string setup((std::istreambuf_iterator<char>(in)), {});
    const size_t at = setup.find("\r\n4800\r\n");
    ASSERT_NE(at, std::string::npos) << "no rate of 4800 in the shipped vek.cfg";
    setup.replace(at + 2, 4, std::to_string(baud));
    // No CASIN/CASOUT patch: this far end only answers ESC.
    const size_t patch = setup.find("0:nein  1:ja\r\n1\r\n");
    ASSERT_NE(patch, std::string::npos);
    setup[patch + std::strlen("0:nein  1:ja\r\n")] = '0';
    std::ofstream(dir_ + "/vek.cfg", std::ios::binary) << setup;

    StartVekmon("--com1=" + board.device());
    ASSERT_TRUE(WaitForText("F10")) << Screen();
    Key("Enter");
    ASSERT_TRUE(WaitForText("COM1 mit " + std::to_string(baud) + " Baud")) << Screen();
    // Typed keys go out once the line has been quiet for a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  }
  // The terminal hands `text` over as a paste.
  void Paste(const std::string& text) {
    tmux_.Tmux("set-buffer -b paste " + ShellQuote(text));
    tmux_.Tmux("paste-buffer -b paste -t vek");
  }
};

// F10 sends ESC as the last thing the program does; it must reach the board before the
// program is gone.
TEST_P(FarEndTest, TheEscOfF10IsTheLastByteTheBoardReads) {
  PtyFarEnd board;
  ASSERT_FALSE(board.device().empty());
  StartWith(board, GetParam());
  if (HasFatalFailure()) return;
  Type("H");
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return board.Bytes().ends_with("H"); }, 5))
      << Screen() << "\nthe board read: " << ::testing::PrintToString(board.Bytes());
  Key("F10");
  ASSERT_TRUE(WaitForText("EXIT=0")) << Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string bytes = board.Bytes();
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "H\x1b");
}

// A paste reaches the board whole and in order (at the key gate's pace, which the virtual
// clock's tests measure), and F10 during a paste of 4 KiB, which would take two minutes to
// drain, ends the program at once.
TEST_P(FarEndTest, APasteReachesTheBoardWholeAndF10EndsALongOne) {
  PtyFarEnd board;
  ASSERT_FALSE(board.device().empty());
  StartWith(board, GetParam());
  if (HasFatalFailure()) return;
  const size_t before = board.Bytes().size();
  std::string paste;
  for (int i = 0; paste.size() < 200; ++i)
    paste += "D " + std::to_string(1234 + i) + " " + std::to_string(1250 + i) + " ";
  paste.resize(200);
  Paste(paste);
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return board.Bytes().size() >= before + 200; }, 30))
      << "the board read: " << ::testing::PrintToString(board.Bytes().substr(before));
  EXPECT_EQ(board.Bytes().substr(before), paste);

  Paste(std::string(4096, 'x'));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0", 5)) << Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string rest = board.Bytes().substr(before + 200);
  EXPECT_LT(rest.size(), 1000u) << "the paste was not sent out to its end first";
  EXPECT_TRUE(rest.ends_with("\x1b")) << ::testing::PrintToString(rest);
}

INSTANTIATE_TEST_SUITE_P(Rates, FarEndTest, ::testing::Values(300, 9600),
                         [](const auto& info) { return std::to_string(info.param) + "Baud"; });

// --- A lab's board behind ser2net --------------------------------------------------------
//
// vekboard on one end of a socat pseudo-terminal pair stands in for a board on a cable;
// ser2net serves the other end on 127.0.0.1, as a lab machine serves its boards. vekmon
// saves and loads through it byte for byte, and finds the server again after a restart.

struct Ser2netMode {
  const char* name;
  const char* accepter;   // ser2net's accepter before its address
  const char* urlSuffix;  // what the COM setting adds after host:port
  friend void PrintTo(const Ser2netMode& mode, std::ostream* out) { *out << mode.name; }
};

class Ser2netE2eTest : public VekmonE2eTest, public ::testing::WithParamInterface<Ser2netMode> {
 protected:
  void SetUp() override {
    VekmonE2eTest::SetUp();
    if (IsSkipped()) return;
    for (const char* program : {"socat", "ser2net"})
      if (!ChildProcess::Available(program)) GTEST_SKIP() << program << " is not installed";
    if (!vek::testing::VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
    cable_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"socat", "pty,raw,echo=0,link=" + dir_ + "/board",
                                 "pty,raw,echo=0,link=" + dir_ + "/line"},
        dir_ + "/socat.log");
    ASSERT_TRUE(TmuxSession::WaitFor([&] {
      return std::filesystem::exists(dir_ + "/board") && std::filesystem::exists(dir_ + "/line");
    })) << ReadFile(dir_ + "/socat.log");
    board_ = std::make_unique<vek::testing::VekboardProcess>(
        std::vector<std::string>{"--device", dir_ + "/board", "--dump", dir_ + "/memory.hex"});
    ASSERT_EQ(board_->address(), dir_ + "/board");
    port_ = vek::testing::FreeLoopbackPort();
    std::ofstream(dir_ + "/ser2net.yaml")
        << "connection: &board1\n"
        << "  accepter: " << GetParam().accepter << ",tcp,127.0.0.1," << port_ << "\n"
        << "  connector: serialdev," << dir_ << "/line,4800n81,local\n"
        << "  options:\n"
        << "    kickolduser: true\n";
    StartSer2net();
  }
  void TearDown() override {
    server_.reset();
    board_.reset();
    cable_.reset();
    VekmonE2eTest::TearDown();
  }
  void StartSer2net() {
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"ser2net", "-n", "-u", "-c", dir_ + "/ser2net.yaml", "-P",
                                 dir_ + "/ser2net.pid"},
        dir_ + "/ser2net.log");
    ASSERT_TRUE(vek::testing::WaitForListener(port_)) << ReadFile(dir_ + "/ser2net.log");
  }
  std::string Url() const {
    return "rfc2217://127.0.0.1:" + std::to_string(port_) + GetParam().urlSuffix;
  }

  std::unique_ptr<ChildProcess> cable_;
  std::unique_ptr<vek::testing::VekboardProcess> board_;
  std::unique_ptr<ChildProcess> server_;
  int port_ = 0;
};

TEST_P(Ser2netE2eTest, SavesLoadsAndReconnectsThroughSer2net) {
  StartVekmon("--com1=" + Url());
  ReachGreeting();
  SaveAndLoadBack(false);
  EXPECT_EQ(ReadFile(dir_ + "/DEMO.HEX"), PowerUpSave());

  // The lab machine's server goes away and comes back; the monitor finds it by itself.
  server_->Stop();
  EXPECT_TRUE(WaitForText("Verbindung verloren, verbinde neu")) << Screen();
  StartSer2net();
  EXPECT_TRUE(WaitForText("wieder verbunden")) << Screen();
  Key("F3");
  Type("D 0100 010F\r");
  EXPECT_TRUE(WaitForText("0100  BE 20 01 B4")) << Screen();
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();

  // The board's memory after the LOAD is its memory at power-up again, every byte of it, with
  // the monitor's CASIN/CASOUT patch at FC87.
  ASSERT_EQ(board_->Stop(), 0);
  board::BoardMemory expected{};
  board::PowerUpMemory(expected);
  const uint8_t patch[] = {0x43, 0x00, 0xC3, 0x52, 0x00};
  std::copy(std::begin(patch), std::end(patch), expected.begin() + 0xFC87);
  board::BoardMemory loaded{};
  ASSERT_EQ(board::LoadHexFile(dir_ + "/memory.hex", loaded), "");
  for (size_t at = 0; at < loaded.size(); ++at)
    ASSERT_EQ(loaded[at], expected[at]) << "at " << std::hex << at;
}

const Ser2netMode kSer2netModes[] = {
    {"Telnet", "telnet", ""},
    // The rate and the modem lines travel with the protocol; the pty has no modem lines, so
    // the port reads them as active.
    {"Rfc2217", "telnet(rfc2217)", ",no-modem-lines"},
};

INSTANTIATE_TEST_SUITE_P(Modes, Ser2netE2eTest, ::testing::ValuesIn(kSer2netModes),
                         [](const auto& info) { return std::string(info.param.name); });

// Two students on one board whose server has kickolduser: each connection knocks the other
// off. Within 30 s one of them gives way and says so, neither reconnected more than twice,
// and the other keeps working. A socat in front of each counts its connections.
class Ser2netTakeOverTest : public Ser2netE2eTest {
 protected:
  int Connections(int client) const {
    std::ifstream in(dir_ + "/proxy" + std::to_string(client) + ".log");
    int count = 0;
    for (std::string line; std::getline(in, line);)
      count += line.find("accepting connection") != std::string::npos;
    return count;
  }
};

TEST_P(Ser2netTakeOverTest, TwoClientsOnOnePortSettleAndOneKeepsWorking) {
  std::unique_ptr<ChildProcess> proxies[2];
  std::string urls[2];
  int probes[2];
  for (int client = 0; client < 2; ++client) {
    const int port = vek::testing::FreeLoopbackPort();
    proxies[client] = std::make_unique<ChildProcess>(
        std::vector<std::string>{"socat", "-d", "-d",
                                 "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,fork",
                                 "TCP:127.0.0.1:" + std::to_string(port_)},
        dir_ + "/proxy" + std::to_string(client) + ".log");
    ASSERT_TRUE(vek::testing::WaitForListener(port));
    urls[client] = "rfc2217://127.0.0.1:" + std::to_string(port) + GetParam().urlSuffix;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int client = 0; client < 2; ++client)
    probes[client] = Connections(client);  // the listener probes
  StartVekmon("--com1=" + urls[0]);
  ReachGreeting();
  const auto start = std::chrono::steady_clock::now();
  std::filesystem::create_directory(dir_ + "/second");
  TmuxSession second;
  second.Start("cd " + ShellQuote(dir_ + "/second") + " && LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 " +
                   ShellQuote(BinDir() + "/vekmon") + " --com1=" + urls[1] +
                   "; echo EXIT=$?; sleep 60",
               80, 26);
  ASSERT_TRUE(second.WaitForText("F10")) << second.ScreenText();
  second.SendKeys("Enter");

  // Both run in German, and so speak their notices.
  const std::string taken = "COM1: von anderer Verbindung übernommen; F6 holt den Port zurück";
  const TmuxSession* screens[2] = {&tmux_, &second};
  const auto shows = [&](int client) {
    return screens[client]->ScreenText().find(taken) != std::string::npos;
  };
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return shows(0) || shows(1); }, 30));
  std::this_thread::sleep_until(start + std::chrono::seconds(30));
  for (int client = 0; client < 2; ++client)
    EXPECT_LE(Connections(client) - probes[client], 3)
        << "client " << client << " reconnected more than twice";
  ASSERT_NE(shows(0), shows(1)) << tmux_.ScreenText() << second.ScreenText();

  const TmuxSession& stays = *screens[shows(0) ? 1 : 0];
  stays.SendKeys("F3");
  for (const char c : std::string("D 0100 010F")) {
    stays.SendKeys("-l " + ShellQuote(std::string(1, c)));
    std::this_thread::sleep_for(std::chrono::milliseconds(90));
  }
  stays.SendKeys("Enter");
  EXPECT_TRUE(stays.WaitForText("0100  BE 20 01 B4")) << stays.ScreenText();
  for (const TmuxSession* screen : screens) {
    screen->SendKeys("F10");
    EXPECT_TRUE(screen->WaitForText("EXIT=0", 30)) << screen->ScreenText();
  }
  second.Tmux("kill-server");
}

INSTANTIATE_TEST_SUITE_P(Modes, Ser2netTakeOverTest, ::testing::Values(kSer2netModes[1]),
                         [](const auto& info) { return std::string(info.param.name); });
// The lines of the board's event log that say it received an ESC.
int EscapesLogged(const std::string& logPath) {
  std::ifstream in(logPath);
  int count = 0;
  for (std::string line; std::getline(in, line);)
    count += line.find("ESC") != std::string::npos;
  return count;
}

// A SAVE onto a file system with no room left: the capture stops with its box, and after the
// box the board gets the ESC that stops its save.
TEST_F(VekmonE2eTest, ASaveOntoAFullFileSystemFailsAndStopsTheBoard) {
  if (!vek::testing::VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  if (::mount("vekfull", dir_.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a small tmpfs is not allowed here";
  mounted_ = true;
  {
    std::ofstream filler(dir_ + "/FILL.BIN", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
    }
  }
  const std::string log =
      std::filesystem::temp_directory_path() / ("vekboard-" + std::to_string(getpid()) + ".log");
  Vekboard board(log);
  ASSERT_EQ(board.device().rfind("/dev/pts/", 0), 0u) << board.device();
  StartVekmon("--com1=" + board.device());
  ReachGreeting();
  // The start-up's ESC and the patch's are behind us once the prompt has stood a moment.
  ASSERT_TRUE(WaitForCursorLine("KMD >")) << Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const int escapes = EscapesLogged(log);
  ASSERT_NO_FATAL_FAILURE(AskToSave("0100", "01FF"));
  Type("FULL.HEX\r");
  ASSERT_TRUE(WaitForText("nicht vollst", 20)) << Screen();
  EXPECT_EQ(EscapesLogged(log), escapes) << "the board is stopped only after the box";
  Key("Escape");
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return EscapesLogged(log) == escapes + 1; }))
      << ReadFile(log);
  EXPECT_TRUE(WaitForCursorLine("KMD >")) << Screen();
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
  std::filesystem::remove(log);
}

// --- The screens of the function keys, in both languages ------------------------------------

struct LanguageCase {
  const char* language;
  const char* greeting;
  const char* helpIndex;
  const char* helpTopicB;  // the heading of topic B, shown when it is chosen
  const char* keywordList;
  const char* keywordPrompt;
  const char* keywordFound;  // from the explanation of SAVE
  const char* fileChooser;
  const char* listed;  // a file of the directory, in the listing
  const char* settings;
};

const LanguageCase kLanguages[] = {
    {"deutsch", "VEK-Monitor an COM1 mit 4800 Baud", "Hilfe: Thema mit seinem Buchstaben",
     "Die Funktionstasten", "Stichw\u00f6rter der Hilfe", "Stichwort:", "Speicherbereich",
     "Verzeichnis f\u00fcr die HEX-Dateien", "SETUP.CFG",
     "Einstellungen - wirksam nach dem Speichern"},
    {"english", "VEK monitor on COM1 at 4800 baud", "Help: choose a topic by its letter",
     "The function keys", "Help keywords", "Keyword:", "memory range",
     "Choose the directory for the HEX files", "SETUP.CFG",
     "Settings - they take effect once saved"},
};

class VekmonScreensTest : public VekmonE2eTest, public ::testing::WithParamInterface<LanguageCase> {
 protected:
  // A setup file that names the language: the shipped one with its current language changed.
  void WriteSetupFile(const std::string& language) {
    std::ifstream in(BinDir() + "/../share/vek/vek.cfg", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t at = text.find("\r\ndeutsch\r\n");
    ASSERT_NE(at, std::string::npos) << "no current language in the shipped vek.cfg";
    text.replace(at + 2, 7, language);
    std::ofstream(dir_ + "/SETUP.CFG", std::ios::binary) << text;
  }
  void Expect(const std::string& key, const std::string& text) {
    Key(key);
    EXPECT_TRUE(WaitForText(text)) << key << "\n" << Screen();
  }
};

TEST_P(VekmonScreensTest, FunctionKeyScreensReadInTheLanguage) {
  const LanguageCase& c = GetParam();
  WriteSetupFile(c.language);
  StartVekmon("SETUP.CFG");
  ASSERT_TRUE(WaitForText("F10")) << Screen();
  Key("Enter");
  ASSERT_TRUE(WaitForText(c.greeting)) << Screen();
  ASSERT_TRUE(WaitForCursorLine("KMD >")) << Screen();
  Expect("F1", c.helpIndex);
  Expect("B", c.helpTopicB);
  Key("Escape");
  Expect("Escape", "KMD >");
  Expect("S-F1", c.keywordList);
  Expect("Escape", "KMD >");
  Expect("C-F1", c.keywordPrompt);
  Type("SAVE\r");
  EXPECT_TRUE(WaitForText(c.keywordFound)) << Screen();
  Expect("Escape", "KMD >");
  Expect("F4", c.fileChooser);
  Expect("d", c.listed);
  Key("Escape");
  Expect("Escape", "KMD >");
  Expect("F5", c.settings);
  Expect("Escape", "KMD >");
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
}

INSTANTIATE_TEST_SUITE_P(Languages, VekmonScreensTest, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.language); });

// --- Signals ----------------------------------------------------------------------------

// Whether a process runs `sleep seconds` (the printer command of a signal test).
bool SleepRuns(int seconds) {
  const std::string wanted = "sleep" + std::string(1, '\0') + std::to_string(seconds);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    // A process may end between the open and the read (ESRCH): it runs no sleep then.
    try {
      std::ifstream in(entry.path() / "cmdline");
      const std::string cmdline((std::istreambuf_iterator<char>(in)), {});
      if (cmdline.rfind(wanted, 0) == 0) return true;
    } catch (const std::ios_base::failure&) {
    }
  }
  return false;
}

struct SignalCase {
  const char* name;
  int signal;
  friend void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }
};

// Every signal whose default action ends the program leaves the terminal as the shell had it
// and ends the printer command; SIGPIPE is ignored.
const SignalCase kSignalCases[] = {
    {"SIGQUIT", SIGQUIT},   {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2},     {"SIGALRM", SIGALRM},
    {"SIGTERM", SIGTERM},   {"SIGHUP", SIGHUP},   {"SIGVTALRM", SIGVTALRM}, {"SIGXCPU", SIGXCPU},
    {"SIGRTMIN", SIGRTMIN}, {"SIGPIPE", SIGPIPE},
};

class VekmonSignalTest : public VekmonE2eTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(VekmonSignalTest, LeavesTheTerminalRestoredAndNoPrinterCommand) {
  const SignalCase& c = GetParam();
  // A sleep of its own per case, so that parallel runs do not see each other's.
  const int seconds = 600000 + c.signal * 1000 + getpid() % 1000;
  StartVekmon(ShellQuote("--lpt1=|sleep " + std::to_string(seconds)), 26,
              "stty -a | tr ' ;' '\\n\\n' | grep -qx icanon && echo MODES=COOKED");
  ReachGreeting();
  ASSERT_EQ(tmux_.Display("#{alternate_on}"), "1");
  ASSERT_TRUE(SleepRuns(seconds));
  const int pid = tmux_.PaneChildPid();
  ASSERT_GT(pid, 0);
  kill(pid, c.signal);
  if (c.signal == SIGPIPE) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(Screen().find("EXIT="), std::string::npos) << Screen();
    Key("F10");
    ASSERT_TRUE(WaitForText("EXIT=0")) << Screen();
  } else {
    ASSERT_TRUE(WaitForText("EXIT=" + std::to_string(128 + c.signal))) << Screen();
  }
  EXPECT_TRUE(WaitForText("MODES=COOKED")) << Screen();
  EXPECT_EQ(tmux_.Display("#{alternate_on} #{mouse_any_flag} #{keypad_flag}"), "0 0 0");
  EXPECT_TRUE(TmuxSession::WaitFor([&] { return !SleepRuns(seconds); }, 5));
}

INSTANTIATE_TEST_SUITE_P(Signals, VekmonSignalTest, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// At 80x24 the title tells which row is left out; the shell's own title comes back at the end,
// by F10 as by a signal.
class VekmonTitleTest : public VekmonE2eTest, public ::testing::WithParamInterface<int> {};

TEST_P(VekmonTitleTest, TheShellsTitleComesBack) {
  tmux_.Start("printf '\\033]2;shell title\\007'; cd " + ShellQuote(dir_) +
                  " && LANG=de_DE.UTF-8 " + ShellQuote(BinDir() + "/vekmon") +
                  "; echo EXIT=$?; sleep 60",
              80, 24);
  ReachGreeting();
  ASSERT_TRUE(TmuxSession::WaitFor([&] { return tmux_.Display("#{pane_title}") != "shell title"; }))
      << tmux_.Display("#{pane_title}");
  if (GetParam() == 0) {
    Key("F10");
  } else {
    kill(tmux_.PaneChildPid(), GetParam());
  }
  ASSERT_TRUE(WaitForText("EXIT=")) << Screen();
  EXPECT_TRUE(
      TmuxSession::WaitFor([&] { return tmux_.Display("#{pane_title}") == "shell title"; }, 5))
      << tmux_.Display("#{pane_title}");
}

INSTANTIATE_TEST_SUITE_P(Ends, VekmonTitleTest, ::testing::Values(0, SIGTERM, SIGQUIT),
                         [](const auto& info) {
                           return info.param == 0 ? std::string("F10")
                                                  : "Signal" + std::to_string(info.param);
                         });

// --- A line whose CTS stays off ---------------------------------------------------------

// vekboard holds its RTS low, so the PC's CTS stays off over RFC 2217, as a 3-wire cable or a
// server in front of a port without handshake lines shows it.
class CtsOffTest : public VekmonE2eTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CtsOffTest, TheNoticeSaysWhyAndNoModemLinesGetsThrough) {
  if (!vek::testing::VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  vek::testing::VekboardProcess board({"--rfc2217", "0", "--hold-rts"});
  ASSERT_EQ(board.address().rfind("rfc2217://", 0), 0u) << board.address();
  const bool noModemLines = GetParam();
  StartVekmon("--com1=" + board.address() + (noModemLines ? ",no-modem-lines" : ""));
  if (noModemLines) {
    ReachGreeting();
    EXPECT_EQ(Screen().find("CTS aus"), std::string::npos) << Screen();
  } else {
    ASSERT_TRUE(WaitForText("F10")) << Screen();
    Key("Enter");
    EXPECT_TRUE(
        WaitForText("COM1: CTS aus: Platine belegt, kein Handshake? Tipp: "
                    "--com1=...,no-modem-lines",
                    30))
        << Screen();
    EXPECT_TRUE(WaitForText("Keine Antwort", 30)) << Screen();
    Key("Escape");
  }
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=")) << Screen();
}

INSTANTIATE_TEST_SUITE_P(Lines, CtsOffTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "NoModemLines" : "Handshake");
});

// A help page open over a long dump holds RTS low with DTR on for seconds; RTS then rises.
// vekboard, over RFC 2217, does not take that for the file transfer's start signal.
TEST_F(VekmonE2eTest, AHelpPageOverADumpLeavesVekboardsMemoryAlone) {
  if (!vek::testing::VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  vek::testing::VekboardProcess board({"--rfc2217", "0", "--dump", dir_ + "/memory.hex"},
                                      dir_ + "/board.log");
  ASSERT_EQ(board.address().rfind("rfc2217://", 0), 0u) << board.address();
  StartVekmon("--com1=" + board.address());
  ReachGreeting();
  Type("D 0000 03FF\r");
  Key("F1");
  std::this_thread::sleep_for(std::chrono::seconds(3));
  Key("Escape");
  ASSERT_TRUE(WaitForText("03F0  ", 30)) << Screen();
  ASSERT_TRUE(WaitForCursorLine("KMD >")) << Screen();
  Type("D 0100 010F\r");
  EXPECT_TRUE(WaitForText("0100  BE 20 01 B4")) << Screen();
  Key("F10");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Screen();
  ASSERT_EQ(board.Stop(), 0);
  const std::string log = ReadFile(dir_ + "/board.log");
  EXPECT_NE(log.find("start signal ignored"), std::string::npos) << "the hold did not come";
  EXPECT_EQ(log.find("file receiver"), std::string::npos);
  board::BoardMemory expected{};
  board::PowerUpMemory(expected);
  const uint8_t patch[] = {0x43, 0x00, 0xC3, 0x52, 0x00};
  std::copy(std::begin(patch), std::end(patch), expected.begin() + 0xFC87);
  board::BoardMemory stored{};
  ASSERT_EQ(board::LoadHexFile(dir_ + "/memory.hex", stored), "");
  for (size_t at = 0; at < stored.size(); ++at)
    ASSERT_EQ(stored[at], expected[at]) << "at " << std::hex << at;
}

}  // namespace
