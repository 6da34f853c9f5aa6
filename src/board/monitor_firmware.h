// The board's monitor firmware: the "KMD >" prompt and its commands, the ">" and "SPS>"
// modes, the edit buffer, and SAVE/LOAD as Intel HEX. It takes the PC's bytes one at a time
// (ESC and the file receiver are the board's business) and answers through the transmitter.
// Owned by board::Board.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_memory.h"
#include "board/board_options.h"
#include "board/edit_text.h"
#include "board/event_log.h"
#include "board/hex_loader.h"
#include "board/program_runner.h"
#include "board/transmitter.h"
#include "pc/core/clock.h"
#include "pc/core/scheduler.h"

namespace board {

struct MonitorFirmwareContext {
  pc::Clock& clock;
  pc::Scheduler& scheduler;
  Transmitter& out;
  BoardMemory& memory;
  const BoardOptions& options;
  const EventLog& log;
  ProgramRunner& program;
};

// Where CASIN and CASOUT live, and the bytes that route them to the serial line.
constexpr uint16_t kCasVectors = 0xFC87;
constexpr uint8_t kCasPatch[5] = {0x43, 0x00, 0xC3, 0x52, 0x00};
constexpr uint16_t kDefaultLoadAddress = 0x0100;
constexpr uint16_t kSpsStart = 0x2000;
constexpr uint16_t kSpsEnd = 0x20FF;

class MonitorFirmware {
 public:
  explicit MonitorFirmware(const MonitorFirmwareContext& context);
  ~MonitorFirmware();
  MonitorFirmware(const MonitorFirmware&) = delete;
  MonitorFirmware& operator=(const MonitorFirmware&) = delete;

  // A byte from the PC other than an ESC that the board answers.
  void Byte(uint8_t byte);
  // ESC: abort what runs, BEL, the monitor prompt.
  void Escape();
  // The reset button (`button`: output not yet sent is lost) or the RESET command.
  void Reset(bool button);
  // G: "PROGRAMM START aaaa", then the program runs until it ends or an ESC stops it.
  void Run(uint16_t address);

  // The monitor waits at one of its prompts for a command line.
  bool AtPrompt() const;
  // At a prompt, and the PC has sent nothing since it was given.
  bool UntouchedAtPrompt() const { return AtPrompt() && untouched_; }
  bool patched() const { return patched_; }
  uint16_t loadAddress() const { return loadAddress_; }

 private:
  enum class Mode : uint8_t { kMonitor, kAscii, kSps, kEdit };
  enum class Step : uint8_t {
    kLine,           // typing a command line or answering a question, with echo
    kWaitSpace,      // a transfer waits for the PC's space
    kLoading,        // Intel HEX records arrive
    kLoadFailed,     // a bad record: the rest is ignored
    kTimed,          // a timed answer (G, an empty range) is due
    kEditKeys,       // the edit buffer takes keys
    kDevice,         // the edit buffer's device question: "C" expected
    kDeviceCommand,  // S, L or E expected
    kPrintQuestion,  // "DRUCKEN (D)?"
    kRunning,        // a program runs; the PC's bytes are its input
  };
  enum class Question : uint8_t {
    kCommand,
    kMemAddress,
    kMemMode,
    kMemData,
    kSaveFrom,
    kSaveTo,
    kLoadOffset
  };
  struct Transfer {
    bool save = true;
    uint16_t first = 0;
    uint16_t last = 0;  // save range; for a load `first` is the offset
  };

  // monitor_firmware.cpp: lines, prompts, output
  void LineByte(uint8_t byte);
  void LineEnd();
  void Ask(Question question, std::string_view text);
  void Prompt();
  void Send(std::string_view bytes);
  void Echo(std::string_view bytes);
  void Log(const std::string& line) const;
  void After(pc::Nanos delay, std::string text);
  void CancelTimer();
  void Error(std::string_view text);

  // monitor_firmware_commands.cpp
  void Command(const std::string& line);
  void MonitorCommand(const std::vector<std::string>& words);
  void AsciiCommand(const std::vector<std::string>& words);
  void SpsCommand(const std::vector<std::string>& words);
  void Answer(Question question, const std::string& line);
  void MemoryData(const std::string& line);
  void Dump(uint16_t first, uint16_t last);
  void Help();
  void Go(const std::vector<std::string>& words);
  void SetLoadAddress(const std::vector<std::string>& words);
  void CheckPatch();

  // monitor_firmware_transfers.cpp
  void WaitForSpace(const Transfer& transfer);
  void SpaceByte(uint8_t byte);
  void SendHex(uint16_t first, uint16_t last);
  std::string Record(std::string record);
  void LoadByte(uint8_t byte);
  void LoadFailedByte(uint8_t byte);
  void FinishTransfer();

  // monitor_firmware_editor.cpp
  void EnterEditor();
  void EditKey(uint8_t byte);
  void PrefixedKey(uint8_t prefix, uint8_t byte);
  void DeviceQuestion();
  void DeviceByte(uint8_t byte);
  void DeviceCommandByte(uint8_t byte);
  void PrintQuestionByte(uint8_t byte);
  void LeaveEditor();
  void Redraw();

  MonitorFirmwareContext context_;
  Mode mode_ = Mode::kMonitor;
  Step step_ = Step::kLine;
  Question question_ = Question::kCommand;
  std::string line_;
  bool variant_ = false;  // "KMD+>"
  bool patched_ = false;
  bool untouched_ = true;  // no byte from the PC since the last prompt (or power-up)
  uint16_t loadAddress_ = kDefaultLoadAddress;
  uint16_t memAddress_ = 0;
  bool memAscii_ = false;
  uint16_t saveFrom_ = 0;
  Transfer transfer_;
  std::optional<HexLoader> loader_;
  bool abortable_ = false;  // output belongs to a SAVE that an ESC cuts short
  pc::EventId timer_ = pc::kNoEvent;
  int echoes_ = 0;
  int records_ = 0;
  EditText edit_;
  uint8_t editPrefix_ = 0;  // 01, 02 or 07 waiting for its second key
};

}  // namespace board
