#include "host/key_decoder.h"

#include <algorithm>
#include <utility>

#include "host/cp437.h"
#include "host/key_tables.h"
#include "pc/bios/key_words.h"
#include "pc/bios/mouse_driver.h"

namespace host {

namespace kt = key_tables;

namespace {

constexpr uint8_t kEscByte = 0x1B;
constexpr int kMaxParameter = 99999;  // larger numbers are no key; the cap keeps ints sane
constexpr int kWheelOrExtraButton = 64 | 128;

bool IsFinal(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsParameterOrIntermediate(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

// What Shift makes of a key's character on the US layout.
char Shifted(char ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<char>(ch - 'a' + 'A');
  for (size_t i = 0; kt::kUnshifted[i] != 0; ++i) {
    if (kt::kUnshifted[i] == ch) return kt::kShifted[i];
  }
  return ch;
}

// Alt with a character key gives the key's scan code and no character; the digit row has
// scan codes of its own (Alt+1 0x7800 … Alt+= 0x8300). Alt+Space stays a space.
uint16_t AltWord(char ch) {
  const uint16_t word = pc::keys::ForChar(static_cast<uint8_t>(ch));
  const int scan = word >> 8;
  if (ch == ' ') return word;
  if (scan >= 0x02 && scan <= 0x0D) return static_cast<uint16_t>((scan + 0x76) << 8);
  return static_cast<uint16_t>(scan << 8);
}

}  // namespace

// The numbers of a CSI or SS3 sequence: a private marker, fields split by ';' and each
// field's sub-parameters by ':' (of which only the first two matter).
struct KeyDecoder::Params {
  static constexpr int kFields = 8;
  uint8_t marker = 0;
  bool intermediate = false;
  bool malformed = false;
  int count = 0;
  std::array<int, kFields> value{};
  std::array<int, kFields> second{};  // CSI u: the event type (3 is a release)

  int Value(int i, int fallback) const { return i < count && value[i] >= 0 ? value[i] : fallback; }
};

void KeyDecoder::Feed(const uint8_t* bytes, size_t count, pc::Nanos now) {
  for (size_t i = 0; i < count; ++i) {
    Expire(now);
    Step(bytes[i]);
    lastByte_ = now;
  }
}

std::optional<pc::Nanos> KeyDecoder::Deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return lastByte_ + kEscTimeout;
}

void KeyDecoder::Expire(pc::Nanos now) {
  const std::optional<pc::Nanos> deadline = Deadline();
  if (!deadline || now < *deadline) return;
  // Only ESC itself resolves to a key: the rest of a cut-off sequence is dropped whole.
  if (state_ == State::EscEsc) EmitKey(pc::keys::kEsc);
  if (state_ == State::Esc || state_ == State::EscEsc) EmitKey(pc::keys::kEsc);
  state_ = State::Ground;
  alt_ = false;
}

std::vector<InputEvent> KeyDecoder::TakeEvents() {
  return std::exchange(events_, {});
}

void KeyDecoder::TakeEvents(std::vector<InputEvent>& into) {
  into.clear();
  std::swap(into, events_);
}

void KeyDecoder::Step(uint8_t byte) {
  switch (state_) {
    case State::Ground:
      return StepGround(byte);
    case State::Esc:
      return StepEsc(byte);
    case State::EscEsc:
      return StepEscEsc(byte);
    case State::Csi:
      return StepCsi(byte);
    case State::Ss3:
      return StepSs3(byte);
    case State::LinuxFKey:
      return StepLinuxFKey(byte);
    case State::X10Mouse:
      return StepX10Mouse(byte);
    case State::Utf8:
      return StepUtf8(byte);
  }
}

void KeyDecoder::StepGround(uint8_t byte) {
  if (byte == kEscByte) {
    state_ = State::Esc;
  } else if (byte >= 0x80) {
    StartUtf8(byte);
  } else if (byte == 0x7F) {
    EmitKey(pc::keys::kBackspace);  // most terminals send DEL for Backspace
  } else {
    EmitKey(pc::keys::ForChar(byte));
  }
}

void KeyDecoder::StartSequence(State state, bool alt) {
  state_ = state;
  alt_ = alt;
  seqLength_ = 0;
  seqOverflow_ = false;
}

void KeyDecoder::StepEsc(uint8_t byte) {
  if (byte == '[') return StartSequence(State::Csi, false);
  if (byte == 'O') return StartSequence(State::Ss3, false);
  if (byte == kEscByte) {
    state_ = State::EscEsc;
    return;
  }
  Finish();
  if (byte >= 0x80) return StartUtf8(byte);  // Alt with a character the US layout lacks
  if (byte == '\t') return EmitKey(pc::keys::kShiftTab);  // the Linux console's back-tab
  DispatchCharacter(byte, Mods{.shift = false, .ctrl = false, .alt = true});
}

// ESC ESC [ … is Alt with a cursor or function key; ESC ESC and anything else is Esc first.
void KeyDecoder::StepEscEsc(uint8_t byte) {
  if (byte == '[') return StartSequence(State::Csi, true);
  if (byte == 'O') return StartSequence(State::Ss3, true);
  EmitKey(pc::keys::kEsc);
  state_ = State::Esc;
  StepEsc(byte);
}

void KeyDecoder::StepCsi(uint8_t byte) {
  if (seqLength_ == 0 && !seqOverflow_) {
    if (byte == 'M') return StartSequence(State::X10Mouse, alt_);
    if (byte == '[') return StartSequence(State::LinuxFKey, alt_);
  }
  // rxvt ends a shifted key with '$', which is otherwise an intermediate byte.
  if (byte == '$' && RxvtShiftFinal()) {
    Finish();
    return DispatchCsi(byte);
  }
  if (IsParameterOrIntermediate(byte)) return Collect(byte);
  if (!IsFinal(byte)) return Abandon(byte);
  Finish();
  DispatchCsi(byte);
}

bool KeyDecoder::RxvtShiftFinal() const {
  if (seqLength_ == 0 || seqOverflow_) return false;
  return std::all_of(seq_.begin(), seq_.begin() + seqLength_,
                     [](uint8_t b) { return b >= '0' && b <= '9'; });
}

void KeyDecoder::StepSs3(uint8_t byte) {
  if (IsParameterOrIntermediate(byte)) return Collect(byte);
  if (!IsFinal(byte)) return Abandon(byte);
  Finish();
  DispatchSs3(byte);
}

// ESC [ [ A … E: F1..F5 on the Linux console.
void KeyDecoder::StepLinuxFKey(uint8_t byte) {
  if (!IsFinal(byte)) return Abandon(byte);
  Finish();
  if (byte < 'A' || byte > 'E') return;
  EmitKey(Pick(kt::FKey(byte - 'A' + 1), Mods{.shift = false, .ctrl = false, .alt = alt_}));
}

// X10 report: three raw bytes after ESC [ M, each the value plus 32.
void KeyDecoder::StepX10Mouse(uint8_t byte) {
  Collect(byte);
  if (seqLength_ < 3) return;
  Finish();
  DispatchMouse(seq_[0] - 32, seq_[1] - 32, seq_[2] - 32, false);
}

void KeyDecoder::StartUtf8(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    codePoint_ = lead & 0x1F, utf8Need_ = 1, utf8Min_ = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    codePoint_ = lead & 0x0F, utf8Need_ = 2, utf8Min_ = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    codePoint_ = lead & 0x07, utf8Need_ = 3, utf8Min_ = 0x10000;
  } else {
    return;  // a stray continuation byte or a lead no character starts with
  }
  state_ = State::Utf8;
}

void KeyDecoder::StepUtf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) return Abandon(byte);
  codePoint_ = codePoint_ << 6 | (byte & 0x3F);
  if (--utf8Need_ > 0) return;
  Finish();
  const bool surrogate = codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF;
  if (codePoint_ < utf8Min_ || surrogate || codePoint_ > 0x10FFFF) return;
  DispatchCharacter(static_cast<int>(codePoint_), Mods{});
}

void KeyDecoder::Abandon(uint8_t byte) {
  state_ = State::Ground;
  alt_ = false;
  Step(byte);
}

void KeyDecoder::Collect(uint8_t byte) {
  if (seqLength_ < seq_.size()) {
    seq_[seqLength_++] = byte;
  } else {
    seqOverflow_ = true;
  }
}

KeyDecoder::Params KeyDecoder::ParseParams() const {
  Params p;
  p.value.fill(-1);
  p.second.fill(-1);
  size_t i = 0;
  if (seqLength_ > 0 && seq_[0] >= '<' && seq_[0] <= '?') p.marker = seq_[i++];
  const size_t first = i;
  int field = 0, sub = 0;
  for (; i < seqLength_; ++i) {
    const uint8_t b = seq_[i];
    if (b >= '0' && b <= '9') {
      int* slot = field >= Params::kFields ? nullptr
                  : sub == 0               ? &p.value[field]
                  : sub == 1               ? &p.second[field]
                                           : nullptr;
      if (slot) *slot = std::min(kMaxParameter, std::max(*slot, 0) * 10 + (b - '0'));
    } else if (b == ';') {
      ++field, sub = 0;
    } else if (b == ':') {
      ++sub;
    } else if (b < 0x30) {
      p.intermediate = true;
    } else {
      p.malformed = true;  // a marker byte after the start
    }
  }
  p.count = seqLength_ > first ? std::min(field + 1, Params::kFields) : 0;
  return p;
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8 (taken as Alt); the
// higher bits (Caps Lock, Num Lock …) change no PC key word.
KeyDecoder::Mods KeyDecoder::ModsFrom(int parameter) {
  const int bits = parameter >= 1 ? parameter - 1 : 0;
  return Mods{.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 10) != 0};
}

uint16_t KeyDecoder::Pick(const kt::KeyWords& words, Mods mods) {
  if (mods.alt) return words.alt;
  if (mods.ctrl) return words.ctrl;
  if (mods.shift) return words.shift;
  return words.plain;
}

void KeyDecoder::DispatchCsi(uint8_t final) {
  if (seqOverflow_) return;
  const Params p = ParseParams();
  if (p.malformed) return;
  if (p.marker == '<' && (final == 'M' || final == 'm')) {
    if (p.count >= 3 && !p.intermediate) {
      DispatchMouse(p.Value(0, 0), p.Value(1, 1), p.Value(2, 1), final == 'm');
    }
    return;
  }
  if (p.marker != 0 || p.intermediate || p.second[1] == 3) return;  // replies, key releases
  Mods mods = ModsFrom(p.Value(1, 1));
  mods.alt = mods.alt || alt_;
  const kt::KeyWords* words = nullptr;
  switch (final) {
    case '~':
      if (p.Value(0, 0) == 27) return DispatchCharacter(p.Value(2, -1), mods);  // modifyOtherKeys
      words = kt::Find(kt::kTildeKeys, p.Value(0, 0));
      break;
    case '$':
    case '^':
    case '@':  // rxvt: Shift, Ctrl, Ctrl+Shift
      mods.shift = final != '^';
      mods.ctrl = final != '$';
      words = kt::Find(kt::kTildeKeys, p.Value(0, 0));
      break;
    case 'u':
      words = kt::Find(kt::kFunctionalCodes, p.Value(0, -1));
      if (!words) return DispatchCharacter(p.Value(0, -1), mods);
      break;
    case 'M':  // urxvt's mouse report: the X10 button byte, then the cell, in decimal
      if (p.count == 3) DispatchMouse(p.Value(0, 0) - 32, p.Value(1, 1), p.Value(2, 1), false);
      return;
    default:
      words = kt::Find(kt::kCsiFinals, static_cast<char>(final));
      break;
  }
  if (words) EmitKey(Pick(*words, mods));
}

void KeyDecoder::DispatchSs3(uint8_t final) {
  if (seqOverflow_) return;
  const Params p = ParseParams();
  if (p.malformed || p.marker != 0 || p.intermediate) return;
  // Some terminals put the modifier alone after SS3 (ESC O 5 P).
  Mods mods = p.count > 0 ? ModsFrom(p.Value(p.count - 1, 1)) : Mods{};
  mods.alt = mods.alt || alt_;
  if (const kt::KeyWords* words = kt::Find(kt::kSs3Finals, static_cast<char>(final))) {
    EmitKey(Pick(*words, mods));
  }
}

// A character with modifiers, from CSI u, modifyOtherKeys, the ESC prefix or UTF-8 text.
void KeyDecoder::DispatchCharacter(int code, Mods mods) {
  if (code < 0) return;
  if (const kt::KeyWords* words = kt::Find(kt::kControlCodes, code)) {
    return EmitKey(Pick(*words, mods));
  }
  if (code < 0x20) {
    const bool letter = code >= 1 && code <= 26;
    return EmitKey(mods.alt && letter ? pc::keys::Alt(static_cast<char>('a' + code - 1))
                                      : pc::keys::ForChar(static_cast<uint8_t>(code)));
  }
  if (code < 0x7F) return EmitKey(AsciiWord(static_cast<char>(code), mods));
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
  // Characters without a US key have scan code 0; those code page 437 lacks are dropped.
  if (const std::optional<uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(code))) {
    EmitKey(*byte);
  }
}

uint16_t KeyDecoder::AsciiWord(char ch, Mods mods) {
  if (mods.alt) return AltWord(ch);
  if (mods.ctrl) {
    if ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z') return pc::keys::Ctrl(ch);
    if (const kt::KeyWords* words = kt::Find(kt::kCtrlPunctuation, ch)) return words->plain;
  }
  if (mods.shift) ch = Shifted(ch);
  return pc::keys::ForChar(static_cast<uint8_t>(ch));
}

// `code` is the report's button byte: buttons 0..2 left, middle, right, 3 none (or an X10
// release, which does not say which), 32 motion, 64 the wheel, 128 the extra buttons.
void KeyDecoder::DispatchMouse(int code, int x, int y, bool released) {
  if (code < 0 || (code & kWheelOrExtraButton) != 0) return;
  constexpr std::array<uint8_t, 4> kButtonBits = {pc::kMouseLeft, pc::kMouseMiddle, pc::kMouseRight,
                                                  0};
  const uint8_t bit = kButtonBits[code & 3];
  if (bit == 0) {
    buttons_ = 0;
  } else if (released) {
    buttons_ = static_cast<uint8_t>(buttons_ & ~bit);
  } else {
    buttons_ = static_cast<uint8_t>(buttons_ | bit);
  }
  InputEvent event;
  event.type = InputEvent::Type::Mouse;
  event.col = std::max(0, x - 1);
  event.row = std::max(0, y - 1);
  event.buttons = buttons_;
  events_.push_back(event);
}

void KeyDecoder::EmitKey(uint16_t word) {
  if (word == 0) return;  // a sequence that is no key on the PC
  InputEvent event;
  event.keyWord = word;
  events_.push_back(event);
}

}  // namespace host
