// The built vekrun as a teacher runs it: bad input told with its place and exit status 2,
// the table, JSON and JUnit on simulated boards, and a class shared out over vekboard
// processes on RFC 2217 and behind ser2net, one board killed half-way. Network only on
// loopback; every wait bounded.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/command_output.h"
#include "support/program_paths.h"
#include "support/vekboard_process.h"

namespace {

using vek::testing::ChildProcess;
using vek::testing::RunCommand;
using vek::testing::VekboardProcess;

class VekrunE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vekrun_ = vek::testing::BinDir() + "/vekrun";
    if (!std::filesystem::exists(vekrun_)) GTEST_SKIP() << "vekrun is not built";
    // A folder of its own, so test runs side by side (other build trees) never share one.
    char pattern[] = "/tmp/vekrun-e2e-XXXXXX";
    // mkdtemp fills in the six X in place, so the pattern has to be a writable array, and dir_ is
    // set only once the folder exists.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // TearDown runs after a skipped or failed SetUp as well, when dir_ is still empty and there is
    // no folder to remove.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    // Binary mode keeps the CR LF of the hex records as written. The stream is a temporary and
    // closes at the end of the statement, so the file is complete before vekrun reads it.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    return dir_ + "/" + name;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  vek::testing::CommandOutput Vekrun(const std::string& args, bool withErrors = true) const {
    // A shell runs this line, so args may hold quotes, and names without a folder are looked up in
    // dir_. timeout ends a vekrun that hangs after 120 s with status 124, which none of the tests
    // expects.
    return RunCommand("cd " + dir_ + " && timeout 120 " + vekrun_ + " " + args, withErrors);
  }
  // A class of twelve LOAD submissions: `right` of them store 48 49 at 0200, the rest 48 48.
  std::vector<std::string> WriteClass(int right) const {
    // Both records carry a correct checksum, so the wrong one loads and is only caught by the
    // memory step: 02+02+00+00+48+49 = 95 hex, and 100-95 = 6B; with 48 48 the sum is 94 and the
    // check byte 6C.
    return WriteClass(right, ":0202000048496B\r\n:00000001FF\r\n",
                      ":0202000048486C\r\n:00000001FF\r\n");
  }
  // The sum exercise: `right` of them hand in the example, the rest the greeting.
  std::vector<std::string> WriteProgramClass(int right) const {
    const std::string examples = std::string(VEK_DATA_DIR) + "/examples/";
    return WriteClass(right, Read(examples + "summe.hex"), Read(examples + "hallo.hex"));
  }
  std::vector<std::string> WriteClass(int right, const std::string& good,
                                      const std::string& bad) const {
    std::vector<std::string> names;
    // Counting from s10 to s21 keeps the names equally long. The first `right` files are good:
    // with 8, s10 to s17 pass and s18 to s21 fail, the order that Expected builds.
    for (int i = 0; i < 12; ++i) {
      const std::string name = "s" + std::to_string(i + 10) + ".hex";
      Write(name, i < right ? good : bad);
      names.push_back(name);
    }
    return names;
  }
  static std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
      text += " " + name;
    return text;
  }
  // The table's status for each submission, in its order.
  static std::vector<std::string> Statuses(const std::string& table,
                                           const std::vector<std::string>& names) {
    std::vector<std::string> statuses;
    for (const std::string& name : names) {
      // The name has to start a line, and its dots are escaped so that they match literally. From
      // "s18.hex     failed  3: ..." group 2 is "failed". The first row wins when a submission is
      // listed twice; one without a row becomes "missing", which keeps the result in step with
      // names.
      const std::regex row("(^|\n)" + std::regex_replace(name, std::regex("\\."), "\\.") +
                           " +(passed|failed|error) ");
      std::smatch match;
      statuses.push_back(std::regex_search(table, match, row) ? match.str(2) : "missing");
    }
    return statuses;
  }
  static std::vector<std::string> Expected(int right) {
    std::vector<std::string> statuses(12, "failed");
    // right has to lie between 0 and 12, or the fill runs past the vector.
    std::fill(statuses.begin(), statuses.begin() + right, "passed");
    return statuses;
  }

  std::string vekrun_;
  std::string dir_;
};

// One wrong call and the message it must start with. The name becomes part of the test's name, so
// it has to be unique and made of letters and digits.
struct BadInput {
  const char* name;
  const char* script;  // written as grade.vr
  const char* args;
  const char* error;  // the start of what vekrun says
};

class VekrunBadInput : public VekrunE2eTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(VekrunBadInput, IsToldWithItsPlaceAndStatus2) {
  Write("grade.vr", GetParam().script);
  Write("boards.txt", "# lab\nrfc2217://127.0.0.1:99999\n");
  Write("closed.txt", "board\n\nrfc2217://127.0.0.1:1\n");
  const auto result = Vekrun(GetParam().args);
  EXPECT_EQ(result.status, 2) << result.output;
  EXPECT_EQ(result.output.rfind(std::string("vekrun: ") + GetParam().error, 0), 0u)
      << result.output;
}

const BadInput kBadInputs[] = {
    {"UnknownStep", "reset\n\nlaod $FILE\n", "grade.vr a.hex", "grade.vr:3:1: unknown step"},
    {"BadAddress", "reset\ngo 01X0\n", "grade.vr", "grade.vr:2:4: bad address \"01X0\""},
    {"MissingFile", "reset\nload lib.hex\n", "grade.vr", "grade.vr:2:6: no file \"lib.hex\""},
    {"NoSubmission", "load $FILE\n", "grade.vr", "grade.vr:1:6: \"$FILE\" names the submission"},
    {"MissingScript", "", "nothere.vr", "nothere.vr: cannot be read"},
    {"BadStepOption", "", "-e reset -e 'go 1 2'", "-e:2:6: too many arguments"},
    {"LineNotOpened", "reset\n", "--com1=/dev/vekrun-no-such-tty grade.vr",
     "--com1: /dev/vekrun-no-such-tty"},
    {"ServerNotThere", "reset\n", "--com1=rfc2217://127.0.0.1:1 grade.vr",
     "--com1: rfc2217://127.0.0.1:1: "},
    {"BadBoardsLine", "reset\n", "--boards boards.txt grade.vr", "boards.txt:2:1: "},
    {"BoardNotThere", "reset\n", "--boards closed.txt grade.vr",
     "closed.txt:3: rfc2217://127.0.0.1:1: "},
    {"BadJobs", "reset\n", "--jobs 0 grade.vr", "--jobs needs a number"},
    {"UnknownOption", "reset\n", "--frobnicate grade.vr", "--frobnicate: unknown option"},
};

INSTANTIATE_TEST_SUITE_P(Cases, VekrunBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VekrunE2eTest, PrintsOnlyTheResultOnAPipeAndExitsByTheResults) {
  Write("grade.vr", "# the LOAD check\nreset\nload $FILE\nmemory 0200 48 49\n");
  const auto names = WriteClass(8);
  const auto result = Vekrun("--jobs 4 --junit report.xml grade.vr" + Join(names), false);
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_EQ(result.output.rfind("SUBMISSION  STATUS  FAILED STEP", 0), 0u) << result.output;
  EXPECT_EQ(result.output.find('\r'), std::string::npos);  // no progress line on a pipe
  EXPECT_EQ(Statuses(result.output, names), Expected(8)) << result.output;
  EXPECT_NE(result.output.find("s18.hex     failed  3: memory 0200 48 49"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("8 passed, 4 failed, 0 errors"), std::string::npos);
  const std::string junit = Read(dir_ + "/report.xml");
  EXPECT_NE(junit.find("<testsuite name=\"grade\" tests=\"12\" failures=\"4\" errors=\"0\""),
            std::string::npos)
      << junit;
  EXPECT_NE(junit.find("<failure message=\"step 3 (line 4: memory 0200 48 49): expected 0200: "
                       "48 49, read 48 48\">"),
            std::string::npos)
      << junit;

  const auto json = Vekrun("--json grade.vr s10.hex s21.hex", false);
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.output.rfind("{\"submission\":\"s10.hex\",\"status\":\"passed\",\"step\":null,"
                              "\"last_lines\":[],",
                              0),
            0u)
      << json.output;
  EXPECT_NE(json.output.find("\n{\"submission\":\"s21.hex\",\"status\":\"failed\",\"step\":3,"
                             "\"line\":4,\"source\":\"memory 0200 48 49\",\"expected\":\"0200: 48 "
                             "49, read 48 48\",\"last_lines\":["),
            std::string::npos)
      << json.output;
  EXPECT_EQ(Vekrun("grade.vr s10.hex s11.hex").status, 0);
}

// --- Real boards ------------------------------------------------------------------------

// The sum exercise's grading script with a pause: each run takes a while on the real clock,
// so a board killed while the class is graded dies in the middle of a run or between two.
std::string SlowScript() {
  std::ifstream in(std::string(VEK_DATA_DIR) + "/examples/summe.vr");
  // The pause is added as a line of its own, which needs summe.vr to end with a line break.
  return std::string(std::istreambuf_iterator<char>(in), {}) + "wait 0.4\n";
}

// Kills `board` once the transcripts show that runs have started on every board, then waits
// for vekrun's results.
vek::testing::CommandOutput KillHalfway(const std::function<vek::testing::CommandOutput()>& run,
                                        const std::string& transcripts, VekboardProcess& board) {
  vek::testing::CommandOutput result;
  // run blocks until vekrun has ended, so it gets its own thread. result is written there and read
  // only after the join.
  std::thread grading([&] { result = run(); });
  for (int i = 0; i < 600; ++i) {  // at most 60 s
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    size_t started = 0;
    if (std::filesystem::exists(transcripts))
      for (const auto& entry : std::filesystem::directory_iterator(transcripts))
        started += entry.is_regular_file();
    // Five files are more than the two or four boards of the callers. When the count is not
    // reached within the 60 s, the board is killed all the same.
    if (started >= 5) break;
  }
  board.Signal(SIGKILL);
  grading.join();
  return result;
}

TEST_F(VekrunE2eTest, SharesAClassOutOverRfc2217BoardsAndGivesAKilledBoardsRunToAnother) {
  if (!VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  // Port 0 lets the system pick a free one; address() then gives the URL that goes into
  // boards.txt.
  VekboardProcess first({"--rfc2217", "0"});
  VekboardProcess second({"--rfc2217", "0"});
  ASSERT_FALSE(first.address().empty());
  ASSERT_FALSE(second.address().empty());
  Write("boards.txt", "# the lab\n" + first.address() + "\n" + second.address() + "\n");
  Write("grade.vr", SlowScript());
  const auto names = WriteProgramClass(9);
  const auto result = KillHalfway(
      [&] {
        return Vekrun("--boards boards.txt --timeout 2 --transcript tr grade.vr" + Join(names),
                      false);
      },
      dir_ + "/tr", first);
  // The 1 comes from the three wrong submissions among the twelve. The killed board must not leave
  // an "error" or a missing row behind, which the next check would show.
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_EQ(Statuses(result.output, names), Expected(9)) << result.output;
  EXPECT_NE(result.output.find("(board taken out)"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("board 1 (" + first.address() + ") "), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("taken out, run given to another board\n  ran on board 2 (" +
                               second.address() + ")"),
            std::string::npos)
      << result.output;
}

// xfer's transfer over RFC 2217, whose modem lines carry the handshake, then the program runs.
TEST_F(VekrunE2eTest, SendsAProgramToAnRfc2217BoardAndRunsIt) {
  if (!VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  VekboardProcess board({"--rfc2217", "0"});
  ASSERT_FALSE(board.address().empty());
  const std::string examples = std::string(VEK_DATA_DIR) + "/examples/";
  // The sum program is to print 100 * 101 / 2 = 5050. The greeting program gets through the
  // transfer and the go as well and fails only at the sixth step, the expect for the sum.
  Write("send.vr",
        "reset\ntype X 0100\nexpect LADEADRESSE: 0100\nsend $FILE\ngo 0100\n"
        "expect \"^SUMME DER ZAHLEN 1 BIS 100 = 5050\" within 3\nend within 3\n");
  const auto result = Vekrun(
      "--com1=" + board.address() + " send.vr " + examples + "summe.bin " + examples + "hallo.bin",
      false);
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_EQ(Statuses(result.output, {examples + "summe.bin", examples + "hallo.bin"}),
            (std::vector<std::string>{"passed", "failed"}))
      << result.output;
  EXPECT_NE(result.output.find("failed  6: expect"), std::string::npos) << result.output;
}

// A board on a pseudo terminal keeps its line for all its runs: vekboard holds the terminal
// once a program lets go of it, so a line opened anew for each run would find it busy.
TEST_F(VekrunE2eTest, RunsOneSubmissionAfterAnotherOnABoardOnAPseudoTerminal) {
  if (!VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  VekboardProcess board({"--pty"});
  ASSERT_EQ(board.address().rfind("/dev/pts/", 0), 0u) << board.address();
  const std::string examples = std::string(VEK_DATA_DIR) + "/examples/";
  // The wrong program stands between two right ones, so the third run shows that the line still
  // works after a failure. summe.hex is listed twice, so the totals are checked and not Statuses,
  // which would find the first row both times.
  const auto result = Vekrun("--com1=" + board.address() + " " + examples + "summe.vr " + examples +
                                 "summe.hex " + examples + "hallo.hex " + examples + "summe.hex",
                             false);
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_NE(result.output.find("2 passed, 1 failed, 0 errors"), std::string::npos) << result.output;
}

// Four boards on socat cables behind one ser2net in RFC 2217 mode, as a lab serves them.
TEST_F(VekrunE2eTest, GradesAClassOnFourBoardsBehindSer2net) {
  for (const char* program : {"socat", "ser2net"})
    if (!ChildProcess::Available(program)) GTEST_SKIP() << program << " is not installed";
  if (!VekboardProcess::Built()) GTEST_SKIP() << "vekboard is not built";
  // Locals are destroyed in reverse order: the server first, then the boards, then the cables that
  // both hold open.
  std::vector<std::unique_ptr<ChildProcess>> cables;
  std::vector<std::unique_ptr<VekboardProcess>> boards;
  std::string config;
  std::string boardsFile;
  for (int i = 0; i < 4; ++i) {
    // Each socat joins two pseudo terminals under fixed link names: vekboard opens board0, ser2net
    // opens line0, and so on up to 3.
    const std::string end = dir_ + "/board" + std::to_string(i);
    const std::string line = dir_ + "/line" + std::to_string(i);
    cables.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{"socat", "pty,raw,echo=0,link=" + end,
                                 "pty,raw,echo=0,link=" + line},
        dir_ + "/socat" + std::to_string(i) + ".log"));
    // Waits up to 15 s for both links, since each end has to exist before vekboard or ser2net
    // opens it.
    for (int wait = 0;
         wait < 150 && !(std::filesystem::exists(end) && std::filesystem::exists(line)); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists(line));
    boards.push_back(std::make_unique<VekboardProcess>(std::vector<std::string>{"--device", end}));
    ASSERT_EQ(boards.back()->address(), end);
    const int port = vek::testing::FreeLoopbackPort();
    // One connection per board. local makes ser2net ignore the modem lines, which a pseudo
    // terminal does not have, and kickolduser lets a new connection take over a port that an old
    // one still holds.
    config += "connection: &board" + std::to_string(i) + "\n" +
              "  accepter: telnet(rfc2217),tcp,127.0.0.1," + std::to_string(port) + "\n" +
              "  connector: serialdev," + line + ",9600n81,local\n" +
              "  options:\n    kickolduser: true\n";
    boardsFile += "rfc2217://127.0.0.1:" + std::to_string(port) + ",no-modem-lines\n";
  }
  Write("ser2net.yaml", config);
  // -n keeps ser2net in the foreground, so that ChildProcess holds the server itself and Stop
  // reaches it; -u turns off UUCP lock files.
  ChildProcess server(
      {"ser2net", "-n", "-u", "-c", dir_ + "/ser2net.yaml", "-P", dir_ + "/ser2net.pid"},
      dir_ + "/ser2net.log");
  std::smatch port;
  std::regex_search(boardsFile, port, std::regex(":([0-9]+),"));
  ASSERT_TRUE(vek::testing::WaitForListener(std::stoi(port.str(1)))) << Read(dir_ + "/ser2net.log");
  Write("boards.txt", boardsFile);
  Write("grade.vr", SlowScript());
  const auto names = WriteProgramClass(10);
  // boards[2] is the third entry of boards.txt, hence board 3 in the output. Only the process
  // behind the cable dies, while socat and ser2net stay up, so the line goes silent. In the RFC
  // 2217 test above, the killed process is the server itself.
  const auto result = KillHalfway(
      [&] {
        return Vekrun("--boards boards.txt --timeout 2 --transcript tr grade.vr" + Join(names),
                      false);
      },
      dir_ + "/tr", *boards[2]);
  server.Stop();
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_EQ(Statuses(result.output, names), Expected(10)) << result.output;
  EXPECT_NE(result.output.find("board 3 (rfc2217://127.0.0.1:"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("taken out, run given to another board"), std::string::npos)
      << result.output;
}

}  // namespace
