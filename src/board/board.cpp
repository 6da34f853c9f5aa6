/*
 * Joins the board's parts into one device driven by the line and the scheduler. Received bytes
 * wait in input_ until a single scheduled event hands each one to the file receiver, the ESC
 * handling or the monitor. Changes of the PC's lines and format set the transmitter's timing and
 * flow control, while RTS and DTR are worked out from the options and the receiver's state.
 */
#include "board/board.h"

#include <cstdio>

#include "board/hex_file.h"
#include "board/line_rate.h"

namespace board {

namespace {

constexpr uint8_t kEsc = 0x1B;

// Line noise: a fixed sequence, so every run shows the same bytes. It never holds a BEL,
// which the PC would take for the board's answer.
std::string Noise(int count) {
  std::string bytes;
  // The shift-and-xor steps never turn a nonzero state into zero, so the sequence cannot get
  // stuck. A skipped BEL is not counted, and the result still has the full count.
  uint32_t state = 0x2545F491;
  while (static_cast<int>(bytes.size()) < count) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const auto byte = static_cast<char>(state >> 24);
    if (byte != 0x07) bytes += byte;
  }
  return bytes;
}

}  // namespace

Board::Board(pc::Clock& clock, pc::Scheduler& scheduler, BoardLine& line, BoardOptions options,
             EventLog log)
    : clock_(clock),
      scheduler_(scheduler),
      line_(line),
      options_(std::move(options)),
      log_(std::move(log)),
      transmitter_(clock, scheduler, line, log_),
      program_(
          {clock, scheduler, transmitter_, *memory_, log_, options_.fast && !clock.IsVirtual()}),
      monitor_({clock, scheduler, transmitter_, *memory_, options_, log_, program_}),
      receiver_(clock, scheduler, *memory_, options_, log_, [this] { UpdateOutputs(); }) {
  // Parts are built in the header's member order, so memory_, transmitter_ and program_ exist
  // before the monitor that refers to them. A failed memory file leaves startError_ set, which
  // also keeps runAddress from starting a program.
  LoadDemo(*memory_);  // the board's RAM comes from the kernel zeroed
  if (!options_.memoryFile.empty()) {
    startError_ = LoadMemoryFile(options_.memoryFile, *memory_, kDefaultLoadAddress);
    Log(startError_.empty() ? "memory loaded from " + options_.memoryFile : startError_);
  }
  transmitter_.SetMuted(options_.silent);
  transmitter_.SetDropEvery(options_.dropEvery);
  UpdateLine();
  UpdateOutputs();
  if (options_.garbage > 0) {
    Log("fault: " + std::to_string(options_.garbage) + " bytes of garbage");
    transmitter_.Send(Noise(options_.garbage));
  }
  if (options_.runAddress >= 0 && startError_.empty())
    monitor_.Run(static_cast<uint16_t>(options_.runAddress));
}

Board::~Board() {
  // The pending event captures this and must not run once the board is gone.
  scheduler_.Cancel(inputEvent_);
}

int Board::baud() const {
  // A fixed rate wins over the PC's, and a PC rate of 0 counts as unknown.
  if (options_.baud > 0) return options_.baud;
  if (formatKnown_ && pcFormat_.baud > 0) return static_cast<int>(pcFormat_.baud);
  return kDefaultBaud;
}

void Board::ReceiveByte(uint8_t byte) {
  // The refresh may come back through SetPcLineFormat, so it has to precede the comparison of
  // rates.
  line_.RefreshPcFormat();
  if (formatKnown_ && !LineMatches(baud(), pcFormat_))
    byte = Resample(byte, static_cast<int>(pcFormat_.baud), baud());
  input_.push_back(byte);
  // One event serves the whole queue: a byte arriving 0.5 ms after the first is handled with it,
  // at 1 ms.
  if (inputEvent_ == pc::kNoEvent)
    inputEvent_ = scheduler_.Schedule(clock_.Now() + kAnswerDelay, [this] { ProcessInput(); });
}

void Board::ProcessInput() {
  // Cleared first, so that a byte queued from now on can schedule the next event.
  inputEvent_ = pc::kNoEvent;
  while (!input_.empty()) {
    const uint8_t byte = input_.front();
    input_.pop_front();
    if (receiver_.receiving()) {
      receiver_.Store(byte);  // a raw file may hold any byte, ESC included
    } else if (byte == kEsc) {
      Escape();
    } else {
      monitor_.Byte(byte);
    }
  }
}

void Board::Escape() {
  // Counted before the test: with answerFromEsc at 3, ESC 1 and 2 are only logged and the third
  // reaches the monitor.
  ++escapes_;
  if (options_.silent) return Log("fault: silent, ESC " + std::to_string(escapes_) + " unanswered");
  if (escapes_ < options_.answerFromEsc)
    return Log("fault: ESC " + std::to_string(escapes_) + " unanswered");
  Log("ESC");
  monitor_.Escape();
}

void Board::SendBurst() {
  Log("burst of " + std::to_string(options_.burst) + " bytes");
  std::string text;
  // Each line is 52 characters, so the default 2048 bytes take 40 lines (2080), and the resize
  // below cuts the last one short.
  for (int line = 1; static_cast<int>(text.size()) < options_.burst; ++line) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", line % 10000);
    text += std::string("\r\nAUSGABE ") + number + " ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789";
  }
  text.resize(static_cast<size_t>(options_.burst));
  transmitter_.Send(text);
}

void Board::PressReset() {
  Log("reset");
  // An input event still pending is left alone; on an empty queue it does nothing.
  input_.clear();
  receiver_.Abort();
  monitor_.Reset(true);
}

void Board::SetPcLines(const pc::ModemOutputs& pc) {
  if (pc == pcLines_) return;
  pcLines_ = pc;
  Log(std::string("PC lines: DTR ") + (pc.dtr ? "on" : "off") + ", RTS " + (pc.rts ? "on" : "off"));
  transmitter_.SetCts(pc.rts);
  // Armed only at a prompt with all of it sent and nothing typed after it: a PC that held its
  // RTS because its buffer was full, and raises it again, must not start a reception.
  const bool armed = monitor_.UntouchedAtPrompt() && input_.empty() && transmitter_.Idle();
  receiver_.PcLines(pc, armed, monitor_.loadAddress());
}

void Board::SetPcLineFormat(const pc::LineFormat& format) {
  // The first format is taken even if it equals the default pcFormat_, because formatKnown_ is
  // still false.
  if (formatKnown_ && format == pcFormat_) return;
  pcFormat_ = format;
  formatKnown_ = true;
  Log("PC line: " + std::to_string(format.baud) + " " + std::to_string(format.dataBits) +
      format.parity + std::to_string(format.stopBits) +
      (LineMatches(baud(), format) ? "" : ", board at " + std::to_string(baud()) + " 8N1"));
  UpdateLine();
}

void Board::UpdateLine() {
  // Until the PC's format is known, it is assumed to run at the board's own rate.
  transmitter_.SetLine(
      baud(), formatKnown_ ? pcFormat_ : pc::LineFormat{.baud = static_cast<uint32_t>(baud())});
}

void Board::UpdateOutputs() {
  BoardOutputs next;
  if (!options_.notReady) {
    next.dtr = true;
    next.rts = !options_.holdRts && !receiver_.holdsRts();
  }
  // outputsSent_ lets the first call through even when both lines are low, as with notReady, so
  // the far end is told the initial state.
  if (outputsSent_ && next == outputs_) return;
  outputs_ = next;
  outputsSent_ = true;
  Log(std::string("board lines: RTS ") + (next.rts ? "on" : "off") + ", DTR " +
      (next.dtr ? "on" : "off"));
  line_.SetBoardOutputs(next);
}

void Board::Log(const std::string& line) const {
  if (log_) log_(line);
}

}  // namespace board
