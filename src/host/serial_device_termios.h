// The termios side of a host serial device: raw mode, the line format and rate the UART's
// registers give (standard rates exactly, any other through BOTHER), and the modem lines.
// Used by the device link and by tests that look at a pseudo terminal's settings.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/chips/serial_link.h"

namespace host {

// Raw bytes both ways, receiver on, no flow control by the driver, modem lines ignored by
// the driver (the program watches them itself). False with errno on failure.
bool ConfigureRaw(int fd);
bool ApplyLineFormat(int fd, const pc::LineFormat& format);
// The output rate the device is set to, read through termios2 (exact for custom rates).
uint32_t DeviceRate(int fd);
// The format a program set on the device (a pseudo terminal's slave, seen from the master's
// side), or nothing when the descriptor is no terminal.
std::optional<pc::LineFormat> ReadLineFormat(int fd);

// The modem input lines, or nothing when the device has none (a pseudo terminal).
std::optional<pc::ModemInputs> ReadModemInputs(int fd);
// False when the device has no modem lines.
bool WriteModemOutputs(int fd, const pc::ModemOutputs& outputs);

// termios2 lives in a header that clashes with <termios.h>; these two are its only users.
bool SetCustomRate(int fd, uint32_t rate);
uint32_t ReadRate(int fd);

}  // namespace host
