/*
 * Turns a client's bytes into board data and port settings on top of a telnet codec. Feed lets the
 * parser split a batch into plain data and commands, then carries out the commands in order,
 * gathering their answers in one reply. Data and commands come apart here, so a Result does not
 * tell where in the data a setting changed. Settings persist in the object and the Result's flags
 * say which to read again. Greeting marks its options as agreed, so it belongs before the client's
 * first answers are fed in.
 */
#include "vekboard/lines/com_port_protocol.h"

namespace vekboard {

namespace {

namespace rfc = host::rfc2217;

// Takes the request's own code and adds the server offset, so callers must not add it themselves.
void AppendAnswer(uint8_t command, std::span<const uint8_t> value, std::vector<uint8_t>& reply) {
  rfc::AppendComPort(static_cast<uint8_t>(command + rfc::kServerOffset), value, reply);
}

void AppendAnswerByte(uint8_t command, uint8_t value, std::vector<uint8_t>& reply) {
  // The span covers the parameter itself, so it is good only for the length of this call.
  AppendAnswer(command, std::span<const uint8_t>(&value, 1), reply);
}

std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The options the server agrees to; Negotiate refuses all others. The same three are marked in
// Greeting.
bool Known(uint8_t option) {
  return option == rfc::kOptionBinary || option == rfc::kOptionSga || option == rfc::kOptionComPort;
}

}  // namespace

std::string ComPortProtocol::Frame(uint8_t byte) {
  std::vector<uint8_t> framed;
  rfc::AppendData(std::span<const uint8_t>(&byte, 1), framed);
  return Text(framed);
}

std::string ComPortProtocol::Greeting() {
  // Marked before the client answers, so its DO or WILL for these options counts as agreement and
  // draws no further reply.
  agreed_[rfc::kOptionBinary] = agreed_[rfc::kOptionSga] = agreed_[rfc::kOptionComPort] = true;
  std::vector<uint8_t> offers;
  rfc::AppendNegotiation(rfc::kWill, rfc::kOptionBinary, offers);
  rfc::AppendNegotiation(rfc::kDo, rfc::kOptionBinary, offers);
  rfc::AppendNegotiation(rfc::kWill, rfc::kOptionSga, offers);
  rfc::AppendNegotiation(rfc::kDo, rfc::kOptionComPort, offers);
  return Text(offers);
}

ComPortProtocol::Result ComPortProtocol::Feed(const uint8_t* bytes, size_t count) {
  Result result;
  std::vector<uint8_t> reply;
  // The output record is reused between calls and must be emptied first, or commands of an earlier
  // batch could be carried out again. The parser itself is kept as it is.
  parsed_.Clear();
  parser_.Feed(std::span<const uint8_t>(bytes, count), parsed_);
  result.data = Text(parsed_.data);
  for (const rfc::TelnetCommand& command : parsed_.commands) {
    if (command.verb == rfc::kSb) {
      // The first payload byte is the command code, so an empty payload has nothing to carry out.
      // The rest, possibly empty, is the value.
      if (command.option != rfc::kOptionComPort || command.payload.empty()) continue;
      ComPortCommand(command.payload[0], std::span(command.payload).subspan(1), result, reply);
    } else {
      Negotiate(command.verb, command.option, reply);
    }
  }
  result.reply = Text(reply);
  return result;
}

// Only answers that change our side are sent, so two agreeing ends never loop.
void ComPortProtocol::Negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply) {
  if (verb != rfc::kWill && verb != rfc::kDo) return;
  const bool known = Known(option);
  // One flag serves both directions of an option: once it is set, neither WILL nor DO is answered.
  // Unknown options are never marked, so each request for one is refused again.
  if (known && agreed_[option]) return;
  if (known) agreed_[option] = true;
  const uint8_t answer =
      verb == rfc::kWill ? (known ? rfc::kDo : rfc::kDont) : (known ? rfc::kWill : rfc::kWont);
  rfc::AppendNegotiation(answer, option, reply);
}

void ComPortProtocol::ComPortCommand(uint8_t command, std::span<const uint8_t> value,
                                     Result& result, std::vector<uint8_t>& reply) {
  // An empty value reads as 0, which is outside the ranges for data size and stop size and so only
  // fetches the current setting.
  const uint8_t first = value.empty() ? 0 : value[0];
  switch (command) {
    case rfc::kSetBaudrate: {
      if (value.size() != 4) return;
      // High byte first: 00 01 C2 00 is 115200. The first byte is widened before the shift because
      // 24 places could overflow a signed int.
      const uint32_t baud = uint32_t(value[0]) << 24 | value[1] << 16 | value[2] << 8 | value[3];
      if (baud != 0 && baud != format_.baud) {
        format_.baud = baud;
        result.formatChanged = true;
      }
      // The answer carries the rate in force, so a request with rate 0 works as a query.
      const uint32_t b = format_.baud;
      const uint8_t rate[4] = {uint8_t(b >> 24), uint8_t(b >> 16), uint8_t(b >> 8), uint8_t(b)};
      AppendAnswer(command, rate, reply);
      return;
    }
    case rfc::kSetDatasize:
      if (first >= 5 && first <= 8 && first != format_.dataBits) {
        format_.dataBits = first;
        result.formatChanged = true;
      }
      AppendAnswerByte(command, format_.dataBits, reply);
      return;
    case rfc::kSetParity: {
      const char parity = rfc::ParityFromCode(first);
      // A '?' counts as no parity to set; the old one stays and is what the answer reports.
      if (parity != '?' && parity != format_.parity) {
        format_.parity = parity;
        result.formatChanged = true;
      }
      AppendAnswerByte(command, rfc::ParityCode(format_.parity), reply);
      return;
    }
    case rfc::kSetStopsize:
      if ((first == 1 || first == 2) && first != format_.stopBits) {
        format_.stopBits = first;
        result.formatChanged = true;
      }
      AppendAnswerByte(command, format_.stopBits, reply);
      return;
    case rfc::kSetControl:
      AppendAnswerByte(command, Control(first, result), reply);
      return;
    case rfc::kFlowSuspend:
    case rfc::kFlowResume:
      // The client gets no reply. The flag is raised even when the state was already the same.
      suspended_ = command == rfc::kFlowSuspend;
      result.suspendChanged = true;
      return;
    case rfc::kSetModemstateMask:
      modemMask_ = first;
      AppendAnswerByte(command, first, reply);
      return;
    case rfc::kNotifyModemstate:
      return;  // the client's own lines tell the board nothing
    default:
      // Line-state masks, purges and the rest are acknowledged with their value.
      if (command < rfc::kServerOffset) AppendAnswer(command, value, reply);
  }
}

// Flow control is always none and break always off; DTR and RTS follow the client. The
// answer is the state now in force.
uint8_t ComPortProtocol::Control(uint8_t value, Result& result) {
  // Kept for comparison, so that switching on a line that is already on reports no change.
  const pc::ModemOutputs before = pcLines_;
  switch (value) {
    case rfc::kControlAskFlow:
    case rfc::kControlNoFlow:
    case rfc::kControlSoftwareFlow:
    case rfc::kControlHardwareFlow:
      return rfc::kControlNoFlow;
    case rfc::kControlAskBreak:
      return rfc::kControlBreakOff;
    case rfc::kControlDtrOn:
    case rfc::kControlDtrOff:
      pcLines_.dtr = value == rfc::kControlDtrOn;
      break;
    case rfc::kControlRtsOn:
    case rfc::kControlRtsOff:
      pcLines_.rts = value == rfc::kControlRtsOn;
      break;
    case rfc::kControlAskDtr:
      return pcLines_.dtr ? rfc::kControlDtrOn : rfc::kControlDtrOff;
    case rfc::kControlAskRts:
      return pcLines_.rts ? rfc::kControlRtsOn : rfc::kControlRtsOff;
    default:
      return value;  // break on and off, and values beyond these, as they came
  }
  if (!(pcLines_ == before)) result.linesChanged = true;
  // Only the four on and off requests get this far, so whatever is not a DTR request concerns RTS.
  if (value == rfc::kControlDtrOn || value == rfc::kControlDtrOff)
    return pcLines_.dtr ? rfc::kControlDtrOn : rfc::kControlDtrOff;
  return pcLines_.rts ? rfc::kControlRtsOn : rfc::kControlRtsOff;
}

// The board's RTS is the client's CTS, its DTR the client's DSR and DCD.
std::string ComPortProtocol::ModemState(const board::BoardOutputs& outputs) {
  uint8_t state = 0;
  if (outputs.rts) state |= rfc::kModemCts;
  if (outputs.dtr) state |= rfc::kModemDsr | rfc::kModemDcd;
  // A bit is set where a level differs from the last call. Since the last state starts at 0,
  // outputs that are up count as changed in the first notice.
  const uint8_t changed = state ^ lastModem_;
  if (changed & rfc::kModemCts) state |= rfc::kModemDeltaCts;
  if (changed & rfc::kModemDsr) state |= rfc::kModemDeltaDsr;
  if (changed & rfc::kModemDcd) state |= rfc::kModemDeltaDcd;
  // Stored without deltas and before masking, so the next comparison uses the real levels even of
  // lines the client has masked out.
  lastModem_ = state & 0xF0;
  std::vector<uint8_t> notice;
  AppendAnswerByte(rfc::kNotifyModemstate, static_cast<uint8_t>(state & modemMask_), notice);
  return Text(notice);
}

}  // namespace vekboard
