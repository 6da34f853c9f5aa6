// A run's bytes both ways with their times on the line's clock, kept for a teacher who wants
// to see what a board did: one line per burst, "  12.345678 < " for the board's bytes, ">" for
// ours, "=" for our modem lines and "!" for the board's, printable bytes as they are and the
// rest as <HH>.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "pc/chips/serial_link.h"
#include "pc/core/time.h"

namespace vekrun {

class Transcript {
 public:
  // Bytes in one direction less than this apart share a line.
  static constexpr pc::Nanos kBurstGap = 20 * pc::kMillisecond;

  // An empty path keeps nothing. `append`: a run given to another board adds its second
  // attempt behind the first.
  explicit Transcript(const std::string& path, bool append = false);
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;
  bool failed() const { return failed_; }
  void Note(pc::Nanos when, const std::string& text);
  void Sent(pc::Nanos when, uint8_t byte) { Byte(when, '>', byte); }
  void Received(pc::Nanos when, uint8_t byte) { Byte(when, '<', byte); }
  void Outputs(pc::Nanos when, const pc::ModemOutputs& outputs);
  void Inputs(pc::Nanos when, const pc::ModemInputs& inputs);

 private:
  void Byte(pc::Nanos when, char direction, uint8_t byte);
  void Start(pc::Nanos when, char direction);

  std::ofstream out_;
  bool open_ = false;
  bool failed_ = false;
  char direction_ = 0;
  pc::Nanos last_ = 0;
};

}  // namespace vekrun
