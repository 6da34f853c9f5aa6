// SAVE and LOAD on the line: the wait for the PC's space, the Intel HEX output, the record
// loader and what follows a bad record.
#include "board/intel_hex.h"
#include "board/monitor_firmware.h"

namespace board {

void MonitorFirmware::WaitForSpace(const Transfer& transfer) {
  transfer_ = transfer;
  step_ = Step::kWaitSpace;
}

void MonitorFirmware::SpaceByte(uint8_t byte) {
  if (byte != ' ') return;
  if (transfer_.save) {
    abortable_ = true;
    SendHex(transfer_.first, transfer_.last);
    FinishTransfer();
    abortable_ = false;
    return;
  }
  loader_.emplace(context_.memory, transfer_.first);
  step_ = Step::kLoading;
  Log("load: receiving Intel HEX, offset " + HexWord(transfer_.first));
}

// Each record follows its own CR LF, so the PC's record checksum sees the record directly
// before a CR; the end record is followed by the LF that opens the next prompt.
void MonitorFirmware::SendHex(uint16_t first, uint16_t last) {
  const std::vector<std::string> records = HexDataRecords(context_.memory, first, last);
  for (const std::string& record : records)
    Send("\r\n" + Record(record));
  Send("\r\n" + Record(std::string(kHexEndRecord)));
  Log("sent " + HexWord(first) + "-" + HexWord(last) + ": " + std::to_string(last - first + 1) +
      " bytes in " + std::to_string(records.size()) + " records");
}

std::string MonitorFirmware::Record(std::string record) {
  if (++records_ == context_.options.flipRecord) {
    char& digit = record.back();
    const int value = digit <= '9' ? digit - '0' : digit - 'A' + 10;
    digit = "0123456789ABCDEF"[value ^ 1];
    Log("fault: record " + std::to_string(records_) + " sent with a wrong checksum digit");
  }
  return record;
}

void MonitorFirmware::LoadByte(uint8_t byte) {
  const LoadStatus status = loader_->Feed(byte);
  if (status == LoadStatus::kMore) return;
  if (status == LoadStatus::kDone) {
    Send("\r\nGELADEN: " + HexWord(loader_->lowest()) + "-" + HexWord(loader_->highest()));
    Log("loaded " + std::to_string(loader_->bytesStored()) + " bytes, " +
        HexWord(loader_->lowest()) + "-" + HexWord(loader_->highest()));
    loader_.reset();
    if (mode_ == Mode::kEdit) edit_.LoadFrom(context_.memory);
    return FinishTransfer();
  }
  const std::string line = std::to_string(loader_->badLine());
  Send("\r\n*** PRUEFSUMMENFEHLER IN ZEILE " + line);
  Log("load: bad record in line " + line);
  loader_.reset();
  if (mode_ == Mode::kEdit) edit_.LoadFrom(context_.memory);
  FinishTransfer();
  step_ = Step::kLoadFailed;
}

// Only the PC's ESC (handled before this) or the file's own end record ends the ignoring.
void MonitorFirmware::LoadFailedByte(uint8_t byte) {
  if (byte == '\r') return;
  if (byte != '\n') {
    if (line_.size() < 16) line_ += static_cast<char>(byte);
    return;
  }
  const bool end = line_ == kHexEndRecord;
  line_.clear();
  if (!end) return;
  if (mode_ == Mode::kEdit) {
    step_ = Step::kEditKeys;
  } else {
    step_ = Step::kLine;
    question_ = Question::kCommand;
  }
}

void MonitorFirmware::FinishTransfer() {
  if (mode_ == Mode::kEdit) {
    Send("\n\r");
    return Redraw();
  }
  Prompt();
}

}  // namespace board
