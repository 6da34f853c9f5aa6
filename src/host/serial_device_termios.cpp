/*
 * Translates between the UART's line format and modem lines and the kernel's terminal settings.
 * Setters read the present settings, change some bits and write them back. ApplyLineFormat
 * therefore keeps the raw mode, but ConfigureRaw puts the frame back to 8 bits without parity, so
 * it has to come first.
 */
#include "host/serial_device_termios.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

namespace host {
namespace {

struct StandardRate {
  uint32_t baud;
  speed_t speed;
};

// A rate not listed, such as 230400, goes through SetCustomRate instead.
constexpr StandardRate kStandardRates[] = {
    {50, B50},       {75, B75},        {110, B110},   {134, B134},     {150, B150},
    {200, B200},     {300, B300},      {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},    {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}};

std::optional<speed_t> StandardSpeed(uint32_t baud) {
  for (const StandardRate& rate : kStandardRates) {
    if (rate.baud == baud) return rate.speed;
  }
  return std::nullopt;
}

void SetFrame(termios& tio, const pc::LineFormat& format) {
  constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // Clamped so the index below stays within 0 to 3: 4 bits become 5, 9 become 8, and 7 picks
  // kSizes[2], CS7.
  const int bits = format.dataBits < 5 ? 5 : format.dataBits > 8 ? 8 : format.dataBits;
  // Cleared first, or bits of the previous format would mix with the new one.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  tio.c_cflag |= kSizes[bits - 5];
  switch (format.parity) {
    case 'O':
      tio.c_cflag |= PARENB | PARODD;
      break;
    case 'E':
      tio.c_cflag |= PARENB;
      break;
    case 'M':  // stick parity: always 1
      tio.c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case 'S':  // stick parity: always 0
      tio.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  if (format.stopBits == 2) tio.c_cflag |= CSTOPB;
}

}  // namespace

bool ConfigureRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // CLOCAL: a board that drops DCD is a modem line change for the program, not a hangup
  // that would end our reads.
  tio.c_cflag |= CREAD | CLOCAL;
  // cfmakeraw leaves this flag alone. Left on, the driver would move RTS itself and stop sending
  // on CTS.
  tio.c_cflag &= ~CRTSCTS;
  // With a minimum of 1, a non-blocking read that finds nothing fails with EAGAIN; with 0 it would
  // return 0, which looks like a hangup.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

bool ApplyLineFormat(int fd, const pc::LineFormat& format) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  SetFrame(tio, format);
  const std::optional<speed_t> speed = StandardSpeed(format.baud);
  // Rate 0 would hang up the line; a zero divisor leaves the rate as it was.
  if (speed) cfsetspeed(&tio, *speed);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return false;
  // The frame is already written at the old rate; this call reads the settings back and replaces
  // only the rate. A rate of 16457 takes this path, 9600 does not.
  if (!speed && format.baud != 0) return SetCustomRate(fd, format.baud);
  return true;
}

uint32_t DeviceRate(int fd) {
  return ReadRate(fd);
}

std::optional<pc::LineFormat> ReadLineFormat(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return std::nullopt;
  pc::LineFormat format;
  format.baud = ReadRate(fd);
  const tcflag_t size = tio.c_cflag & CSIZE;
  format.dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
  if (!(tio.c_cflag & PARENB)) {
    format.parity = 'N';
  } else if (tio.c_cflag & CMSPAR) {
    // The inverse of SetFrame: with CMSPAR set, PARODD tells mark from space instead of odd from
    // even.
    format.parity = (tio.c_cflag & PARODD) ? 'M' : 'S';
  } else {
    format.parity = (tio.c_cflag & PARODD) ? 'O' : 'E';
  }
  format.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
  return format;
}

std::optional<pc::ModemInputs> ReadModemInputs(int fd) {
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) != 0) return std::nullopt;
  // Filled by position, so the order must match the fields of pc::ModemInputs.
  return pc::ModemInputs{(lines & TIOCM_CTS) != 0, (lines & TIOCM_DSR) != 0,
                         (lines & TIOCM_RNG) != 0, (lines & TIOCM_CAR) != 0};
}

bool WriteModemOutputs(int fd, const pc::ModemOutputs& outputs) {
  int on = 0;
  int off = 0;
  (outputs.dtr ? on : off) |= TIOCM_DTR;
  (outputs.rts ? on : off) |= TIOCM_RTS;
  // Raising and lowering take separate requests, and an empty mask is skipped. With DTR on and RTS
  // off, DTR rises first and then RTS falls; other lines stay as they are.
  if (on && ioctl(fd, TIOCMBIS, &on) != 0) return false;
  if (off && ioctl(fd, TIOCMBIC, &off) != 0) return false;
  return true;
}

}  // namespace host
