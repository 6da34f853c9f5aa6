// The telnet COM-PORT-OPTION protocol as bytes: a parser that splits a received stream into
// data bytes and telnet commands, and encoders for what either end sends. Pure: the RFC 2217
// link, vekboard's server and the fuzz target feed it bytes and read results; it owns no
// descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pc/chips/serial_link.h"

namespace host::rfc2217 {

// Telnet command bytes.
constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

// Telnet options the two ends negotiate.
constexpr uint8_t kOptionBinary = 0;
constexpr uint8_t kOptionSga = 3;
constexpr uint8_t kOptionComPort = 44;

// COM-PORT-OPTION commands as the client sends them; the server answers with the same
// command plus kServerOffset.
constexpr uint8_t kSetBaudrate = 1;
constexpr uint8_t kSetDatasize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopsize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kNotifyLinestate = 6;
constexpr uint8_t kNotifyModemstate = 7;
constexpr uint8_t kFlowSuspend = 8;
constexpr uint8_t kFlowResume = 9;
constexpr uint8_t kSetLinestateMask = 10;
constexpr uint8_t kSetModemstateMask = 11;
constexpr uint8_t kServerOffset = 100;

// SET-CONTROL values: requests of a state (ask) and settings.
constexpr uint8_t kControlAskFlow = 0;
constexpr uint8_t kControlNoFlow = 1;
constexpr uint8_t kControlSoftwareFlow = 2;
constexpr uint8_t kControlHardwareFlow = 3;
constexpr uint8_t kControlAskBreak = 4;
constexpr uint8_t kControlBreakOff = 6;
constexpr uint8_t kControlAskDtr = 7;
constexpr uint8_t kControlDtrOn = 8;
constexpr uint8_t kControlDtrOff = 9;
constexpr uint8_t kControlAskRts = 10;
constexpr uint8_t kControlRtsOn = 11;
constexpr uint8_t kControlRtsOff = 12;

// Modem state bits; the low nibble holds the matching delta bits.
constexpr uint8_t kModemDeltaCts = 0x01;
constexpr uint8_t kModemDeltaDsr = 0x02;
constexpr uint8_t kModemDeltaDcd = 0x08;
constexpr uint8_t kModemCts = 0x10;
constexpr uint8_t kModemDsr = 0x20;
constexpr uint8_t kModemRi = 0x40;
constexpr uint8_t kModemDcd = 0x80;

struct TelnetCommand {
  size_t dataOffset = 0;         // data bytes of the same output that came before it
  uint8_t verb = 0;              // kWill, kWont, kDo, kDont, kSb, or another command byte
  uint8_t option = 0;            // negotiated or sub-negotiated option
  std::vector<uint8_t> payload;  // sub-negotiation bytes after the option, IAC IAC undone
  bool operator==(const TelnetCommand&) const = default;
};

struct ParseOutput {
  std::vector<uint8_t> data;
  std::vector<TelnetCommand> commands;
  void Clear() {
    data.clear();
    commands.clear();
  }
};

// Splits the stream; a command or sub-negotiation cut between two Feed() calls is finished
// by the next one.
class TelnetParser {
 public:
  // Longer sub-negotiations are dropped whole: no COM-PORT message comes near it.
  static constexpr size_t kMaxPayload = 64;

  void Feed(std::span<const uint8_t> bytes, ParseOutput& out);

 private:
  enum class State { Data, Iac, Negotiation, SbOption, SbPayload, SbIac };

  void AfterIac(uint8_t byte, ParseOutput& out);
  void InPayload(uint8_t byte);
  void AfterPayloadIac(uint8_t byte, ParseOutput& out);
  void Emit(uint8_t verb, uint8_t option, ParseOutput& out);

  State state_ = State::Data;
  uint8_t verb_ = 0;
  uint8_t option_ = 0;
  bool overflow_ = false;
  std::vector<uint8_t> payload_;
};

// A COM-PORT-OPTION message from the server: its command (with kServerOffset) and value
// (the 4-byte rate, or the first value byte).
struct ComPortMessage {
  uint8_t command = 0;
  uint32_t value = 0;
  bool operator==(const ComPortMessage&) const = default;
};
std::optional<ComPortMessage> DecodeComPort(const TelnetCommand& command);
pc::ModemInputs ModemInputsFrom(uint8_t modemState);

uint8_t ParityCode(char parity);  // N O E M S as 1..5
uint8_t StopsizeCode(uint8_t stopBits);
char ParityFromCode(uint8_t code);  // '?' for an unknown code

// Encoders: each appends to `out`.
void AppendData(std::span<const uint8_t> data, std::vector<uint8_t>& out);
void AppendNegotiation(uint8_t verb, uint8_t option, std::vector<uint8_t>& out);
void AppendComPort(uint8_t command, std::span<const uint8_t> value, std::vector<uint8_t>& out);
void AppendComPortByte(uint8_t command, uint8_t value, std::vector<uint8_t>& out);
void AppendBaudrate(uint32_t baud, std::vector<uint8_t>& out);
// SET-BAUDRATE, SET-DATASIZE, SET-PARITY and SET-STOPSIZE for a whole line format.
void AppendLineFormat(const pc::LineFormat& format, std::vector<uint8_t>& out);

}  // namespace host::rfc2217
