// The capture of the board's Intel HEX output fed arbitrary board bytes: the user accepts the
// offered file name, and the line plays the input into COM1 once the PC's space has asked for
// the dump. Whatever arrives, the capture may write only its own file, and only bytes that
// came from the line (its text-mode writes turn LF into CR LF; a CR itself is never stored).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "monitor_harness.h"
#include "pc/bios/key_words.h"
#include "pc/chips/serial_link.h"
#include "vekmon/files/hex_capture.h"
#include "vekmon/screens/monitor_screen.h"
#include "vekmon/serial/tick_timer.h"
#include "vekmon/serial/uart_driver.h"
#include "vekmon/terminal/startup.h"

namespace {

constexpr char kCaptureName[] = "CAPTURE.HEX";

// The board's end of the line: silent until the PC sends its first space, then the input at
// one byte per character time, a byte the UART refuses held until it has room.
class InputLink final : public pc::SerialLink {
 public:
  InputLink(pc::Machine& machine, std::string_view bytes) : machine_(machine), bytes_(bytes) {}
  ~InputLink() override { machine_.scheduler().Cancel(event_); }
  InputLink(const InputLink&) = delete;
  InputLink& operator=(const InputLink&) = delete;

  void Connect(pc::SerialPort* port) override {
    port_ = port;
    if (port_) port_->SetModemInputs({.cts = true, .dsr = true, .ri = false, .dcd = true});
  }
  void SetLineFormat(const pc::LineFormat& format) override { format_ = format; }
  void SetModemOutputs(const pc::ModemOutputs&) override {}
  void Transmit(uint8_t byte) override {
    if (byte != ' ' || started_) return;
    started_ = true;
    ScheduleNext();
  }
  void RoomAvailable() override {
    if (!holding_) return;
    holding_ = false;
    Offer();
  }

 private:
  void ScheduleNext() {
    if (next_ >= bytes_.size()) return;
    event_ = machine_.scheduler().Schedule(machine_.Now() + pc::CharacterTime(format_), [this] {
      event_ = pc::kNoEvent;
      Offer();
    });
  }
  void Offer() {
    if (!port_ || !port_->ReceiveByte(static_cast<uint8_t>(bytes_[next_]))) {
      holding_ = true;
      return;
    }
    ++next_;
    ScheduleNext();
  }

  pc::Machine& machine_;
  std::string_view bytes_;
  pc::SerialPort* port_ = nullptr;
  pc::LineFormat format_;
  size_t next_ = 0;
  bool started_ = false;
  bool holding_ = false;
  pc::EventId event_ = pc::kNoEvent;
};

// The monitor's serial side as the start-up leaves it, at 9600 baud.
void SetUpLine(vekmon::Monitor& m) {
  m.setup.BaudRate = 9600;
  vekmon::SetTickTimer(m.machine, m.ticks, m.tick, true);
  m.port.irq = 4;
  m.port.base = vekmon::ComPortBase(m.machine, 1);
  vekmon::SetUpSerialPort(m);
  m.term.BoardReady = 1;
  vekmon::SetMonitorWindow(m);
  m.console.ClearWindow();
}

// The stored file with its text-mode line ends undone; false when it holds a CR that
// translation did not write.
bool StoredBytes(const std::string& file, std::string& bytes) {
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] != '\r') {
      bytes += file[i];
    } else if (i + 1 >= file.size() || file[i + 1] != '\n') {
      return false;
    }
  }
  return true;
}

bool IsSubsequence(std::string_view part, std::string_view whole) {
  size_t at = 0;
  for (char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fuzzing::MonitorHarness harness;
  vekmon::Monitor& m = harness.monitor();
  harness.WriteFile("MESSAGES.MSG",
                    "103 Datei nicht angelegt\r\n2001 Keine Antwort\r\n2004 Pruefsumme falsch\r\n"
                    "10110 Datensaetze\r\n10111 PC-Datei:\r\n");
  std::snprintf(m.start.messagePath, vekmon::kPathSize, "C:\\MESSAGES.MSG");
  std::snprintf(m.TransferFileName, vekmon::kPathSize, "%s", kCaptureName);
  harness.pc().Attach<InputLink>(1, harness.machine(), input);
  const pc::Uart16550& uart = harness.pc().uart(1);
  SetUpLine(m);

  // Two one-second pauses before the dump, the dump itself, one second of silence to end it,
  // and room for the message box that follows, which nobody closes.
  const pc::Nanos lineTime = pc::CharacterTime(uart.Format()) * static_cast<pc::Nanos>(size);
  harness.TypeKeys({pc::keys::kEnter}, 0, 0);
  harness.Run([&] { vekmon::RunCapture(m); }, 3 * pc::kSecond + lineTime + 2 * pc::kSecond);

  for (const std::string& name : harness.FileNames())
    fuzzing::Check(name == kCaptureName || name == "MESSAGES.MSG");
  std::string stored;
  fuzzing::Check(StoredBytes(harness.ReadFile(kCaptureName), stored));
  fuzzing::Check(IsSubsequence(stored, input));
  return 0;
}
