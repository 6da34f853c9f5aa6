/*
 * Checks the code page 437 table in both directions and the UTF-8 made from it. The round trip
 * over the 256 bytes shows that the mapping can be reversed, and fixed pairs pin down which glyph
 * belongs to which byte. Other tests cover bytes a terminal would act on, typed characters with
 * and without a byte, and the encoder by itself.
 */
#include "host/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace host {
namespace {

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  // 256 different glyphs mean that no two bytes share one.
  std::set<char32_t> glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(byte));
    glyphs.insert(glyph);
    EXPECT_EQ(UnicodeToCp437(glyph), std::optional<uint8_t>(byte)) << "byte " << byte;
  }
  EXPECT_EQ(glyphs.size(), 256u);
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
    const char* utf8;
  };
  // Byte 0 keeps code point 0 but is written as a space, since U+0000 itself would reach the
  // terminal as a control code.
  const Case cases[] = {
      {0x00, 0x0000, " "},      {0x01, 0x263A, "\u263A"}, {0x1F, 0x25BC, "\u25BC"},
      {0x41, 0x0041, "A"},      {0x7F, 0x2302, "\u2302"}, {0x80, 0x00C7, "\u00C7"},
      {0x81, 0x00FC, "\u00FC"}, {0x9A, 0x00DC, "\u00DC"}, {0xB0, 0x2591, "\u2591"},
      {0xC9, 0x2554, "\u2554"}, {0xDB, 0x2588, "\u2588"}, {0xE1, 0x00DF, "\u00DF"},
      {0xFF, 0x00A0, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int{c.byte};
    EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << int{c.byte};
  }
}

// Whatever the board puts in video memory, the terminal must never receive a control code.
TEST(Cp437, NoGlyphIsATerminalControlCode) {
  for (int byte = 0; byte < 256; ++byte) {
    // The unsigned type matters: where char is signed, UTF-8 bytes from 0x80 up would be negative
    // and fail the comparison with 0x20.
    for (unsigned char out : Cp437ToUtf8(static_cast<uint8_t>(byte))) {
      EXPECT_TRUE(out >= 0x20 && out != 0x7F) << "byte " << byte;
    }
  }
}

TEST(Cp437, TypedCharactersFindTheirByte) {
  struct Case {
    char32_t typed;
    std::optional<uint8_t> byte;
  };
  // 0xE1 is the sharp s in the table above, yet a typed beta finds it too. Characters without a
  // byte give nullopt.
  const Case cases[] = {
      {U'a', 0x61},         {U'ü', 0x81},          {U'Ü', 0x9A},
      {U'☺', 0x01},         {U'β', 0xE1},          {U'Ω', 0xEA},
      {U'€', std::nullopt}, {U'中', std::nullopt}, {0x1F600, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnicodeToCp437(c.typed), c.byte) << static_cast<uint32_t>(c.typed);
  }
}

TEST(Cp437, Utf8EncodingOfEveryLength) {
  struct Case {
    char32_t codePoint;
    const char* utf8;
  };
  // 0xA2 is 10 100010 in binary: 0xC0 | 2 gives C2 and 0x80 | 0x22 gives A2. A surrogate and a
  // value past 0x10FFFF come out as U+FFFD, EF BF BD.
  const Case cases[] = {
      {0x24, "$"},
      {0xA2, "\xC2\xA2"},
      {0x20AC, "\xE2\x82\xAC"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendUtf8(out, c.codePoint);
    EXPECT_EQ(out, c.utf8) << static_cast<uint32_t>(c.codePoint);
  }
}

}  // namespace
}  // namespace host
