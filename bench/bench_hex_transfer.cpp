// The monitor's SAVE and LOAD of 32 KiB (0100-80FF) against the simulated board at 9600 baud,
// the whole program on the virtual clock: each transfer's virtual time against the floor the
// protocol sets (the line time of its bytes and its fixed pauses), and the CPU time the run
// took against that virtual time.
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "bench_support.h"
#include "board/in_process_link.h"
#include "console/console.h"
#include "pc/com_port.h"
#include "pc/dos_drives.h"
#include "pc/dos_files.h"
#include "pc/key_words.h"
#include "pc/machine.h"
#include "vekmon/core/monitor.h"
#include "vekmon/files/setup_file.h"
#include "vekmon/terminal/startup.h"

namespace {

constexpr pc::Nanos kPoll = 10 * pc::kMillisecond;
constexpr pc::Nanos kKeyGap = 80 * pc::kMillisecond;
constexpr pc::Nanos kRunLimit = 600 * pc::kSecond;
constexpr int kFirst = 0x0100;
constexpr int kLast = 0x80FF;
constexpr char kFileName[] = "SAVE.HEX";
constexpr pc::Nanos kCapturePauses = 2 * pc::kSecond;
constexpr pc::Nanos kSendPause = pc::kSecond;
constexpr pc::Nanos kShortestRecordPause = 50 * pc::kMillisecond;

// Between the UART and the board: counts the bytes each way, so a transfer's floor is the
// line time of what really crossed.
class CountingLink final : public pc::SerialLink, public pc::SerialPort {
 public:
  explicit CountingLink(pc::SerialLink& inner) : inner_(inner) {}

  uint64_t toPc = 0;
  uint64_t toBoard = 0;
  const pc::LineFormat& format() const { return format_; }

  void Connect(pc::SerialPort* port) override {
    port_ = port;
    inner_.Connect(port ? this : nullptr);
  }
  void SetLineFormat(const pc::LineFormat& format) override {
    format_ = format;
    inner_.SetLineFormat(format);
  }
  void SetModemOutputs(const pc::ModemOutputs& outputs) override {
    inner_.SetModemOutputs(outputs);
  }
  void Transmit(uint8_t byte) override {
    ++toBoard;
    inner_.Transmit(byte);
  }
  void RoomAvailable() override { inner_.RoomAvailable(); }
  bool ReceiveByte(uint8_t byte) override {
    if (!port_ || !port_->ReceiveByte(byte)) return false;
    ++toPc;
    return true;
  }
  void SetModemInputs(const pc::ModemInputs& inputs) override {
    if (port_) port_->SetModemInputs(inputs);
  }

 private:
  pc::SerialLink& inner_;
  pc::SerialPort* port_ = nullptr;
  pc::LineFormat format_;
};

// One transfer as the monitor runs it: armed by the board's command line, started when the
// board's line that ends the arming arrives, done when TransferState is back at 0.
struct Transfer {
  bool armed = false;
  pc::Nanos start = -1;
  pc::Nanos end = -1;
  double cpuStart = 0;
  double cpuEnd = 0;
  uint64_t toPcStart = 0, toBoardStart = 0, toPc = 0, toBoard = 0;
  bool Done() const { return end >= 0; }
};

class TransferBench {
 public:
  TransferBench() : board_(machine_.clock(), machine_.scheduler(), {}), link_(board_) {
    char pattern[] = "/tmp/vekmon-bench-XXXXXX";
    dir_ = mkdtemp(pattern);
    drives_.Map(pc::kDriveC, dir_);
    drives_.StartIn(dir_);
    drives_.SetOverlay(VEK_DATA_DIR);
    files_ = std::make_unique<pc::DosFileSystem>(machine_, drives_);
    files_->Install();
    uart_.AttachLink(&link_);
    std::snprintf(monitor_.start.StartDirectory, vekmon::kPathSize, "C:\\");
  }
  ~TransferBench() {
    uart_.AttachLink(nullptr);
    std::filesystem::remove_all(dir_);
  }

  int Run();

 private:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  void WriteSetup();
  void Script();
  void Poll();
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
  void Report(const char* what, const Transfer& t, pc::Nanos pauses, uint64_t floorBytes,
              double goal);

  pc::Machine machine_{std::make_unique<pc::VirtualClock>()};
  board::InProcessLink board_;
  CountingLink link_;
  pc::Uart16550 uart_{pc::ComPortWiring(machine_, 1)};
  std::string dir_;
  pc::DriveTable drives_;
  std::unique_ptr<pc::DosFileSystem> files_;
  console::Console console_{machine_};
  vekmon::Monitor monitor_{machine_, console_};
  std::deque<Step> steps_;
  Transfer save_, load_;
  std::vector<uint16_t> pendingNameKeys_;
  Transfer* watched_ = nullptr;
  board::BoardMemory saved_{};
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

void TransferBench::Poll() {
  const vekmon::TerminalState& t = monitor_.term;
  if (watched_ && t.PendingTransfer != vekmon::kPendingNone) watched_->armed = true;
  if (watched_ && watched_->armed && watched_->start < 0 &&
      t.PendingTransfer == vekmon::kPendingNone) {
    watched_->start = machine_.Now();
    watched_->cpuStart = bench::CpuSeconds();
    watched_->toPcStart = link_.toPc;
    watched_->toBoardStart = link_.toBoard;
    for (uint16_t word : pendingNameKeys_)
      machine_.keyboard().PushKey(word);
  } else if (watched_ && watched_->start >= 0 && t.TransferState == vekmon::kTransferIdle) {
    watched_->end = machine_.Now();
    watched_->cpuEnd = bench::CpuSeconds();
    watched_->toPc = link_.toPc - watched_->toPcStart;
    watched_->toBoard = link_.toBoard - watched_->toBoardStart;
    watched_ = nullptr;
  }
  while (!steps_.empty() && steps_.front().ready()) {
    if (steps_.front().act) steps_.front().act();
    steps_.pop_front();
  }
  machine_.scheduler().Schedule(machine_.Now() + kPoll, [this] { Poll(); });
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
  Type("0100\r");
  WaitForCursorLine("BIS");
  Type("80FF\r");
  steps_.push_back({[this] { return save_.Done(); }, nullptr});
  WaitForCursorLine("KMD >");
  Do([this] {
    saved_ = board_.board().memory();
    std::fill(board_.board().memory().begin() + kFirst, board_.board().memory().begin() + kLast + 1,
              0);
  });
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
  const double elapsed = static_cast<double>(t.end - t.start) / pc::kSecond;
  const pc::Nanos charTime = pc::CharacterTime(link_.format());
  const double floor =
      static_cast<double>(pauses + static_cast<pc::Nanos>(floorBytes) * charTime) / pc::kSecond;
  const double cpu = t.cpuEnd - t.cpuStart;
  std::printf(
      "%s at %u baud: %llu bytes to the board, %llu to the PC; %.3f s virtual, floor "
      "%.3f s\n",
      what, link_.format().baud, static_cast<unsigned long long>(t.toBoard),
      static_cast<unsigned long long>(t.toPc), elapsed, floor);
  goals_.AtMost("time against the floor", elapsed / floor, goal, "x");
  goals_.AtMost("CPU against the virtual time", 100.0 * cpu / elapsed, 2.0, "%");
}

int TransferBench::Run() {
  WriteSetup();
  for (int a = kFirst; a <= kLast; ++a)
    board_.board().memory()[a] = static_cast<uint8_t>(std::minstd_rand(a)());
  Script();
  Poll();
  struct LimitReached {};
  machine_.SetTimeLimit(machine_.Now() + kRunLimit, [] { throw LimitReached{}; });
  const char* argv[] = {"vekmon"};
  int status = -1;
  try {
    status = vekmon::RunMonitorProgram(monitor_, 1, argv);
  } catch (const LimitReached&) {
    std::printf("the run did not finish within %lld s of virtual time (%zu steps left)\n",
                static_cast<long long>(kRunLimit / pc::kSecond), steps_.size());
    for (int row = 0; row < machine_.video().rows(); ++row)
      std::printf("| %s\n", Row(row).c_str());
    return 1;
  }
  machine_.SetTimeLimit(std::nullopt);
  if (status != 0 || !save_.Done() || !load_.Done()) {
    std::printf("the program ended with %d before both transfers were done\n", status);
    return 1;
  }

  std::ifstream in(dir_ + "/" + kFileName, std::ios::binary);
  const std::string file(std::istreambuf_iterator<char>(in), {});
  const uint64_t records = static_cast<uint64_t>(std::count(file.begin(), file.end(), ':'));
  std::printf("%s: %zu bytes, %llu records\n", kFileName, file.size(),
              static_cast<unsigned long long>(records));
  // Board to PC during the capture, plus the PC's space that starts it.
  Report("SAVE 0100-80FF", save_, kCapturePauses, save_.toPc + save_.toBoard, 1.01);
  // The board's answers overlap the PC's bytes on the other wire: only the PC's bytes count.
  // The pause after each record's ":" is six ticks of the 100 Hz timer counted from a moment
  // between two ticks, so 50 to 60 ms; the ":" leaves during it, so its character time is in
  // the pause, not beside it. The floor takes the shortest pause; started at a random moment
  // the pauses average 55 ms, so the goal allows the ten per cent the tick phase costs.
  Report("LOAD 0100-80FF", load_,
         kSendPause + static_cast<pc::Nanos>(records) * kShortestRecordPause,
         load_.toBoard - records, 1.10);
  const bool same = std::equal(saved_.begin() + kFirst, saved_.begin() + kLast + 1,
                               board_.board().memory().begin() + kFirst);
  std::printf("after the LOAD the board holds %s\n",
              same ? "the saved bytes again" : "OTHER BYTES than it saved");
  return same ? goals_.Status() : 1;
}

}  // namespace

int main() {
  TransferBench bench;
  return bench.Run();
}
