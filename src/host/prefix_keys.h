// A second way to every function key, for terminals that keep F1 or F10 for themselves (GNOME
// Terminal's help and menu): Ctrl+P, then 1 … 9, 0 gives F1 … F10; Ctrl+P twice gives one
// Ctrl+P to the program. The board never needs Ctrl+P. Pure; the terminal input passes every
// decoded key word through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

class PrefixKeys {
 public:
  // Takes one key word as typed and returns what the program gets: nothing for the prefix
  // itself, a function key for the prefix's digits, else the key unchanged. A key after the
  // prefix that means nothing to it is dropped, as a prefix command that does not exist.
  std::optional<uint16_t> Take(uint16_t word);
  bool waiting() const { return waiting_; }

 private:
  bool waiting_ = false;
};

// The hint at start, in German for "de": how to reach F1 … F10 without the terminal's keys.
std::string PrefixKeysHint(const std::string& language);

}  // namespace host
