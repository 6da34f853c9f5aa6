/*
 * Writes a run's traffic as text, starting a new line when the direction changes or a pause
 * separates two bytes. Every public call that writes goes through Start, which stamps the line and
 * remembers its mark in direction_. When no file is open, the calls return without doing anything.
 */
#include "vekrun/lines/transcript.h"

#include <cstdio>

namespace vekrun {

Transcript::Transcript(const std::string& path, bool append) {
  if (path.empty()) return;
  out_.open(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  open_ = out_.is_open();
  failed_ = !open_;
}

Transcript::~Transcript() {
  if (open_ && direction_) out_ << '\n';
}

void Transcript::Start(pc::Nanos when, char direction) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%s%11.6f %c ", direction_ ? "\n" : "",
                static_cast<double>(when) / pc::kSecond, direction);
  out_ << stamp;
  direction_ = direction;
}

void Transcript::Byte(pc::Nanos when, char direction, uint8_t byte) {
  if (!open_) return;
  // Notes and modem lines change direction_ too, so the next byte after one starts a fresh line. A
  // gap of exactly 20 ms still continues the line.
  if (direction != direction_ || when - last_ > kBurstGap) Start(when, direction);
  last_ = when;
  // A received or sent '<' is written as <3C>, which keeps it apart from the start of a hex code.
  if (byte >= 0x20 && byte < 0x7F && byte != '<') {
    out_ << static_cast<char>(byte);
  } else {
    char hex[8];
    std::snprintf(hex, sizeof hex, "<%02X>", byte);
    out_ << hex;
  }
}

void Transcript::Note(pc::Nanos when, const std::string& text) {
  if (!open_) return;
  Start(when, '#');
  out_ << text;
  direction_ = '#';
  out_.flush();
}

void Transcript::Outputs(pc::Nanos when, const pc::ModemOutputs& outputs) {
  if (!open_) return;
  Start(when, '=');
  out_ << "DTR " << (outputs.dtr ? "on" : "off") << ", RTS " << (outputs.rts ? "on" : "off");
}

void Transcript::Inputs(pc::Nanos when, const pc::ModemInputs& inputs) {
  if (!open_) return;
  Start(when, '!');
  out_ << "CTS " << (inputs.cts ? "on" : "off") << ", DSR " << (inputs.dsr ? "on" : "off");
}

}  // namespace vekrun
