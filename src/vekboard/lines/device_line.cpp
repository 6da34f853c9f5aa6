#include "vekboard/lines/device_line.h"

#include <unistd.h>

#include "host/serial_device_open.h"
#include "host/serial_device_termios.h"

namespace vekboard {

namespace {

constexpr pc::Nanos kModemWatch = 5 * pc::kMillisecond;

}  // namespace

DeviceLine::DeviceLine(pc::Clock& clock, pc::Scheduler& scheduler, const std::string& path,
                       int baud)
    : clock_(clock), scheduler_(scheduler), path_(path) {
  // Opened as the programs open theirs: exclusive, raw, no flow control by the driver (the
  // board gates on CTS itself).
  const host::DeviceOpenResult opened = host::OpenSerialDevice(path);
  if (opened.fd < 0) {
    error_ = opened.message;
    return;
  }
  fd_ = opened.fd;
  if (!host::ApplyLineFormat(fd_, {.baud = static_cast<uint32_t>(baud)}))
    error_ = path + ": cannot set " + std::to_string(baud) + " baud";
}

DeviceLine::~DeviceLine() {
  scheduler_.Cancel(watch_);
  if (fd_ >= 0) host::CloseSerialDevice(fd_);
}

void DeviceLine::Attach(board::Board& board) {
  board_ = &board;
  SetBoardOutputs(board.outputs());
  WatchModemLines();
}

// TIOCMIWAIT would block the loop; a short period is fine for lines that change by hand. A
// device without modem lines (a pseudo terminal, such as one end of a socat pair) reads as a
// PC that holds DTR and RTS up, so the board talks on it.
void DeviceLine::WatchModemLines() {
  const std::optional<pc::ModemInputs> inputs = host::ReadModemInputs(fd_);
  if (!inputs) {
    board_->SetPcLines({.dtr = true, .rts = true});
    return;
  }
  board_->SetPcLines({.dtr = inputs->dsr, .rts = inputs->cts});
  watch_ = scheduler_.Schedule(clock_.Now() + kModemWatch, [this] { WatchModemLines(); });
}

void DeviceLine::SetBoardOutputs(const board::BoardOutputs& outputs) {
  if (fd_ >= 0) host::WriteModemOutputs(fd_, {.dtr = outputs.dtr, .rts = outputs.rts});
}

}  // namespace vekboard
