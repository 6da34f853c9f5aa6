/*
 * Puts the board on a pseudo terminal whose two ends are both held open here. The constructor
 * leaves the slave raw at 9600 baud, or a text in error_, after which Attach must not be called.
 * From Attach on, WatchFormat reads the slave's settings every 50 ms and passes them to the board.
 */
#include "pty_line.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "termios_rates.h"

namespace vekboard {

namespace {

constexpr pc::Nanos kFormatWatch = 50 * pc::kMillisecond;

pc::LineFormat FormatOf(const termios& t) {
  pc::LineFormat format;
  format.baud = BaudOfSpeed(cfgetospeed(&t));
  const tcflag_t size = t.c_cflag & CSIZE;
  format.dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
  // PARODD counts only when PARENB is set: CS7 with PARENB alone gives 7 data bits and 'E'.
  format.parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
  format.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  return format;
}

}  // namespace

PtyLine::PtyLine(pc::Clock& clock, pc::Scheduler& scheduler, const board::EventLog& log)
    : clock_(clock), scheduler_(scheduler), log_(log) {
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
  termios t{};
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  cfsetspeed(&t, B9600);
  tcsetattr(slave_, TCSANOW, &t);
}

PtyLine::~PtyLine() {
  // The scheduled call holds this, so it must not outlive the line.
  scheduler_.Cancel(watch_);
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void PtyLine::Attach(board::Board& board) {
  board_ = &board;
  board.SetPcLines({.dtr = true, .rts = true});
  WatchFormat();
}

// A pty tells nobody when a program changes its settings; the board looks now and then.
void PtyLine::WatchFormat() {
  termios t{};
  if (tcgetattr(slave_, &t) == 0) {
    const pc::LineFormat format = FormatOf(t);
    // A rate of 0 is not passed on; the board keeps its last format.
    if (format.baud != 0) board_->SetPcLineFormat(format);
  }
  // Scheduled again even when the read failed, so the watch goes on.
  watch_ = scheduler_.Schedule(clock_.Now() + kFormatWatch, [this] { WatchFormat(); });
}

}  // namespace vekboard
