#include "device_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "termios_rates.h"

namespace vekboard {

namespace {

constexpr pc::Nanos kModemWatch = 5 * pc::kMillisecond;

}  // namespace

DeviceLine::DeviceLine(pc::Clock& clock, pc::Scheduler& scheduler, const std::string& path,
                       int baud)
    : clock_(clock), scheduler_(scheduler), path_(path) {
  const speed_t speed = SpeedOfBaud(static_cast<uint32_t>(baud));
  if (speed == B0) {
    error_ = std::to_string(baud) + " is not a standard rate for " + path;
    return;
  }
  fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) {
    error_ = path + ": " + std::strerror(errno);
    if (errno == EACCES) error_ += " (add your user to the dialout group)";
    return;
  }
  if (ioctl(fd_, TIOCEXCL) != 0) {
    error_ = path + ": " + std::strerror(errno);
    return;
  }
  termios t{};
  if (tcgetattr(fd_, &t) != 0) {
    error_ = path + " is not a serial device: " + std::strerror(errno);
    return;
  }
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~(CRTSCTS | CSTOPB | PARENB);  // the board gates on CTS itself
  cfsetspeed(&t, speed);
  tcsetattr(fd_, TCSANOW, &t);
}

DeviceLine::~DeviceLine() {
  scheduler_.Cancel(watch_);
  if (fd_ >= 0) close(fd_);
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
  int status = 0;
  if (ioctl(fd_, TIOCMGET, &status) != 0) {
    board_->SetPcLines({.dtr = true, .rts = true});
    return;
  }
  board_->SetPcLines({.dtr = bool(status & TIOCM_DSR), .rts = bool(status & TIOCM_CTS)});
  watch_ = scheduler_.Schedule(clock_.Now() + kModemWatch, [this] { WatchModemLines(); });
}

void DeviceLine::SetBoardOutputs(const board::BoardOutputs& outputs) {
  if (fd_ < 0) return;
  int rts = TIOCM_RTS;
  int dtr = TIOCM_DTR;
  ioctl(fd_, outputs.rts ? TIOCMBIS : TIOCMBIC, &rts);
  ioctl(fd_, outputs.dtr ? TIOCMBIS : TIOCMBIC, &dtr);
}

}  // namespace vekboard
