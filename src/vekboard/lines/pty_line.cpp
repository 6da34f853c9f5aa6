#include "vekboard/lines/pty_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/serial_device_termios.h"

namespace vekboard {

namespace {

// While bytes flow the slave's settings are read at most this often.
constexpr pc::Nanos kFormatReadInterval = pc::kMillisecond;

}  // namespace

PtyLine::PtyLine(pc::Clock& clock) : clock_(clock) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error_ = std::string("cannot open a pseudo terminal: ") + std::strerror(errno);
    return;
  }
  slaveName_ = ptsname(master_);
  slave_ = open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
  if (slave_ < 0) {
    error_ = slaveName_ + ": " + std::strerror(errno);
    return;
  }
  // Raw, so nothing the board writes is echoed back to it before a program sets the line.
  host::ConfigureRaw(slave_);
  host::ApplyLineFormat(slave_, pc::LineFormat{});
}

PtyLine::~PtyLine() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void PtyLine::Attach(board::Board& board) {
  board_ = &board;
  board.SetPcLines({.dtr = true, .rts = true});
  ReadFormat();
}

// A pty tells nobody when a program changes its settings: the board asks when it times a
// character, so the rate of the first byte after a change is the new one.
void PtyLine::RefreshPcFormat() {
  if (board_ && clock_.Now() - formatReadAt_ >= kFormatReadInterval) ReadFormat();
}

void PtyLine::ReadFormat() {
  formatReadAt_ = clock_.Now();
  const std::optional<pc::LineFormat> format = host::ReadLineFormat(slave_);
  if (format && format->baud != 0) board_->SetPcLineFormat(*format);
}

}  // namespace vekboard
