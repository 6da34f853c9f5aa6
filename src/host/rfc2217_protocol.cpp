/*
 * Splits received telnet bytes into plain data and commands, reads serial port messages out of
 * those commands, and builds the bytes for the other direction. Feed() walks a state machine whose
 * position, verb, option and payload live in the parser, so input may be cut at any byte. Output
 * goes to the caller's buffers and is only appended. The COM-PORT encoders all end in
 * AppendComPort(), which frames the value and doubles a 0xFF in it, as the parser expects.
 */
#include "host/rfc2217_protocol.h"

namespace host::rfc2217 {

void TelnetParser::Feed(std::span<const uint8_t> bytes, ParseOutput& out) {
  for (const uint8_t byte : bytes) {
    switch (state_) {
      case State::Data:
        if (byte == kIac)
          state_ = State::Iac;
        else
          out.data.push_back(byte);
        break;
      case State::Iac:
        AfterIac(byte, out);
        break;
      case State::Negotiation:
        Emit(verb_, byte, out);
        state_ = State::Data;
        break;
      case State::SbOption:
        option_ = byte;
        payload_.clear();
        overflow_ = false;
        state_ = State::SbPayload;
        break;
      case State::SbPayload:
        InPayload(byte);
        break;
      case State::SbIac:
        AfterPayloadIac(byte, out);
        break;
    }
  }
}

// Data is set first as the default; only the branches that expect more bytes override it.
// AfterPayloadIac() also lands here, so the byte may follow an IAC seen inside a sub-negotiation.
void TelnetParser::AfterIac(uint8_t byte, ParseOutput& out) {
  state_ = State::Data;
  if (byte == kIac) {
    out.data.push_back(byte);
  } else if (byte == kSb) {
    state_ = State::SbOption;
  } else if (byte >= kWill && byte <= kDont) {
    verb_ = byte;
    state_ = State::Negotiation;
  } else if (byte != kSe) {  // a stray SE ends nothing
    Emit(byte, 0, out);
  }
}

void TelnetParser::InPayload(uint8_t byte) {
  if (byte == kIac) {
    state_ = State::SbIac;
    return;
  }
  // Bytes past the limit are still consumed up to IAC SE, so the tail of a long payload is not
  // taken for data.
  if (payload_.size() < kMaxPayload)
    payload_.push_back(byte);
  else
    overflow_ = true;
}

void TelnetParser::AfterPayloadIac(uint8_t byte, ParseOutput& out) {
  if (byte == kIac) {
    state_ = State::SbPayload;
    if (payload_.size() < kMaxPayload)
      payload_.push_back(byte);
    else
      overflow_ = true;
    return;
  }
  if (byte == kSe) {
    state_ = State::Data;
    if (!overflow_) {
      out.commands.push_back({out.data.size(), kSb, option_, payload_});
    }
    payload_.clear();
    return;
  }
  // Any other command inside a sub-negotiation means the peer lost its place: drop the
  // sub-negotiation and read the command as one of the stream.
  payload_.clear();
  AfterIac(byte, out);
}

// The offset ties a command to its place among the data: 'A', IAC, DO, 3, 'B' in one output gives
// data "AB" and a command at offset 1.
void TelnetParser::Emit(uint8_t verb, uint8_t option, ParseOutput& out) {
  out.commands.push_back({out.data.size(), verb, option, {}});
}

std::optional<ComPortMessage> DecodeComPort(const TelnetCommand& command) {
  if (command.verb != kSb || command.option != kOptionComPort || command.payload.empty())
    return std::nullopt;
  const std::vector<uint8_t>& p = command.payload;
  ComPortMessage message{p[0], 0};
  // 9600 arrives as 0, 0, 0x25, 0x80 after the command byte, highest byte first; a rate cut short
  // is refused instead of read as a smaller number.
  if (p[0] == kSetBaudrate + kServerOffset) {
    if (p.size() < 5) return std::nullopt;
    message.value = (uint32_t{p[1]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 8) | p[4];
  } else if (p.size() >= 2) {
    message.value = p[1];
  }
  return message;
}

pc::ModemInputs ModemInputsFrom(uint8_t modemState) {
  return {(modemState & kModemCts) != 0, (modemState & kModemDsr) != 0,
          (modemState & kModemRi) != 0, (modemState & kModemDcd) != 0};
}

// 'N' has no case of its own: it shares code 1 with unknown letters, so ParityFromCode() turns
// those into 'N'.
uint8_t ParityCode(char parity) {
  switch (parity) {
    case 'O':
      return 2;
    case 'E':
      return 3;
    case 'M':
      return 4;
    case 'S':
      return 5;
    default:
      return 1;
  }
}

char ParityFromCode(uint8_t code) {
  constexpr char kNames[] = "?NOEMS";
  return code <= 5 ? kNames[code] : '?';
}

uint8_t StopsizeCode(uint8_t stopBits) {
  return stopBits == 2 ? 2 : 1;
}

void AppendData(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
  for (const uint8_t byte : data) {
    out.push_back(byte);
    if (byte == kIac) out.push_back(kIac);
  }
}

void AppendNegotiation(uint8_t verb, uint8_t option, std::vector<uint8_t>& out) {
  out.insert(out.end(), {kIac, verb, option});
}

void AppendComPort(uint8_t command, std::span<const uint8_t> value, std::vector<uint8_t>& out) {
  out.insert(out.end(), {kIac, kSb, kOptionComPort});
  // Command and value pass through AppendData() for the doubling; the IACs of the frame itself
  // must stay single, so they are inserted directly.
  AppendData(std::span<const uint8_t>(&command, 1), out);
  AppendData(value, out);
  out.insert(out.end(), {kIac, kSe});
}

void AppendComPortByte(uint8_t command, uint8_t value, std::vector<uint8_t>& out) {
  AppendComPort(command, std::span<const uint8_t>(&value, 1), out);
}

void AppendBaudrate(uint32_t baud, std::vector<uint8_t>& out) {
  const uint8_t value[4] = {static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
                            static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)};
  AppendComPort(kSetBaudrate, value, out);
}

void AppendLineFormat(const pc::LineFormat& format, std::vector<uint8_t>& out) {
  // Rate 0 asks the server for its rate instead of setting one, so a zero divisor leaves
  // the rate as it was.
  if (format.baud != 0) AppendBaudrate(format.baud, out);
  AppendComPortByte(kSetDatasize, format.dataBits, out);
  AppendComPortByte(kSetParity, ParityCode(format.parity), out);
  AppendComPortByte(kSetStopsize, StopsizeCode(format.stopBits), out);
}

}  // namespace host::rfc2217
