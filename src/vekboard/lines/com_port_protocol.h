// The server side of telnet with the COM-PORT-OPTION (RFC 2217), over bytes only: it splits
// what a client sends into line data and port settings and answers them, and it frames the
// board's bytes and modem-state notifications in the telnet codec the programs' RFC 2217 link
// uses. Used by Rfc2217Line, which owns the sockets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/board_line.h"
#include "host/rfc2217_protocol.h"
#include "pc/chips/serial_link.h"

namespace vekboard {

class ComPortProtocol {
 public:
  struct Result {
    std::string data;   // line bytes for the board, IAC doubling undone
    std::string reply;  // bytes to send back to the client
    bool formatChanged = false;
    bool linesChanged = false;
    bool suspendChanged = false;
  };

  // What the server sends when a client connects: its option offers.
  std::string Greeting();
  Result Feed(const uint8_t* bytes, size_t count);
  // A board byte as it goes on the wire.
  static std::string Frame(uint8_t byte);
  // NOTIFY-MODEMSTATE for the board's outputs, with the delta bits since the last one.
  std::string ModemState(const board::BoardOutputs& outputs);

  const pc::LineFormat& format() const { return format_; }
  const pc::ModemOutputs& pcLines() const { return pcLines_; }
  bool suspended() const { return suspended_; }

 private:
  void Negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply);
  void ComPortCommand(uint8_t command, std::span<const uint8_t> value, Result& result,
                      std::vector<uint8_t>& reply);
  uint8_t Control(uint8_t value, Result& result);

  host::rfc2217::TelnetParser parser_;
  host::rfc2217::ParseOutput parsed_;
  bool agreed_[256] = {};  // options whose WILL/DO we already sent
  pc::LineFormat format_;
  pc::ModemOutputs pcLines_{.dtr = true, .rts = true};
  bool suspended_ = false;
  uint8_t modemMask_ = 0xFF;
  uint8_t lastModem_ = 0;
};

}  // namespace vekboard
