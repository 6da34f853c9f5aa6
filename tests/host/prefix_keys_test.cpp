/*
 * Feeds key words one at a time to PrefixKeys, with Ctrl-P as the prefix, and compares the keys
 * that come out with those expected.
 */
#include "host/prefix_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "pc/bios/key_words.h"

namespace host {
namespace {

using namespace pc::keys;

TEST(PrefixKeys, PrefixThenDigitIsAFunctionKeyAndPrefixTwiceIsThePrefix) {
  const uint16_t prefix = Ctrl('p');
  const struct {
    std::vector<uint16_t> typed;
    std::deque<uint16_t> given;
  } cases[] = {
      {{prefix, ForChar('1')}, {F(1)}},
      {{prefix, ForChar('5')}, {F(5)}},
      {{prefix, ForChar('9')}, {F(9)}},
      {{prefix, ForChar('0')}, {F(10)}},
      {{prefix, prefix}, {prefix}},
      {{prefix, prefix, ForChar('1')}, {prefix, ForChar('1')}},
      {{prefix, ForChar('x'), ForChar('1')}, {ForChar('1')}},  // no such command: dropped
      {{ForChar('1'), F(1), Ctrl('a')}, {ForChar('1'), F(1), Ctrl('a')}},
      {{prefix}, {}},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh object, because a prefix still pending, as in the last row, would
    // change how the next case's first key is taken.
    PrefixKeys keys;
    std::deque<uint16_t> given;
    // Take gives nothing for a key it holds back or drops.
    for (uint16_t word : c.typed)
      if (const auto key = keys.Take(word)) given.push_back(*key);
    EXPECT_EQ(given, c.given) << c.typed.size() << " keys, first " << c.typed[0];
  }
}

}  // namespace
}  // namespace host
