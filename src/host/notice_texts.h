// The host's own notices (the notice row, else the terminal title) in the program's language:
// German for "de", else English. The links and the terminal take their texts from here; each
// fits the 80 columns of the notice row with a short device name.
#pragma once

#include <string>

namespace host {

// What brings back a port that another client has taken over, as the program says it.
enum class TakeBack { kUsingThePort, kRestartKey, kNextTransfer };

// "COM1: rfc2217://lab-pc:7000 connection lost, connecting again"
std::string ConnectionLostText(const std::string& language, const std::string& port,
                               const std::string& where);
// "COM1: rfc2217://lab-pc:7000 does not read what is sent: connection dropped, connecting again"
std::string NotReadingText(const std::string& language, const std::string& port,
                           const std::string& where);
// "COM1: the port was taken over by another connection; F6 takes it back"
std::string TakenOverText(const std::string& language, const std::string& port, TakeBack how);
// "COM1: rfc2217://lab-pc:7000 connecting again"
std::string ConnectingAgainText(const std::string& language, const std::string& port,
                                const std::string& where);
// "COM1: /dev/ttyUSB0 connected again"
std::string ConnectedAgainText(const std::string& language, const std::string& port,
                               const std::string& where);
// "COM1: /dev/ttyUSB0 disconnected, waiting for it to return"
std::string DeviceGoneText(const std::string& language, const std::string& port,
                           const std::string& path);
// "COM1: /dev/ttyUSB0: in use by …, waiting for it to be free"
std::string DeviceBusyText(const std::string& language, const std::string& port,
                           const std::string& reason);
// "COM1: CTS off: board busy or no handshake lines? Try --com1=...,no-modem-lines"
std::string CtsOffText(const std::string& language, const std::string& port);
// "row 1 of 25 hidden: enlarge the terminal to 80x25 to see all"
std::string HiddenRowText(const std::string& language, int hidden, int screenRows,
                          int screenColumns);

}  // namespace host
