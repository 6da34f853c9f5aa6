// The server side of telnet with the COM-PORT-OPTION (RFC 2217), over bytes only: it splits
// what a client sends into line data and port settings and answers them, and it frames the
// board's bytes and modem-state notifications. Used by Rfc2217Line, which owns the sockets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board_line.h"
#include "pc/serial_link.h"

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
  enum class State : uint8_t { kData, kIac, kOption, kSub, kSubIac };
  void Negotiate(uint8_t verb, uint8_t option, Result& result);
  void SubNegotiation(Result& result);
  void ComPortCommand(uint8_t command, const std::vector<uint8_t>& value, Result& result);
  uint8_t Control(uint8_t value, Result& result);

  State state_ = State::kData;
  uint8_t verb_ = 0;
  std::vector<uint8_t> sub_;
  bool agreed_[256] = {};  // options whose WILL/DO we already sent
  pc::LineFormat format_;
  pc::ModemOutputs pcLines_{.dtr = true, .rts = true};
  bool suspended_ = false;
  uint8_t modemMask_ = 0xFF;
  uint8_t lastModem_ = 0;
};

}  // namespace vekboard
