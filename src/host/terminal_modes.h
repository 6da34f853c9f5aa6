// The terminal's modes while the screen is up, and the bytes that take it there and back:
// the tty modes curses' raw(), noecho(), nonl() and intrflush(FALSE) set, and the terminfo
// strings curses sent on its first refresh and at endwin. The terminal screen uses them at
// its start and end, around a stop (SIGTSTP) and around a command on the real terminal.
#pragma once

#include <termios.h>

#include <string>

namespace host {

// `shell`'s modes with raw keys: no echo, no line editing, no signals or flow control from
// keys, no CR/NL translation either way, and a read returns each byte as it comes.
termios ScreenTtyModes(const termios& shell);

// Once at the start: the meta key's eighth bit (smm), as curses' meta(TRUE) asks for.
std::string StartScreenBytes();
// Into the screen's modes on a terminal of `lines` rows: the alternate screen, the scrolling
// region the whole screen, the terminal's own colours (with `colors`), normal attributes, no
// insert mode, wrap at the margin as the terminal has it, and the keypad in its normal mode
// (the key decoder reads what the keys send then).
std::string EnterScreenBytes(int lines, bool colors);
// Out of them (on a terminal that has cup): with `colors` the terminal's own colours and the
// bottom line cleared in them, the cursor at the bottom line's start, the normal screen, and
// the keypad in its normal mode.
std::string LeaveScreenBytes(int lines, bool colors);

}  // namespace host
