// The monitor's SAVE and LOAD of 32 KiB (0100-80FF) at 9600 baud, the whole program driven by
// keys as a person types them, twice: on the virtual clock against the board in this process,
// and on the real clock against `vekboard --pty` in a process of its own. Each transfer's time
// against the floor the protocol sets (the line time of its bytes and its fixed pauses), and
// the CPU time the program took against that time. The SAVE file must hold the board's bytes,
// and the LOAD of the file, inverted first, must leave them inverted in the board's memory.
//
// bench_hex_transfer [--virtual | --real] [--kib=N]: one run only; N KiB from 0100 (1..32).
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_goals.h"
#include "bench_support.h"
#include "board/hex_file.h"
#include "board/intel_hex.h"
#include "console/console.h"
#include "pc/bios/key_words.h"
#include "pc/machine/machine.h"
#include "session/pc_assembly.h"
#include "transfer_board_ends.h"
#include "vekmon/core/monitor.h"
#include "vekmon/files/setup_file.h"
#include "vekmon/terminal/startup.h"

namespace {

constexpr pc::Nanos kPoll = 10 * pc::kMillisecond;
constexpr pc::Nanos kKeyGap = 80 * pc::kMillisecond;
constexpr pc::Nanos kRunLimit = 600 * pc::kSecond;
constexpr uint16_t kFirst = 0x0100;
constexpr int kMaxKib = 32;
constexpr char kFileName[] = "SAVE.HEX";
constexpr pc::Nanos kCapturePauses = 2 * pc::kSecond;
constexpr pc::Nanos kSendPause = pc::kSecond;
constexpr pc::Nanos kShortestRecordPause = 50 * pc::kMillisecond;
constexpr pc::Nanos kBareReaderTime = 5 * pc::kSecond;

enum class Clocks { kVirtual, kReal };

double Seconds(pc::Nanos nanos) {
  return static_cast<double>(nanos) / pc::kSecond;
}

// One transfer as the monitor runs it: armed by the board's command line, started when the
// board's line that ends the arming arrives, done when TransferState is back at 0. Its times
// are the host's on the real clock, read when the script looks.
struct Transfer {
  bool armed = false;
  pc::Nanos start = -1;
  pc::Nanos end = -1;
  double cpuStart = 0;
  double cpuEnd = 0;
  uint64_t wakeUpsStart = 0, wakeUps = 0;
  long sleepsStart = 0, sleeps = 0;  // the process's voluntary context switches
  uint64_t toPcStart = 0, toBoardStart = 0, toPc = 0, toBoard = 0;
  bool Done() const { return end >= 0; }
};

struct LimitReached {};

// What one wake-up per character costs on this host without any program round it: a bare
// loop that waits in ppoll on a pty and reads what came, fed by a thread one byte per
// character time. The share of a core its thread used.
double BareReaderPercent(pc::Nanos charTime, pc::Nanos duration) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  const auto count = static_cast<size_t>(duration / charTime);
  std::thread writer([master, charTime, count] {
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (size_t i = 0; i < count; ++i) {
      next.tv_nsec += charTime;
      next.tv_sec += next.tv_nsec / pc::kSecond;
      next.tv_nsec %= pc::kSecond;
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
      const uint8_t byte = 0x55;
      if (write(master, &byte, 1) != 1) return;
    }
  });
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = bench::CpuSeconds(RUSAGE_THREAD);
  uint8_t buffer[256];
  for (size_t got = 0; got < count;) {
    pollfd ready{slave, POLLIN, 0};
    const timespec bound{1, 0};
    if (ppoll(&ready, 1, &bound, nullptr) <= 0) break;
    const ssize_t n = read(slave, buffer, sizeof buffer);
    if (n > 0) got += static_cast<size_t>(n);
  }
  const double cpu = bench::CpuSeconds(RUSAGE_THREAD) - cpuStart;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  writer.join();
  close(master);
  close(slave);
  return 100.0 * cpu / wall;
}

// The monitor's platform: drive C: on `dir` with the installed data beneath it.
session::PcOptions PlatformOptions(Clocks clocks, const std::string& dir) {
  return {.clock = clocks == Clocks::kReal ? session::PcClock::kReal : session::PcClock::kVirtual,
          .startIn = dir,
          .dataLayers = {VEK_DATA_DIR}};
}

std::string MakeDir() {
  char pattern[] = "/tmp/vekmon-bench-XXXXXX";
  return mkdtemp(pattern);
}

// The board's memory at the start: the power-up contents with a pseudo-random range on top.
board::BoardMemory StartMemory(uint16_t last) {
  board::BoardMemory memory{};
  board::PowerUpMemory(memory);
  for (int a = kFirst; a <= last; ++a)
    memory[a] = static_cast<uint8_t>(std::minstd_rand(a)());
  return memory;
}

// Every data byte of the file's records inverted, each record kept in place with its checksum
// made anew, so the LOAD sends as many bytes as the SAVE took and its result shows in memory.
std::string InvertRecords(std::string text) {
  for (size_t at = text.find(':'); at != std::string::npos; at = text.find(':', at + 1)) {
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    std::optional<board::HexRecord> record = board::ParseHexRecord(text.substr(at, end - at));
    if (!record || record->type != board::kHexData) continue;
    for (uint8_t& byte : record->data)
      byte = static_cast<uint8_t>(~byte);
    text.replace(at, end - at, board::FormatHexRecord(*record));
  }
  return text;
}

class TransferBench {
 public:
  TransferBench(Clocks clocks, uint16_t last)
      : clocks_(clocks),
        last_(last),
        startMemory_(StartMemory(last)),
        pc_(PlatformOptions(clocks, dir_)) {
    std::snprintf(monitor_.start.StartDirectory, vekmon::kPathSize, "C:\\");
  }
  ~TransferBench() {
    if (link_) pc_.uart(1).AttachLink(nullptr);
    std::filesystem::remove_all(dir_);
  }

  int Run();

 private:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  bool StartBoard();
  void WriteSetup();
  void Script();
  void Poll();
  pc::Nanos NextPollTime();
  void Begin(Transfer& t);
  void Finish(Transfer& t);
  void Watch(Transfer& transfer, const std::vector<uint16_t>& nameKeys);
  void WaitForText(const std::string& text);
  void WaitForCursorLine(const std::string& text);
  void Type(const std::string& text);
  void Key(uint16_t word);
  void Pause(pc::Nanos duration);
  void Do(std::function<void()> act) {
    steps_.push_back({[] { return true; }, std::move(act)});
  }
  bool ScreenHas(const std::string& text, int onlyRow = -1);
  std::string Row(int row);
  void PrepareLoad();
  bool RunProgram();
  bool CheckMemoryAfter();
  void Report(const char* what, const Transfer& t, pc::Nanos pauses, uint64_t floorBytes,
              double goal);

  Clocks clocks_;
  uint16_t last_;
  board::BoardMemory startMemory_;
  std::string dir_ = MakeDir();
  session::Pc pc_;
  pc::Machine& machine_ = pc_.machine();
  std::unique_ptr<bench::BoardEnd> board_;
  std::unique_ptr<bench::CountingLink> link_;  // on COM1 until the bench ends
  console::Console console_{machine_};
  vekmon::Monitor monitor_{machine_, console_};
  std::deque<Step> steps_;
  Transfer save_, load_;
  std::vector<uint16_t> pendingNameKeys_;
  Transfer* watched_ = nullptr;
  pc::Nanos limit_ = 0;
  bool savedExactly_ = false;
  uint64_t loadRecords_ = 0;
  double bareReaderPercent_ = 0;  // on the real clock: what a wake-up per character costs
  bench::Goals goals_;
};

std::string TransferBench::Row(int row) {
  std::string line;
  for (int col = 0; col < machine_.video().columns(); ++col)
    line += static_cast<char>(machine_.video().CharAt(row, col));
  return line;
}

bool TransferBench::ScreenHas(const std::string& text, int onlyRow) {
  for (int row = 0; row < machine_.video().rows(); ++row) {
    if ((onlyRow < 0 || row == onlyRow) && Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void TransferBench::WaitForText(const std::string& text) {
  steps_.push_back({[this, text] { return ScreenHas(text); }, nullptr});
}
void TransferBench::WaitForCursorLine(const std::string& text) {
  steps_.push_back(
      {[this, text] { return ScreenHas(text, machine_.video().CursorRow()); }, nullptr});
}

// Keys as a person types them: the monitor drops a key that comes within 30 ms of the last.
void TransferBench::Type(const std::string& text) {
  for (char c : text)
    Key(pc::keys::ForChar(static_cast<uint8_t>(c)));
}
void TransferBench::Key(uint16_t word) {
  auto due = std::make_shared<pc::Nanos>(-1);
  steps_.push_back({[this, due] {
                      if (*due < 0) *due = machine_.Now() + kKeyGap;
                      return machine_.Now() >= *due;
                    },
                    [this, word] { machine_.keyboard().PushKey(word); }});
}

void TransferBench::Pause(pc::Nanos duration) {
  auto due = std::make_shared<pc::Nanos>(-1);
  steps_.push_back({[this, due, duration] {
                      if (*due < 0) *due = machine_.Now() + duration;
                      return machine_.Now() >= *due;
                    },
                    nullptr});
}

// The file name is typed ahead the moment the transfer starts, so no typing time counts.
void TransferBench::Watch(Transfer& transfer, const std::vector<uint16_t>& nameKeys) {
  Do([this, &transfer, nameKeys] {
    watched_ = &transfer;
    pendingNameKeys_ = nameKeys;
  });
}

void TransferBench::Begin(Transfer& t) {
  t.start = machine_.clock().HostNow();
  t.cpuStart = bench::CpuSeconds();
  t.wakeUpsStart = machine_.wakeUps();
  t.sleepsStart = bench::Sleeps();
  t.toPcStart = link_->toPc;
  t.toBoardStart = link_->toBoard;
  for (uint16_t word : pendingNameKeys_)
    machine_.keyboard().PushKey(word);
}

void TransferBench::Finish(Transfer& t) {
  t.end = machine_.clock().HostNow();
  t.cpuEnd = bench::CpuSeconds();
  t.wakeUps = machine_.wakeUps() - t.wakeUpsStart;
  t.sleeps = bench::Sleeps() - t.sleepsStart;
  t.toPc = link_->toPc - t.toPcStart;
  t.toBoard = link_->toBoard - t.toBoardStart;
}

void TransferBench::Poll() {
  if (machine_.Now() >= limit_) throw LimitReached{};
  const vekmon::TerminalState& t = monitor_.term;
  if (watched_ && t.PendingTransfer != vekmon::kPendingNone) watched_->armed = true;
  if (watched_ && watched_->armed && watched_->start < 0 &&
      t.PendingTransfer == vekmon::kPendingNone) {
    Begin(*watched_);
  } else if (watched_ && watched_->start >= 0 && t.TransferState == vekmon::kTransferIdle) {
    Finish(*watched_);
    watched_ = nullptr;
  }
  while (!steps_.empty() && steps_.front().ready()) {
    if (steps_.front().act) steps_.front().act();
    steps_.pop_front();
  }
  machine_.scheduler().Schedule(NextPollTime(), [this] { Poll(); });
}

// The script looks at the instants of the timer's ticks: while the monitor needs its tick, a
// wake-up serves both, so the script adds no wake-up of its own to what it measures.
pc::Nanos TransferBench::NextPollTime() {
  for (int n = 1; n <= 2; ++n) {
    const pc::Nanos tick = machine_.pit().Channel0PulseTime(n);
    if (tick > machine_.Now() && tick <= machine_.Now() + kPoll) return tick;
  }
  return machine_.Now() + kPoll;
}

// The SAVE file must hold the board's range and nothing else; the LOAD then sends it inverted.
void TransferBench::PrepareLoad() {
  const std::string path = dir_ + "/" + kFileName;
  board::BoardMemory saved{};
  const std::string error = board::LoadHexFile(path, saved);
  board::BoardMemory expected{};
  std::copy(startMemory_.begin() + kFirst, startMemory_.begin() + last_ + 1,
            expected.begin() + kFirst);
  savedExactly_ = error.empty() && saved == expected;
  std::ifstream in(path, std::ios::binary);
  const std::string file(std::istreambuf_iterator<char>(in), {});
  in.close();
  loadRecords_ = static_cast<uint64_t>(std::count(file.begin(), file.end(), ':'));
  std::printf("%s: %zu bytes, %llu records, %s\n", kFileName, file.size(),
              static_cast<unsigned long long>(loadRecords_),
              savedExactly_ ? "the board's bytes exactly" : "NOT the board's bytes");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << InvertRecords(file);
}

void TransferBench::Script() {
  std::vector<uint16_t> name;
  for (const char* p = kFileName; *p; ++p)
    name.push_back(pc::keys::ForChar(static_cast<uint8_t>(*p)));
  name.push_back(pc::keys::kEnter);

  WaitForText("F10");
  Key(pc::keys::kEnter);
  WaitForCursorLine("KMD >");
  Watch(save_, name);
  Type("SAVE\r");
  WaitForCursorLine("VON");
  Type(board::HexWord(kFirst) + "\r");
  WaitForCursorLine("BIS");
  Type(board::HexWord(last_) + "\r");
  steps_.push_back({[this] { return save_.Done(); }, nullptr});
  WaitForCursorLine("KMD >");
  Do([this] { PrepareLoad(); });
  // The capture's last second of silence is still counting down, and the monitor drops keys
  // for the board until it has run out.
  Pause(pc::kSecond + 500 * pc::kMillisecond);
  // The name from the SAVE is offered again: Enter takes it.
  Watch(load_, {pc::keys::kEnter});
  Type("LOAD\r");
  steps_.push_back({[this] { return load_.Done(); }, nullptr});
  WaitForCursorLine("KMD >");
  Key(pc::keys::F(10));
}

void TransferBench::WriteSetup() {
  vekmon::MonitorSetup setup;
  vekmon::SetDefaultSetup(setup);
  setup.BaudRate = 9600;
  vekmon::WriteSetupFile(monitor_, setup, "vek.cfg");
}

// The floor: the fixed pauses, and one character time for each byte that had to cross.
void TransferBench::Report(const char* what, const Transfer& t, pc::Nanos pauses,
                           uint64_t floorBytes, double goal) {
  const double elapsed = Seconds(t.end - t.start);
  const pc::Nanos charTime = pc::CharacterTime(link_->format());
  const double floor = Seconds(pauses + static_cast<pc::Nanos>(floorBytes) * charTime);
  const double cpu = t.cpuEnd - t.cpuStart;
  std::printf(
      "%s %s-%s at %u baud: %llu bytes to the board, %llu to the PC; %.3f s %s, floor %.3f s\n",
      what, board::HexWord(kFirst).c_str(), board::HexWord(last_).c_str(), link_->format().baud,
      static_cast<unsigned long long>(t.toBoard), static_cast<unsigned long long>(t.toPc), elapsed,
      clocks_ == Clocks::kReal ? "real" : "virtual", floor);
  goals_.AtMost("time against the floor", elapsed / floor, goal, "x");
  const double percent = 100.0 * cpu / elapsed;
  if (clocks_ == Clocks::kVirtual) {
    goals_.AtMost("CPU against the elapsed time", percent, 2.0, "%");
    goals_.Info("wake-ups per second", static_cast<double>(t.wakeUps) / elapsed, "/s");
    return;
  }
  // On the real clock the CPU is mostly what the host charges for waking up, which on a
  // shared or virtual machine changes threefold from one minute to the next: it is printed
  // beside a bare loop woken once per character, and beside how often the process slept
  // (the script's own looks at the screen included), without a goal.
  goals_.Info("CPU against the elapsed time", percent, "%");
  goals_.Info("a bare loop woken per character, the same", bareReaderPercent_, "%");
  goals_.Info("host wake-ups per character that crossed",
              static_cast<double>(t.sleeps) / static_cast<double>(t.toPc + t.toBoard), "");
}

bool TransferBench::StartBoard() {
  if (clocks_ == Clocks::kVirtual) {
    board_ = std::make_unique<bench::InProcessEnd>(machine_, startMemory_);
  } else {
    auto board = std::make_unique<bench::VekboardEnd>(machine_, startMemory_, dir_);
    if (!board->error().empty()) {
      std::printf("%s\n", board->error().c_str());
      board->PrintLog();
      return false;
    }
    board_ = std::move(board);
  }
  link_ = std::make_unique<bench::CountingLink>(board_->link());
  pc_.Connect(1, *link_);
  return true;
}

// vekmon's whole program, the script's steps polled beside it; false when it did not finish.
bool TransferBench::RunProgram() {
  Script();
  limit_ = machine_.Now() + kRunLimit;
  Poll();
  const char* argv[] = {"vekmon"};
  int status = -1;
  try {
    status = vekmon::RunMonitorProgram(monitor_, 1, argv);
  } catch (const LimitReached&) {
    std::printf("the run did not finish within %lld s (%zu steps left)\n",
                static_cast<long long>(kRunLimit / pc::kSecond), steps_.size());
    for (int row = 0; row < machine_.video().rows(); ++row)
      std::printf("| %s\n", Row(row).c_str());
    return false;
  }
  if (status != 0 || !save_.Done() || !load_.Done()) {
    std::printf("the program ended with %d before both transfers were done\n", status);
    return false;
  }
  return true;
}

// Over the range only: outside it the monitor's start-up patches the board's cassette routing.
bool TransferBench::CheckMemoryAfter() {
  board::BoardMemory after{};
  const std::string error = board_->MemoryAfter(after);
  bool same = error.empty();
  for (int a = kFirst; a <= last_; ++a)
    same = same && after[a] == static_cast<uint8_t>(~startMemory_[a]);
  std::printf("after the LOAD the board holds %s\n", !error.empty() ? error.c_str()
                                                     : same         ? "the file's inverted bytes"
                                                            : "OTHER BYTES than the file's");
  return same;
}

int TransferBench::Run() {
  if (!StartBoard()) return 1;
  std::printf("On %s:\n", board_->what());
  WriteSetup();
  const bool finished = RunProgram();
  if (!finished) {
    board_->PrintLog();
    return 1;
  }
  if (clocks_ == Clocks::kReal) {
    bareReaderPercent_ = BareReaderPercent(pc::CharacterTime(link_->format()), kBareReaderTime);
  }
  // Board to PC during the capture, plus the PC's space that starts it.
  Report("SAVE", save_, kCapturePauses, save_.toPc + save_.toBoard, 1.01);
  // The board's answers overlap the PC's bytes on the other wire: only the PC's bytes count.
  // The pause after each record's ":" is six ticks of the 100 Hz timer counted from a moment
  // between two ticks, so 50 to 60 ms; the ":" leaves during it, so its character time is in
  // the pause, not beside it. The floor takes the shortest pause; started at a random moment
  // the pauses average 55 ms, so the goal allows the ten per cent the tick phase costs.
  Report("LOAD", load_, kSendPause + static_cast<pc::Nanos>(loadRecords_) * kShortestRecordPause,
         load_.toBoard - loadRecords_, 1.10);
  const bool loaded = CheckMemoryAfter();
  return savedExactly_ && loaded ? goals_.Status() : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool virtualRun = true, realRun = true;
  int kib = kMaxKib;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--virtual") == 0) {
      realRun = false;
    } else if (std::strcmp(argv[i], "--real") == 0) {
      virtualRun = false;
    } else if (std::strncmp(argv[i], "--kib=", 6) == 0 && std::atoi(argv[i] + 6) >= 1 &&
               std::atoi(argv[i] + 6) <= kMaxKib) {
      kib = std::atoi(argv[i] + 6);
    } else {
      std::fprintf(stderr, "usage: %s [--virtual | --real] [--kib=1..%d]\n", argv[0], kMaxKib);
      return 2;
    }
  }
  const auto last = static_cast<uint16_t>(kFirst + kib * 1024 - 1);
  int status = 0;
  if (virtualRun && TransferBench(Clocks::kVirtual, last).Run() != 0) status = 1;
  if (realRun && TransferBench(Clocks::kReal, last).Run() != 0) status = 1;
  return status;
}
