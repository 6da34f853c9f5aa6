/*
 * Handles the monitor's input lines, prompts and output. Byte routes each character by step_;
 * LineByte gathers and echoes a line, and LineEnd hands it to Command or Answer depending on
 * question_. Prompt then returns to the state that mode_ calls for. Timed answers and running
 * programs end in callbacks that send their text and prompt, while Escape and Reset cut across
 * whatever step is active.
 */
#include "board/monitor_firmware.h"

#include <algorithm>

#include "board/intel_hex.h"

namespace board {

namespace {

// Longer command lines are not taken; the patch string's data line is 15 characters.
constexpr size_t kMaxLine = 64;

}  // namespace

// The context is a set of references, so the objects it names must outlive the monitor.
MonitorFirmware::MonitorFirmware(const MonitorFirmwareContext& context) : context_(context) {}

// A pending timer callback holds `this` and must not fire after destruction.
MonitorFirmware::~MonitorFirmware() {
  CancelTimer();
}

void MonitorFirmware::Byte(uint8_t byte) {
  // Cleared before the dispatch because a handler that ends in Prompt sets it again: an empty line
  // leaves a fresh, untouched prompt.
  untouched_ = false;
  switch (step_) {
    case Step::kLine:
      return LineByte(byte);
    case Step::kWaitSpace:
      return SpaceByte(byte);
    case Step::kLoading:
      return LoadByte(byte);
    case Step::kLoadFailed:
      return LoadFailedByte(byte);
    case Step::kTimed:
      return;
    case Step::kEditKeys:
      return EditKey(byte);
    case Step::kDevice:
      return DeviceByte(byte);
    case Step::kDeviceCommand:
      return DeviceCommandByte(byte);
    case Step::kPrintQuestion:
      return PrintQuestionByte(byte);
    case Step::kRunning:
      return context_.program.Receive(byte);
  }
}

bool MonitorFirmware::AtPrompt() const {
  return step_ == Step::kLine && question_ == Question::kCommand;
}

// The mode has to be kMonitor before Prompt runs, since in kEdit it would redraw the editor.
// Unlike Reset, this keeps variant_ and the patch.
void MonitorFirmware::Escape() {
  CancelTimer();
  loader_.reset();
  editPrefix_ = 0;
  context_.out.Flush(false);
  mode_ = Mode::kMonitor;
  Send("\x07");
  if (context_.program.running()) Send(context_.program.Abort());
  Prompt();
}

void MonitorFirmware::Reset(bool button) {
  CancelTimer();
  context_.program.Abort("reset");
  loader_.reset();
  editPrefix_ = 0;
  if (button) context_.out.Flush(true);
  mode_ = Mode::kMonitor;
  variant_ = false;
  // The firmware sets CASIN and CASOUT back to the cassette at every reset.
  std::fill_n(context_.memory.begin() + kCasVectors, sizeof kCasPatch, 0);
  if (patched_) Log("patch forgotten");
  patched_ = false;
  Send("\r\nVEK-CPU 8088 MONITOR\r\nRESET\r\n");
  Prompt();
}

void MonitorFirmware::LineByte(uint8_t byte) {
  if (byte == '\r') {
    Echo("\r\n");
    return LineEnd();
  }
  if (byte == 0x08 || byte == 0x7F) {
    if (line_.empty()) return;
    line_.pop_back();
    return Echo("\b \b");
  }
  // Control characters, LF among them, are dropped, so CR LF ends just one line. Characters beyond
  // the limit get no echo either.
  if (byte < 0x20 || line_.size() >= kMaxLine) return;
  line_ += static_cast<char>(byte);
  Echo(std::string(1, static_cast<char>(byte)));
}

void MonitorFirmware::LineEnd() {
  // Swapped out because Prompt and Ask clear line_ while Command or Answer still read the text by
  // reference.
  std::string line;
  line.swap(line_);
  if (question_ == Question::kCommand) return Command(line);
  Answer(question_, line);
}

void MonitorFirmware::Run(uint16_t address) {
  Send("PROGRAMM START " + HexWord(address) + "\r\n");
  // Set before Start, so that an end reported from within Start would not have its prompt state
  // overwritten.
  step_ = Step::kRunning;
  context_.program.Start(address, [this](const std::string& text) {
    Send(text);
    Prompt();
  });
}

void MonitorFirmware::Ask(Question question, std::string_view text) {
  step_ = Step::kLine;
  question_ = question;
  line_.clear();
  Send(text);
}

void MonitorFirmware::Prompt() {
  untouched_ = true;
  line_.clear();
  if (mode_ == Mode::kEdit) return Redraw();
  step_ = Step::kLine;
  question_ = Question::kCommand;
  switch (mode_) {
    case Mode::kMonitor:
      return Send(variant_ ? "\n\rKMD+>" : "\n\rKMD >");
    case Mode::kAscii:
      return Send("\n\r> ");
    case Mode::kSps:
      return Send("\n\rSPS>");
    case Mode::kEdit:
      return;
  }
}

void MonitorFirmware::Error(std::string_view text) {
  Send("\r\n");
  Send(text);
  Prompt();
}

void MonitorFirmware::Send(std::string_view bytes) {
  context_.out.Send(bytes, abortable_);
}

void MonitorFirmware::Echo(std::string_view bytes) {
  const int limit = context_.options.stopEchoAfter;
  // A negative limit never stops the echo. With a limit of 3, three echoes go out, the fourth is
  // logged and later ones vanish silently; a "\b \b" counts as one.
  if (limit >= 0 && echoes_ >= limit) {
    if (echoes_++ == limit) Log("fault: echo stopped after " + std::to_string(limit));
    return;
  }
  ++echoes_;
  Send(bytes);
}

void MonitorFirmware::Log(const std::string& line) const {
  if (context_.log) context_.log(line);
}

void MonitorFirmware::After(pc::Nanos delay, std::string text) {
  CancelTimer();
  step_ = Step::kTimed;
  timer_ = context_.scheduler.Schedule(context_.clock.Now() + delay, [this, text] {
    // The event has fired, so its id is forgotten before anything below can try to cancel it.
    timer_ = pc::kNoEvent;
    Send(text);
    Prompt();
  });
}

void MonitorFirmware::CancelTimer() {
  context_.scheduler.Cancel(timer_);
  timer_ = pc::kNoEvent;
}

}  // namespace board
