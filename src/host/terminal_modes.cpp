#include "host/terminal_modes.h"

#include "host/terminal_info.h"

namespace host {

termios ScreenTtyModes(const termios& shell) {
  termios modes = shell;
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // An interrupt key flushes nothing: it is only a key here.
  modes.c_lflag |= NOFLSH;
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | BRKINT | PARMRK);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

std::string StartScreenBytes() {
  return terminfo::String("smm");
}

std::string EnterScreenBytes(int lines, bool colors) {
  std::string bytes = terminfo::String("smcup");
  if (const auto region = terminfo::Parameterised<int, int>("csr")) bytes += region(0, lines - 1);
  if (colors) bytes += terminfo::String("op");
  bytes += terminfo::String("sgr0");
  bytes += terminfo::String("rmir");
  const std::string wrapOn = terminfo::String("smam"), wrapOff = terminfo::String("rmam");
  if (!wrapOn.empty() && !wrapOff.empty()) bytes += terminfo::Flag("am") ? wrapOn : wrapOff;
  bytes += terminfo::String("rmkx");
  return bytes;
}

std::string LeaveScreenBytes(int lines, bool colors) {
  std::string bytes = colors ? terminfo::String("op") : std::string();
  if (const auto moveTo = terminfo::Parameterised<int, int>("cup")) bytes += moveTo(lines - 1, 0);
  // Coloured, the bottom line is cleared in the terminal's own colours.
  if (colors) bytes += terminfo::String("el");
  bytes += terminfo::String("rmcup");
  // The terminal's column count for tabs starts again at the left margin.
  bytes += '\r';
  bytes += terminfo::String("rmkx");
  return bytes;
}

}  // namespace host
