/*
 * Runs the server end of a telnet serial-port session as a state machine fed byte by byte. Feed
 * sorts the client's bytes into line data, option verbs and subnegotiations, and gathers data,
 * replies and change flags in one Result; the settings themselves stay in the object for the
 * caller to read. The parser state outlives a call, so a command may be split between calls at any
 * byte. Greeting marks its options as agreed, so it belongs before the client's first answers are
 * fed in.
 */
#include "com_port_protocol.h"

namespace vekboard {

namespace {

constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                  kSe = 240;
constexpr uint8_t kBinary = 0, kSuppressGoAhead = 3, kComPort = 44;
// COM-PORT-OPTION commands from the client; the server answers with the command + 100.
constexpr uint8_t kSetBaud = 1, kSetDataSize = 2, kSetParity = 3, kSetStopSize = 4, kSetControl = 5,
                  kNotifyModemState = 7, kSuspend = 8, kResume = 9, kSetModemStateMask = 11,
                  kServerOffset = 100;
// Indexed by the protocol's parity code, from 1 for 'N' to 5 for 'S'. Index 0 is a filler, as code
// 0 sets no parity.
constexpr char kParityLetters[] = "?NOEMS";

std::string Sub(uint8_t command, const std::vector<uint8_t>& value) {
  std::string bytes = {char(kIac), char(kSb), char(kComPort), char(command)};
  // A value byte of 255 goes out doubled, or the client would read it as the start of the closing
  // IAC SE.
  for (uint8_t byte : value)
    bytes += ComPortProtocol::Frame(byte);
  return bytes + char(kIac) + char(kSe);
}

}  // namespace

std::string ComPortProtocol::Frame(uint8_t byte) {
  return byte == kIac ? std::string(2, char(kIac)) : std::string(1, char(byte));
}

std::string ComPortProtocol::Greeting() {
  // Marked before the client answers, so its DO or WILL for these options counts as agreement and
  // Negotiate stays silent.
  agreed_[kBinary] = agreed_[kSuppressGoAhead] = agreed_[kComPort] = true;
  return {char(kIac), char(kWill), char(kBinary),          char(kIac), char(kDo), char(kBinary),
          char(kIac), char(kWill), char(kSuppressGoAhead), char(kIac), char(kDo), char(kComPort)};
}

ComPortProtocol::Result ComPortProtocol::Feed(const uint8_t* bytes, size_t count) {
  Result result;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    switch (state_) {
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          result.data += char(b);
        }
        break;
      case State::kIac:
        // Falls back to data unless a branch below says otherwise, so a two-byte command such as
        // NOP is dropped without reaching the board.
        state_ = State::kData;
        if (b == kIac) {
          result.data += char(kIac);
        } else if (b >= kWill) {
          // 255 was taken above, so the test leaves just the four verbs, 251 to 254. The verb
          // waits here for its option byte, which may come in a later call.
          verb_ = b;
          state_ = State::kOption;
        } else if (b == kSb) {
          sub_.clear();
          state_ = State::kSub;
        }
        break;
      case State::kOption:
        Negotiate(verb_, b, result);
        state_ = State::kData;
        break;
      case State::kSub:
        if (b == kIac) {
          state_ = State::kSubIac;
        } else {
          sub_.push_back(b);
        }
        break;
      case State::kSubIac:
        if (b == kSe) {
          SubNegotiation(result);
          state_ = State::kData;
        } else {
          sub_.push_back(b);  // IAC IAC inside a subnegotiation
          state_ = State::kSub;
        }
        break;
    }
  }
  return result;
}

// Only answers that change our side are sent, so two agreeing ends never loop.
void ComPortProtocol::Negotiate(uint8_t verb, uint8_t option, Result& result) {
  const bool known = option == kBinary || option == kSuppressGoAhead || option == kComPort;
  if (verb == kWill || verb == kDo) {
    // Agreed options get no second answer. Refusals are not recorded, so an unknown option is
    // refused each time: DO 1 gets WONT 1, WILL 1 gets DONT 1.
    if (known && agreed_[option]) return;
    if (known) agreed_[option] = true;
    const uint8_t answer = verb == kWill ? (known ? kDo : kDont) : (known ? kWill : kWont);
    result.reply += {char(kIac), char(answer), char(option)};
  }
}

void ComPortProtocol::SubNegotiation(Result& result) {
  // sub_[0] is the option and sub_[1] the command; the value after them may be empty.
  if (sub_.size() < 2 || sub_[0] != kComPort) return;
  ComPortCommand(sub_[1], std::vector<uint8_t>(sub_.begin() + 2, sub_.end()), result);
}

void ComPortProtocol::ComPortCommand(uint8_t command, const std::vector<uint8_t>& value,
                                     Result& result) {
  // An empty value reads as 0, which is outside the ranges for data size, parity and stop size, so
  // it changes nothing and fetches the current setting.
  const uint8_t first = value.empty() ? 0 : value[0];
  switch (command) {
    case kSetBaud: {
      if (value.size() != 4) return;
      // High byte first: 00 00 25 80 is 9600. The first byte is widened before the shift because
      // 24 places could overflow a signed int.
      const uint32_t baud = uint32_t(value[0]) << 24 | value[1] << 16 | value[2] << 8 | value[3];
      if (baud != 0 && baud != format_.baud) {
        format_.baud = baud;
        result.formatChanged = true;
      }
      const uint32_t b = format_.baud;
      result.reply += Sub(kSetBaud + kServerOffset,
                          {uint8_t(b >> 24), uint8_t(b >> 16), uint8_t(b >> 8), uint8_t(b)});
      return;
    }
    case kSetDataSize:
      if (first >= 5 && first <= 8 && first != format_.dataBits) {
        format_.dataBits = first;
        result.formatChanged = true;
      }
      result.reply += Sub(command + kServerOffset, {format_.dataBits});
      return;
    case kSetParity: {
      if (first >= 1 && first <= 5 && kParityLetters[first] != format_.parity) {
        format_.parity = kParityLetters[first];
        result.formatChanged = true;
      }
      // Turns the letter in force back into its code: 'E' stops at 3. The bound keeps the index
      // inside the table.
      uint8_t code = 1;
      while (code < 5 && kParityLetters[code] != format_.parity)
        ++code;
      result.reply += Sub(command + kServerOffset, {code});
      return;
    }
    case kSetStopSize:
      if ((first == 1 || first == 2) && first != format_.stopBits) {
        format_.stopBits = first;
        result.formatChanged = true;
      }
      result.reply += Sub(command + kServerOffset, {format_.stopBits});
      return;
    case kSetControl:
      result.reply += Sub(command + kServerOffset, {Control(first, result)});
      return;
    case kSuspend:
    case kResume:
      // The client gets no reply. The flag is raised even when the state was already the same.
      suspended_ = command == kSuspend;
      result.suspendChanged = true;
      return;
    case kSetModemStateMask:
      modemMask_ = first;
      result.reply += Sub(command + kServerOffset, {first});
      return;
    case kNotifyModemState:
      return;  // the client's own lines tell the board nothing
    // Commands from 100 up are already in the range of server answers and get no reply.
    default:
      // Line-state masks, purges and the rest are acknowledged with their value.
      if (command < kServerOffset) result.reply += Sub(command + kServerOffset, value);
  }
}

// SET-CONTROL values: 0 ask flow control, 1-3 set it; 7 ask DTR, 8/9 DTR on/off; 10 ask RTS,
// 11/12 RTS on/off; 4-6 break. The answer is the state now in force.
uint8_t ComPortProtocol::Control(uint8_t value, Result& result) {
  // Kept for comparison, so that switching on a line that is already on reports no change.
  const pc::ModemOutputs before = pcLines_;
  switch (value) {
    case 0:
      return 1;
    case 1:
    case 2:
    case 3:
      return 1;
    case 4:
      return 6;
    case 5:
    case 6:
      return value;
    case 8:
      pcLines_.dtr = true;
      break;
    case 9:
      pcLines_.dtr = false;
      break;
    case 11:
      pcLines_.rts = true;
      break;
    case 12:
      pcLines_.rts = false;
      break;
    case 7:
      return pcLines_.dtr ? 8 : 9;
    case 10:
      return pcLines_.rts ? 11 : 12;
    default:
      return value;
  }
  if (!(pcLines_ == before)) result.linesChanged = true;
  if (value == 8 || value == 9) return pcLines_.dtr ? 8 : 9;
  return pcLines_.rts ? 11 : 12;
}

// Bits: 0x10 CTS, 0x20 DSR, 0x80 DCD; the low nibble holds their deltas.
std::string ComPortProtocol::ModemState(const board::BoardOutputs& outputs) {
  uint8_t state = 0;
  if (outputs.rts) state |= 0x10;
  if (outputs.dtr) state |= 0x20 | 0x80;
  // From a last state of 0 with both outputs up, state is 0xB0 and becomes 0xBB with its deltas; a
  // repeat call gives 0xB0.
  const uint8_t changed = state ^ lastModem_;
  if (changed & 0x10) state |= 0x01;
  if (changed & 0x20) state |= 0x02;
  if (changed & 0x80) state |= 0x08;
  // Stored without deltas and before masking, so the next comparison uses the real levels even of
  // lines the client has masked out.
  lastModem_ = state & 0xF0;
  return Sub(kNotifyModemState + kServerOffset, {uint8_t(state & modemMask_)});
}

}  // namespace vekboard
