// Scripts run on fresh simulated boards, on the virtual clock: the monitor's own commands, the
// LOAD and SAVE with vekmon's rules, the file receiver with xfer's handshake, and the results a
// class's submissions come to, with as many boards at once as without.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "board/board_memory.h"
#include "board/intel_hex.h"
#include "vekrun/report/report.h"
#include "vekrun/running/run_pool.h"

namespace {

using vekrun::RunResult;
using vekrun::RunStatus;

class RunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own, so test runs side by side (other build trees) never share one.
    char pattern[] = "/tmp/vekrun-runs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs `script` once per submission (none: once) on simulated boards.
  std::vector<RunResult> Run(const std::string& script, std::vector<std::string> submissions = {},
                             int jobs = 1, std::vector<std::string> boardOptions = {}) {
    vekrun::RunPlan plan;
    auto parsed = vekrun::ParseScript(script, "test.vr");
    EXPECT_FALSE(parsed.error) << parsed.error->Text();
    plan.script = parsed.script;
    plan.submissions = submissions.empty() ? std::vector<std::string>{""} : submissions;
    plan.boards.push_back({.setting = {.kind = host::ComSetting::Kind::Board},
                           .label = "simulated board",
                           .origin = "--com1"});
    for (const std::string& option : boardOptions)
      EXPECT_EQ(board::ParseBoardOption(option, plan.boardOptions), "");
    plan.jobs = jobs;
    plan.transcriptDir = transcripts_;
    return vekrun::RunAll(plan);
  }
  static std::string Describe(const RunResult& r) {
    return r.submission + " " + vekrun::StatusName(r.status) + " step " +
           std::to_string(r.failedStep) + ": " + r.expected + "\n" + r.lastLines;
  }

  std::filesystem::path dir_;
  std::string transcripts_;
};

TEST_F(RunsTest, DrivesTheMonitorsOwnCommands) {
  const std::string saved = Path("demo.hex");
  const auto results =
      Run("reset\n"
          "type M\n"
          "expect \"ADRESSE: $\"\n"
          "type 0300\n"
          "type H\n"
          "type 11 22 33\n"
          "expect \"DATEN: 11 22 33\\r\\nDATEN: \"\n"
          "keys \\e\n"
          "expect \\x07\n"
          "memory 0300 11 22 33\n"
          "type D 0300 0302\n"
          "expect \"0300  11 22 33 \\r\\n\"\n"
          "save 0100 013F " +
          saved +
          "\n"
          "type X 0480\n"
          "expect \"LADEADRESSE: 0480\"\n");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].status, RunStatus::kPassed) << Describe(results[0]);
  // The capture is what vekmon writes: the board's records with CR LF line ends.
  board::BoardMemory memory{};
  board::PowerUpMemory(memory);
  std::string expected;
  for (const std::string& record : board::HexDataRecords(memory, 0x0100, 0x013F))
    expected += record + "\r\n";
  EXPECT_EQ(Read(saved), expected + ":00000001FF\r\n");
}

TEST_F(RunsTest, AFailedWaitNamesTheStepWhatItWaitedForAndTheBoardsLastLines) {
  const auto results =
      Run("reset\n"
          "type D 0100 0100\n"
          "expect NOT THERE within 1.5\n"
          "type never typed\n");
  ASSERT_EQ(results.size(), 1u);
  const RunResult& r = results[0];
  EXPECT_EQ(r.status, RunStatus::kFailed);
  EXPECT_EQ(r.failedStep, 3);
  EXPECT_EQ(r.stepLine, 3);
  EXPECT_EQ(r.stepSource, "expect NOT THERE within 1.5");
  EXPECT_EQ(r.expected, "/NOT THERE/; nothing matched in time");
  EXPECT_NE(r.lastLines.find("0100  BE \nKMD >\n"), std::string::npos) << r.lastLines;
  EXPECT_GE(r.seconds, 1.5);  // the board's clock, not the host's
  EXPECT_LT(r.seconds, 2.5);
}

TEST_F(RunsTest, PatchesTheBoardAndReadsThePatchBack) {
  const auto results = Run("reset\npatch\nmemory FC87 43 00 C3 52 00\n");
  EXPECT_EQ(results[0].status, RunStatus::kPassed) << Describe(results[0]);
  const auto silent = Run("reset\npatch\n", {}, 1, {"--board-stop-echo-after=3"});
  EXPECT_EQ(silent[0].failedStep, 2) << Describe(silent[0]);
  EXPECT_EQ(silent[0].expected, "an echo of byte 4 (C) of the patch");
}

TEST_F(RunsTest, ABoardThatNeverAnswersFailsTheReset) {
  const auto results = Run("reset\ntype D\n", {}, 1, {"--board-silent"});
  EXPECT_EQ(results[0].status, RunStatus::kFailed);
  EXPECT_EQ(results[0].failedStep, 1);
  EXPECT_EQ(results[0].expected, "BEL (07) in answer to ESC; the board did not answer");
}

// xfer's transfer to the file receiver at the address X set, and the board's faults seen from
// the PC side.
TEST_F(RunsTest, SendsAFileToTheReceiverUnderTheModemLineHandshake) {
  const std::string file = Write("prog.bin", std::string("\x90\x90\xCD\x20\x00\xFF", 6));
  const std::string script =
      "reset\n"
      "type X 0300\n"
      "expect LADEADRESSE: 0300\n"
      "send $FILE\n"
      "memory 0300 90 90 CD 20 00 FF\n";
  struct Case {
    std::vector<std::string> options;
    RunStatus status;
    int step;
    const char* expected;
  };
  const Case cases[] = {
      {{}, RunStatus::kPassed, 0, ""},
      {{"--board-no-ack"}, RunStatus::kFailed, 4, "the board's receipt (CTS off); CTS stayed on"},
      {{"--board-not-ready"}, RunStatus::kFailed, 1, "BEL (07)"},
      {{"--board-deaf"}, RunStatus::kFailed, 4, "the board to take byte 1 of 6"},
  };
  for (const Case& c : cases) {
    const auto results = Run(script, {file}, 1, c.options);
    const std::string what = c.options.empty() ? "no fault" : c.options[0];
    EXPECT_EQ(results[0].status, c.status) << what << ": " << Describe(results[0]);
    EXPECT_EQ(results[0].failedStep, c.step) << what << ": " << Describe(results[0]);
    EXPECT_EQ(results[0].expected.rfind(c.expected, 0), 0u) << what << ": " << Describe(results[0]);
  }
}

// A class's LOAD submissions: the table's statuses and failed steps, in the submissions'
// order, the same with four boards at once as with one.
TEST_F(RunsTest, GradesSubmissionsTheSameWithOneBoardOrFourAtOnce) {
  struct Submission {
    const char* name;
    const char* contents;  // nullptr: the file is missing; "/": a folder
    RunStatus status;
    int step;
    const char* expected;
  };
  const Submission kClass[] = {
      {"anna.hex", ":0202000048496B\r\n:00000001FF\r\n", RunStatus::kPassed, 0, ""},
      {"bert.hex", ":0202000048486C\r\n:00000001FF\r\n", RunStatus::kFailed, 3,
       "0200: 48 49, read 48 48"},
      {"carl.hex", ":0202000048496C\r\n:00000001FF\r\n", RunStatus::kFailed, 2,
       "an Intel HEX file to load: "},
      {"dora.hex", nullptr, RunStatus::kFailed, 2, "an Intel HEX file to load: cannot open "},
      {"emil.hex", ":020200004849 6B\r\n", RunStatus::kFailed, 2, "an Intel HEX file to load: "},
      {"fina.hex", "", RunStatus::kFailed, 2, "an Intel HEX file to load: "},
      // vekmon's test skips a line's first character; the board does not.
      {"gert.hex", ";0202000048496B\r\n:00000001FF\r\n", RunStatus::kFailed, 2,
       "\"GELADEN: aaaa-bbbb\"; the board answered \"*** PRUEFSUMMENFEHLER IN ZEILE 1\""},
      {"hans.hex", ":0102010049B3\n:0102000048B5\n:00000001FF\n", RunStatus::kPassed, 0, ""},
      {"ines.hex", "/", RunStatus::kFailed, 2, "an Intel HEX file to load: cannot open "},
  };
  std::vector<std::string> submissions;
  for (const Submission& s : kClass) {
    submissions.push_back(Path(s.name));
    if (s.contents && std::string(s.contents) == "/") {  // a folder where a file should be
      std::filesystem::create_directory(Path(s.name));
    } else if (s.contents) {
      Write(s.name, s.contents);
    }
  }
  const std::string script = "reset\nload $FILE\nmemory 0200 48 49\n";
  const auto one = Run(script, submissions, 1);
  const auto four = Run(script, submissions, 4);
  ASSERT_EQ(one.size(), std::size(kClass));
  ASSERT_EQ(four.size(), std::size(kClass));
  for (size_t i = 0; i < std::size(kClass); ++i) {
    const Submission& s = kClass[i];
    for (const auto* results : {&one, &four}) {
      const RunResult& r = (*results)[i];
      EXPECT_EQ(r.submission, Path(s.name));
      EXPECT_EQ(r.status, s.status) << Describe(r);
      EXPECT_EQ(r.failedStep, s.step) << Describe(r);
      EXPECT_EQ(r.expected.rfind(s.expected, 0), 0u) << Describe(r);
    }
    EXPECT_EQ(one[i].expected, four[i].expected);
    EXPECT_EQ(one[i].seconds, four[i].seconds);  // the virtual clock: deterministic
  }
}

TEST_F(RunsTest, KeepsEachRunsBytesBothWaysInATranscript) {
  transcripts_ = Path("transcripts");
  std::filesystem::create_directories(transcripts_);
  const std::string file = Write("anna.hex", ":00000001FF\n");
  Run("reset\ntype D 0100 0100\nexpect 0100  BE\n", {file, file});
  const std::string first = Read(transcripts_ + "/001-anna.hex.log");
  EXPECT_NE(first.find("> <1B>\n"), std::string::npos) << first;
  EXPECT_NE(first.find(" < <07><0A><0D>KMD >\n"), std::string::npos) << first;
  EXPECT_NE(first.find(" < <0D><0A>0100  BE "), std::string::npos) << first;
  EXPECT_TRUE(std::filesystem::exists(transcripts_ + "/002-anna.hex.log"));
}

}  // namespace

namespace {

// 8088 programs at 0100, written as their bytes: the class's "6 x 7" exercise.
std::vector<uint8_t> Product(uint8_t factor, bool print) {
  std::vector<uint8_t> code = {
      0xB0, 0x06,          // mov al,6
      0xB3, factor,        // mov bl,factor
      0xF6, 0xE3,          // mul bl
      0xA2, 0x00,   0x03,  // mov [0300],al
      0xD4, 0x0A,          // aam: the two digits in ah and al
      0x05, 0x30,   0x30,  // add ax,3030h
      0x88, 0xC3,          // mov bl,al
  };
  if (print) {
    code.insert(code.end(), {
                                0x88, 0xE0,  // mov al,ah
                                0xB4, 0x0E,  // mov ah,0Eh
                                0xCD, 0x10,  // int 10h: the tens
                                0x88, 0xD8,  // mov al,bl
                                0xB4, 0x0E,  // mov ah,0Eh
                                0xCD, 0x10,  // int 10h: the ones
                            });
  }
  code.insert(code.end(), {0xCD, 0x20});  // int 20h
  return code;
}

std::string HexFile(const std::vector<uint8_t>& code) {
  std::string text;
  for (size_t at = 0; at < code.size(); at += 16) {
    board::HexRecord record;
    record.address = static_cast<uint16_t>(0x0100 + at);
    record.data.assign(code.begin() + static_cast<std::ptrdiff_t>(at),
                       code.begin() + static_cast<std::ptrdiff_t>(std::min(at + 16, code.size())));
    text += board::FormatHexRecord(record) + "\r\n";
  }
  return text + ":00000001FF\r\n";
}

}  // namespace

// A class's programs, run on the board: right ones, a wrong result, an endless loop, a file
// with a bad checksum, a missing file and one that never prints, with one board and four.
TEST_F(RunsTest, GradesAClassOfProgramsRunOnTheBoard) {
  if (Run("reset\ngo 0100\nexpect \"AX=[0-9A-F]{4}\" within 3\n")[0].status != RunStatus::kPassed)
    GTEST_SKIP() << "the simulated board does not run code";
  std::string badSum = HexFile(Product(7, true));
  badSum[badSum.find("\r\n") - 1] ^= 1;
  struct Submission {
    const char* name;
    std::optional<std::string> file;
    int step;  // 0: passes
    const char* expected;
  };
  const std::string right = HexFile(Product(7, true));
  const Submission kClass[] = {
      {"anna.hex", right, 0, ""},
      {"bert.hex", right, 0, ""},
      {"carl.hex", HexFile(Product(8, true)), 4, "/42/; nothing matched in time"},
      {"dora.hex", right, 0, ""},
      {"emil.hex", HexFile({0xEB, 0xFE}), 4, "/42/; nothing matched in time"},
      {"fina.hex", right, 0, ""},
      {"gert.hex", badSum, 2, "an Intel HEX file to load: "},
      {"hans.hex", right, 0, ""},
      {"ilse.hex", std::nullopt, 2, "an Intel HEX file to load: cannot open "},
      {"jan.hex", HexFile(Product(7, false)), 4, "/42/; nothing matched in time"},
      {"karl.hex", HexFile(Product(5, true)), 4, "/42/; nothing matched in time"},
      {"lena.hex", right, 0, ""},
  };
  std::vector<std::string> submissions;
  for (const Submission& s : kClass) {
    submissions.push_back(Path(s.name));
    if (s.file) Write(s.name, *s.file);
  }
  const std::string script =
      "reset\nload $FILE\ngo 0100\nexpect 42 within 2\nend within 2\nmemory 0300 2A\n";
  const auto one = Run(script, submissions, 1);
  const auto four = Run(script, submissions, 4);
  ASSERT_EQ(one.size(), std::size(kClass));
  ASSERT_EQ(four.size(), std::size(kClass));
  for (size_t i = 0; i < std::size(kClass); ++i) {
    for (const auto* results : {&one, &four}) {
      const RunResult& r = (*results)[i];
      EXPECT_EQ(r.submission, Path(kClass[i].name));
      EXPECT_EQ(r.status, kClass[i].step ? RunStatus::kFailed : RunStatus::kPassed) << Describe(r);
      EXPECT_EQ(r.failedStep, kClass[i].step) << Describe(r);
      EXPECT_EQ(r.expected.rfind(kClass[i].expected, 0), 0u) << Describe(r);
    }
    EXPECT_EQ(one[i].seconds, four[i].seconds) << kClass[i].name;
  }
  // The table a teacher reads is the same to the byte.
  EXPECT_EQ(vekrun::FormatTable(one), vekrun::FormatTable(four));
  EXPECT_NE(vekrun::FormatTable(one).find("  failed  4: expect 42 within 2  "), std::string::npos)
      << vekrun::FormatTable(one);
}

// The grading scripts shipped with the examples pass the examples and fail the others at the
// step that checks what the program prints.
TEST_F(RunsTest, TheExamplesGradingScriptsPassTheirExamplesOnly) {
  const std::string examples = std::string(VEK_DATA_DIR) + "/examples/";
  struct Case {
    const char* script;
    const char* submission;
    int step;  // 0: passes
  };
  const Case kCases[] = {
      {"echo.vr", "echo.hex", 0},
      {"echo.vr", "summe.hex", 5},
      {"summe.vr", "summe.hex", 0},
      {"summe.vr", "hallo.hex", 4},
  };
  for (const Case& c : kCases) {
    const std::string script = Read(examples + c.script);
    ASSERT_FALSE(script.empty()) << c.script;
    const auto results = Run(script, {examples + c.submission});
    EXPECT_EQ(results[0].failedStep, c.step)
        << c.script << " on " << c.submission << ": " << Describe(results[0]);
  }
}

// The end step reads the board's register line and its words for a program stopped by a fault.
TEST_F(RunsTest, TheEndStepChecksRegistersAndFaults) {
  if (Run("reset\ngo 0100\nexpect \"AX=[0-9A-F]{4}\" within 3\n")[0].status != RunStatus::kPassed)
    GTEST_SKIP() << "the simulated board does not run code";
  const std::string product = Write("product.hex", HexFile(Product(7, true)));
  const std::string halt = Write("halt.hex", HexFile({0xFA, 0xF4}));  // cli; hlt
  struct Case {
    std::string submission;
    const char* end;
    const char* expected;  // "": passes
  };
  const Case kCases[] = {
      {product, "end ax=0e32 within 2", ""},
      {product, "end AX=0E32 BX=0033", "BX=0033, got BX=0032"},
      {halt, "end", "the program to end by itself; the board said \"*** HALT BEI 0000:0101"},
  };
  for (const Case& c : kCases) {
    const auto results =
        Run(std::string("reset\nload $FILE\ngo 0100\n") + c.end + "\n", {c.submission});
    EXPECT_EQ(results[0].failedStep, *c.expected ? 4 : 0) << c.end << ": " << Describe(results[0]);
    EXPECT_EQ(results[0].expected.rfind(c.expected, 0), 0u)
        << c.end << ": " << Describe(results[0]);
  }
}

// A board whose line no longer opens is taken out; with none left, the runs are errors that
// say so, each naming the board that was taken out.
TEST_F(RunsTest, RunsWithEveryBoardTakenOutAreErrors) {
  vekrun::RunPlan plan;
  plan.script = vekrun::ParseScript("reset\n", "t.vr").script;
  plan.submissions = {"a.hex", "b.hex"};
  host::ComSetting nowhere;
  std::string error;
  ASSERT_TRUE(host::ParseComSetting("rfc2217://127.0.0.1:1", nowhere, error)) << error;
  plan.boards.push_back({.setting = nowhere, .label = "rfc2217://127.0.0.1:1", .origin = "b:1"});
  const auto results = vekrun::RunAll(plan);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].status, RunStatus::kError);
  EXPECT_EQ(results[0].expected, "a board to run on; every board was taken out");
  ASSERT_EQ(results[0].notes.size(), 1u);
  EXPECT_EQ(results[0].notes[0].rfind("board 1 (rfc2217://127.0.0.1:1) b:1: ", 0), 0u)
      << results[0].notes[0];
  EXPECT_EQ(results[1].status, RunStatus::kError);
  EXPECT_TRUE(results[1].notes.empty());  // it never reached a board
}

// A program that floods the line: the pattern is looked for in the last stretch of what came,
// so the regular expression library's matcher, which recurses per character, keeps within the
// thread's stack.
TEST_F(RunsTest, APatternOnAFloodOfOutputIsFound) {
  if (Run("reset\ngo 0100\nexpect \"AX=[0-9A-F]{4}\" within 3\n")[0].status != RunStatus::kPassed)
    GTEST_SKIP() << "the simulated board does not run code";
  const std::string flood = Write("flood.hex", HexFile({
                                                   0xB9, 0x40, 0x9C,  // mov cx,40000
                                                   0xB8, 0x78, 0x0E,  // mov ax,0E78h: "x"
                                                   0xCD, 0x10,        // int 10h
                                                   0xE2, 0xF9,        // loop
                                                   0xB8, 0x42, 0x0E,  // mov ax,0E42h: "B"
                                                   0xCD, 0x10,        // int 10h
                                                   0xCD, 0x20,        // int 20h
                                               }));
  const auto results =
      Run("reset\nload $FILE\ngo 0100\nexpect \"x.*B\" within 60\nend within 5\n", {flood});
  EXPECT_EQ(results[0].status, RunStatus::kPassed) << Describe(results[0]);
}

// vekmon's record test on the capture: a record with a wrong digit fails a save and a memory
// read-back alike.
TEST_F(RunsTest, ACapturedRecordWithABadChecksumFailsTheStep) {
  const auto results =
      Run("reset\nsave 0100 013F " + Path("f.hex") + "\n", {}, 1, {"--board-flip-record=2"});
  EXPECT_EQ(results[0].failedStep, 2) << Describe(results[0]);
  EXPECT_EQ(results[0].expected.rfind("records with good checksums; record 2 is bad: :10011000", 0),
            0u)
      << Describe(results[0]);
  const auto memory = Run("reset\nmemory 0100 BE 20\n", {}, 1, {"--board-flip-record=1"});
  EXPECT_EQ(memory[0].failedStep, 2) << Describe(memory[0]);
}
