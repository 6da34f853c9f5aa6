// xfer on a virtual-clock machine for tests: drive C: a fresh temporary directory, the
// simulated board (file receiver included) on COM1 and COM2, the BIOS serial and printer
// services, a printer that keeps what it is sent, a command interpreter that records what it
// is asked to run, and recorders of the modem lines, the BIOS serial calls and the speaker.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/in_process_link.h"
#include "console/console.h"
#include "dosrt/runtime.h"
#include "pc/bios/bios_serial.h"
#include "pc/bios/printer.h"
#include "pc/dos/command_interpreter.h"
#include "pc/dos_fixture.h"
#include "support/screen_script.h"
#include "support/test_machine.h"
#include "xfer/core/xfer.h"
#include "xfer/screens/main_screen.h"

namespace xfer {

// A printer that keeps every byte; `failing` makes each byte fail as paper out.
class KeepingPrinter : public pc::Printer {
 public:
  uint8_t Print(uint8_t byte) override {
    if (onPrint) onPrint();
    if (failing) return pc::kPrinterPaperOut | pc::kPrinterSelected;
    printed += static_cast<char>(byte);
    return pc::kPrinterNotBusy | pc::kPrinterSelected;
  }
  uint8_t Initialise() override { return Status(); }
  uint8_t Status() override { return pc::kPrinterNotBusy | pc::kPrinterSelected; }

  std::string printed;
  bool failing = false;
  std::function<void()> onPrint;
};

class RecordingInterpreter : public pc::CommandInterpreter {
 public:
  int Run(const std::string& commandLine, const std::string&) override {
    commands.push_back(commandLine);
    if (whileRunning) whileRunning();
    return status;
  }
  std::vector<std::string> commands;
  int status = 0;
  std::function<void()> whileRunning;
};

// The simulated board behind a link that notes, with their times, the modem lines the PC
// drives and the line formats it sets.
class RecordingBoardLink final : public pc::SerialLink {
 public:
  struct Lines {
    pc::ModemOutputs outputs;
    pc::Nanos at;
  };
  RecordingBoardLink(pc::TestMachine& tm, const board::BoardOptions& options,
                     std::vector<std::string>* log)
      : tm_(tm), board_(tm->clock(), tm->scheduler(), options, [log](const std::string& line) {
          if (log) log->push_back(line);
        }) {}

  board::Board& board() { return board_.board(); }
  void Connect(pc::SerialPort* port) override { board_.Connect(port); }
  void SetLineFormat(const pc::LineFormat& format) override {
    formats.push_back(format);
    board_.SetLineFormat(format);
  }
  void SetModemOutputs(const pc::ModemOutputs& outputs) override {
    lines.push_back({outputs, tm_.Now()});
    board_.SetModemOutputs(outputs);
  }
  void Transmit(uint8_t byte) override {
    ++transmitted;
    board_.Transmit(byte);
  }
  void RoomAvailable() override { board_.RoomAvailable(); }

  std::vector<Lines> lines;
  std::vector<pc::LineFormat> formats;
  long transmitted = 0;

 private:
  pc::TestMachine& tm_;
  board::InProcessLink board_;
};

// Board options with one fault switched on.
inline board::BoardOptions WithFault(bool board::BoardOptions::*fault) {
  board::BoardOptions options;
  options.*fault = true;
  return options;
}

class XferFixture {
 public:
  struct SerialCall {
    uint8_t function;
    uint16_t port;
    uint8_t parameters;
    uint16_t result;
    pc::Nanos at;
  };
  struct ToneChange {
    unsigned hertz;
    pc::Nanos at;
  };

  explicit XferFixture(const Edition& edition = kGermanEdition,
                       const board::BoardOptions& options = {}, pc::HostFileIo* io = nullptr)
      : tm(session::PcOptions{.startIn = root.path(),
                              .fileIo = io,
                              .shell = &interpreter,
                              .biosPrinter = true,
                              .printers = {&printer, nullptr, nullptr},
                              .biosSerial = true}),
        com1(tm.pc().Attach<RecordingBoardLink>(1, tm, options, &boardLog)),
        com2(tm.pc().Attach<RecordingBoardLink>(2, tm, options, &boardLog)),
        uart1(tm.pc().uart(1)),
        uart2(tm.pc().uart(2)),
        x(tm.machine(), console, runtime, edition) {
    tm->SetVector(0x14, [this](pc::Regs& r) {
      const SerialCall call{r.ah(), r.dx, r.al(), 0, tm.Now()};
      pc::BiosSerialCall(tm.machine(), r);
      serialCalls.push_back(call);
      serialCalls.back().result = r.ax;
    });
    tm->SetScreen(&speaker_);
  }
  ~XferFixture() { tm->SetScreen(nullptr); }

  // The whole program with `script` beside it; the exit status, or -1 when the script
  // did not finish in `limit`.
  int RunProgram(pc::Nanos limit = 120 * pc::kSecond) {
    int status = -1;
    if (!script.Run([&] { status = RunXfer(x); }, limit)) return -1;
    EXPECT_TRUE(script.done()) << "the program ended before the script: " << script.Screen();
    return status;
  }
  // Start-up until the port question, and the choice of COM1 by its hot key.
  pc::ScreenScript& ChooseCom1() { return script.WaitForText("COM2").Pause(pc::kSecond).Type("1"); }
  // A new-file transfer of `name` from the main loop, until the transfer has ended.
  pc::ScreenScript& SendNewFile(const std::string& name) {
    return script.Type("\x81n")
        .WaitForText(Visible(x.edition.filePrompt))
        .Type(name + "\r")
        .WaitFor("the transfer ends", [this] { return TransferEnded(); })
        .Pause(200 * pc::kMillisecond);
  }
  bool TransferEnded() const {
    return !tones.empty() && tones.back().hertz == 0 && tm.Now() - tones.back().at > 0;
  }

  // A text as the screen shows it: without CR and LF, without the trailing blanks.
  static std::string Visible(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    return text;
  }
  // Modem control register writes to the port, without repeats of the same value.
  std::vector<uint8_t> ModemControlWrites(uint16_t port) const {
    std::vector<uint8_t> values;
    for (const pc::PortWrite& w : tm.PortWritesTo(port)) {
      if (values.empty() || values.back() != w.value) values.push_back(w.value);
    }
    return values;
  }
  std::string Host(const std::string& name) const { return root.Read(name); }
  void MapDrive(int drive, const std::string& directory) { tm.pc().drives().Map(drive, directory); }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    root.Write(name, bytes);
  }
  std::string BoardBytes(RecordingBoardLink& link, int first, int count) {
    return std::string(reinterpret_cast<const char*>(link.board().memory().data() + first),
                       static_cast<size_t>(count));
  }

  // What the PC uses goes before it and outlives it.
  pc::TempDir root;
  KeepingPrinter printer;
  RecordingInterpreter interpreter;
  std::vector<std::string> boardLog;
  mutable pc::TestMachine tm;
  RecordingBoardLink& com1;  // kept by the PC, which drops them after their UARTs
  RecordingBoardLink& com2;
  pc::Uart16550& uart1;
  pc::Uart16550& uart2;
  std::vector<SerialCall> serialCalls;
  std::vector<ToneChange> tones;

 private:
  class Speaker : public pc::Screen {
   public:
    explicit Speaker(XferFixture& f) : f_(f) {}
    void Show(const pc::VideoView&) override {}
    void Bell() override { ++f_.bells; }
    void Tone(unsigned hertz) override { f_.tones.push_back({hertz, f_.tm.Now()}); }

   private:
    XferFixture& f_;
  };
  Speaker speaker_{*this};

 public:
  int bells = 0;
  console::Console console{tm.machine()};
  dosrt::Runtime runtime{tm.machine()};
  Xfer x;
  pc::ScreenScript script{tm};
};

}  // namespace xfer
