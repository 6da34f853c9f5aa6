// Feeds arbitrary server bytes to the telnet COM-PORT parser, whole and cut in two, and checks
// that the cut changes nothing, that data sent back through the encoder parses to itself, and
// that every COM-PORT message decodes without reading past its payload.
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/rfc2217_protocol.h"

using namespace host::rfc2217;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> input(data + 1, size - 1);
  TelnetParser whole;
  ParseOutput all;
  whole.Feed(input, all);
  for (const TelnetCommand& command : all.commands) {
    if (command.dataOffset > all.data.size()) __builtin_trap();
    if (command.payload.size() > TelnetParser::kMaxPayload) __builtin_trap();
    if (auto message = DecodeComPort(command))
      ModemInputsFrom(static_cast<uint8_t>(message->value));
  }

  const size_t cut = data[0] % (input.size() + 1);
  TelnetParser pieces;
  ParseOutput first, second;
  pieces.Feed(input.first(cut), first);
  pieces.Feed(input.subspan(cut), second);
  first.data.insert(first.data.end(), second.data.begin(), second.data.end());
  if (first.data != all.data) __builtin_trap();
  if (first.commands.size() + second.commands.size() != all.commands.size()) __builtin_trap();

  std::vector<uint8_t> encoded;
  AppendData(all.data, encoded);
  TelnetParser again;
  ParseOutput back;
  again.Feed(encoded, back);
  if (back.data != all.data || !back.commands.empty()) __builtin_trap();
  return 0;
}
