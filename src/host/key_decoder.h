// Decodes the bytes a terminal sends into BIOS key words and mouse reports: xterm CSI and SS3
// sequences with modifiers, CSI u and modifyOtherKeys, ESC-prefixed Alt, the Linux console's
// function keys, UTF-8 text (to code page 437) and SGR/X10 mouse reports. Pure: it owns no
// descriptor; the terminal input feeds it bytes and the time they arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/time.h"

namespace host {

struct InputEvent {
  enum class Type { Key, Mouse };
  Type type = Type::Key;
  uint16_t keyWord = 0;   // Type::Key: scan code high, code page 437 character low
  int col = 0, row = 0;   // Type::Mouse: 0-based cell
  uint8_t buttons = 0;    // Type::Mouse: pc::kMouseLeft | kMouseRight | kMouseMiddle held now
};

class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
  static constexpr pc::Nanos kEscTimeout = 50 * pc::kMillisecond;

  // Bytes read from the terminal at time `now`.
  void Feed(const uint8_t* bytes, size_t count, pc::Nanos now);
  // When a partial sequence must be resolved, if one is waiting.
  std::optional<pc::Nanos> Deadline() const;
  // Resolves what is still partial once its deadline has passed (a lone ESC becomes Esc).
  void Expire(pc::Nanos now);
  // The events decoded so far, oldest first; the list is emptied.
  std::vector<InputEvent> TakeEvents();
};

}  // namespace host
