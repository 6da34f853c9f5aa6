// Decodes the bytes a terminal sends into BIOS key words and mouse reports: xterm CSI and SS3
// sequences with modifiers, CSI u and modifyOtherKeys, ESC-prefixed Alt, the Linux console's
// function keys, UTF-8 text (to code page 437) and SGR/X10 mouse reports. Pure: it owns no
// descriptor; the terminal input feeds it bytes and the time they arrived.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/core/time.h"

namespace host {

namespace key_tables {
struct KeyWords;
}

struct InputEvent {
  enum class Type { Key, Mouse };
  Type type = Type::Key;
  uint16_t keyWord = 0;  // Type::Key: scan code high, code page 437 character low
  int col = 0, row = 0;  // Type::Mouse: 0-based cell
  uint8_t buttons = 0;   // Type::Mouse: pc::kMouseLeft | kMouseRight | kMouseMiddle held now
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
  // The same into `into`, whose old events go: the two lists trade their storage, so a
  // stream of keys allocates nothing once both have grown.
  void TakeEvents(std::vector<InputEvent>& into);

 private:
  enum class State : uint8_t { Ground, Esc, EscEsc, Csi, Ss3, LinuxFKey, X10Mouse, Utf8 };
  // Shift, Ctrl and Alt as a key sequence or the ESC prefix reports them.
  struct Mods {
    bool shift = false, ctrl = false, alt = false;
  };
  struct Params;

  void Step(uint8_t byte);
  void StepGround(uint8_t byte);
  void StepEsc(uint8_t byte);
  void StepEscEsc(uint8_t byte);
  void StepCsi(uint8_t byte);
  void StepSs3(uint8_t byte);
  void StepLinuxFKey(uint8_t byte);
  void StepX10Mouse(uint8_t byte);
  void StepUtf8(uint8_t byte);
  void StartUtf8(uint8_t lead);
  void StartSequence(State state, bool alt);
  bool RxvtShiftFinal() const;
  // Drops a malformed sequence and reads `byte` afresh.
  void Abandon(uint8_t byte);
  void Collect(uint8_t byte);
  void Finish() { state_ = State::Ground; }

  void DispatchCsi(uint8_t final);
  void DispatchSs3(uint8_t final);
  void DispatchCharacter(int code, Mods mods);
  void DispatchMouse(int code, int x, int y, bool released);
  Params ParseParams() const;
  static Mods ModsFrom(int parameter);
  static uint16_t Pick(const key_tables::KeyWords& words, Mods mods);
  static uint16_t AsciiWord(char ch, Mods mods);

  void EmitKey(uint16_t word);

  std::vector<InputEvent> events_;
  State state_ = State::Ground;
  bool alt_ = false;  // the sequence came after an extra ESC
  std::array<uint8_t, 32> seq_{};
  size_t seqLength_ = 0;
  bool seqOverflow_ = false;
  char32_t codePoint_ = 0;
  char32_t utf8Min_ = 0;
  int utf8Need_ = 0;
  uint8_t buttons_ = 0;  // the mouse buttons held, as the reports so far tell
  pc::Nanos lastByte_ = 0;
};

}  // namespace host
