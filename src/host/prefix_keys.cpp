/*
 * Turns Ctrl+P and a following digit into a function key: Take holds the prefix back, notes it in
 * waiting_, and lets the next word decide.
 */
#include "host/prefix_keys.h"

#include "pc/bios/key_words.h"

namespace host {

namespace {

constexpr uint8_t kPrefixCharacter = 0x10;  // Ctrl+P

bool IsPrefix(uint16_t word) {
  return (word & 0xFF) == kPrefixCharacter;
}

}  // namespace

std::optional<uint16_t> PrefixKeys::Take(uint16_t word) {
  if (!waiting_) {
    if (!IsPrefix(word)) return word;
    waiting_ = true;
    return std::nullopt;
  }
  waiting_ = false;
  const uint8_t character = word & 0xFF;
  // Ctrl+P pressed twice passes one Ctrl+P on to the program.
  if (IsPrefix(word)) return word;
  if (character >= '1' && character <= '9') return pc::keys::F(character - '0');
  if (character == '0') return pc::keys::F(10);
  // Another key after the prefix is dropped together with it.
  return std::nullopt;
}

std::string PrefixKeysHint(const std::string& language) {
  return language == "de" ? "Tipp: Strg+P, dann 1 ... 0 gibt F1 ... F10, falls das Terminal F1 "
                            "oder F10 belegt"
                          : "Tip: Ctrl+P, then 1 ... 0 gives F1 ... F10 where the terminal takes "
                            "F1 or F10";
}

}  // namespace host
