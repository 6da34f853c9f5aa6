// The edit buffer's keys, its device question (save and load over the line) and printing.
#include "board/intel_hex.h"
#include "board/monitor_firmware.h"

namespace board {

namespace {

// `upper` must be a capital letter: 'S' (53h) then also matches 's' (73h), 20h above it.
bool Is(uint8_t byte, char upper) {
  return byte == upper || byte == upper + ('a' - 'A');
}

}  // namespace

void MonitorFirmware::EnterEditor() {
  mode_ = Mode::kEdit;
  edit_.LoadFrom(context_.memory);
  Send("\r\n--- EDIT-BUFFER ---\r\n");
  Redraw();
}

// Every way back from a question or a transfer to the editor keys ends here, so the step and a
// half-typed prefix are reset before the screen is drawn again.
void MonitorFirmware::Redraw() {
  step_ = Step::kEditKeys;
  editPrefix_ = 0;
  Send(edit_.Draw());
}

void MonitorFirmware::LeaveEditor() {
  Log("editor left, " + std::to_string(edit_.StoredSize()) + " bytes of text");
  mode_ = Mode::kMonitor;
  Prompt();
}

void MonitorFirmware::EditKey(uint8_t byte) {
  if (editPrefix_ != 0) {
    const uint8_t prefix = editPrefix_;
    // Cleared before the second key is handled, because PrefixedKey may hand that key back to
    // EditKey, which would otherwise take it as prefixed again.
    editPrefix_ = 0;
    return PrefixedKey(prefix, byte);
  }
  std::string bytes;
  switch (byte) {
    case 0x01:
    case 0x02:
    case 0x07:
      editPrefix_ = byte;
      return;
    case 0x08:
      bytes = edit_.Move(0, -1);
      break;
    case 0x0C:
      bytes = edit_.Move(0, 1);
      break;
    case 0x16:
      bytes = edit_.Move(1, 0);
      break;
    case 0x0B:
      bytes = edit_.Move(-1, 0);
      break;
    case 0x0F:
      bytes = edit_.Move(-EditText::kRows, 0);
      break;
    case 0x15:
      bytes = edit_.Move(EditText::kRows, 0);
      break;
    case 0x0D:
      bytes = edit_.NewLine();
      break;
    case 0x7F:
      bytes = edit_.DeleteLeft();
      break;
    case 0x12:
      bytes = edit_.DeleteHere();
      break;
    case 0x05:
      // Neither text nor cursor changes, so there is nothing to store or send.
      edit_.ToggleInsert();
      return;
    case 0x0E:
    case 0x19:
      return LeaveEditor();
    case 0x13:
      return DeviceQuestion();
    case 0x04:
      Send("\r\nDRUCKEN (D)?");
      step_ = Step::kPrintQuestion;
      return;
    default:
      // Control codes without a case are dropped; everything from 20h up except 7Fh is typed into
      // the text.
      if (byte < 0x20) return;
      bytes = edit_.Type(byte);
  }
  // Storing after each handled key keeps board memory in step with the text, so SAVE can read its
  // records from memory and leaving the editor needs no store of its own.
  edit_.StoreTo(context_.memory);
  Send(bytes);
}

void MonitorFirmware::PrefixedKey(uint8_t prefix, uint8_t byte) {
  if (prefix == 0x07 && (byte == 0x0C || byte == 0x12)) {
    return Send(byte == 0x0C ? edit_.LineStart() : edit_.LineEnd());
  }
  if (prefix == 0x02 && Is(byte, 'S')) return DeviceQuestion();
  if (prefix == 0x01 && byte == '3') {
    Log("printing " + std::to_string(edit_.lines().size()) + " lines");
    Send(edit_.Listing());
    return Redraw();  // the redraw's 1A closes the printout
  }
  // A second key that completes no command acts as if typed alone: 07h then 'x' types an x, and
  // 07h then 02h starts a new prefix.
  EditKey(byte);
}

void MonitorFirmware::DeviceQuestion() {
  if (!patched_) {
    Send("\r\n*** KASSETTE NICHT BEREIT");
    return Redraw();
  }
  Send(">");
  step_ = Step::kDevice;
}

// Takes the one answer to the ">" question; anything but C gives the message and goes back to the
// editor keys.
void MonitorFirmware::DeviceByte(uint8_t byte) {
  if (Is(byte, 'C')) {
    step_ = Step::kDeviceCommand;
    return;
  }
  Send("\r\n*** NUR C MOEGLICH");
  Redraw();
}

void MonitorFirmware::DeviceCommandByte(uint8_t byte) {
  if (Is(byte, 'S')) {
    Send("\r\n> SAVE\r\n");
    // `last` is inclusive, hence the minus one: 100 stored bytes end at kEditStart + 99.
    const uint16_t last = static_cast<uint16_t>(kEditStart + edit_.StoredSize() - 1);
    return WaitForSpace({.save = true, .first = kEditStart, .last = last});
  }
  if (Is(byte, 'L')) {
    Send("\r\n> LOAD\r\n");
    return WaitForSpace({.save = false, .first = 0, .last = 0});
  }
  // Another letter matches none of the three and leaves the step as it is, so the question stays
  // open for the next byte.
  if (Is(byte, 'E')) {
    Send("\r\n> ENDE\r\n");
    Redraw();
  }
}

void MonitorFirmware::PrintQuestionByte(uint8_t byte) {
  if (Is(byte, 'D')) {
    Log("printing " + std::to_string(edit_.lines().size()) + " lines");
    // The listing is enclosed in 1Ah bytes here, before the redraw that follows for any answer.
    Send("\x1A" + edit_.Listing() + "\x1A");
  }
  Redraw();
}

}  // namespace board
