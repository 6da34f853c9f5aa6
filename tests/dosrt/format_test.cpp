/*
 * Compares finished Sprintf strings with what printf gives where int has 16 bits. Each table row
 * holds text already formatted, so a table's calls all run before its loop checks the first. The
 * tests go from ordinary conversions through missing or mismatched arguments to oversized widths
 * and precisions.
 */
#include "dosrt/format.h"

#include <gtest/gtest.h>

namespace dosrt {
namespace {

TEST(Format, ConversionsFollowPrintfWithSixteenBitIntegers) {
  // Integers without l are cut to 16 bits: 40000 under %d becomes 40000 - 65536 = -25536, and -1
  // under %u becomes 65535. %c keeps the low byte, so 0x14B prints as 0x4B, 'K'.
  const struct {
    std::string got;
    const char* want;
  } cases[] = {
      {Sprintf("%d|%i|%5d|%-5d|%05d|%+d|% d", 42, -7, 42, 42, 42, 42, 42),
       "42|-7|   42|42   |00042|+42| 42"},
      {Sprintf("%u %x %X %o %#x %#o", 65535, 255, 255, 8, 255, 8), "65535 ff FF 10 0xff 010"},
      {Sprintf("%u %d %x", -1, 40000, -1), "65535 -25536 ffff"},
      {Sprintf("%ld %lu %lx", 100000L, 4000000000UL, 0x12345678L), "100000 4000000000 12345678"},
      {Sprintf("%04x %02x", 0x1a, 7), "001a 07"},
      {Sprintf("%c%c%c", 'V', 'E', 0x14B), "VEK"},
      {Sprintf("[%s] [%8s] [%-8s] [%.3s]", "COM1", "COM1", "COM1", "deutsch"),
       "[COM1] [    COM1] [COM1    ] [deu]"},
      {Sprintf("%*d|%-*d|%.*s", 4, 7, 3, 7, 2, "abc"), "   7|7  |ab"},
      {Sprintf("100%% %.2f", 2.5), "100% 2.50"},
      {Sprintf("suche File %s: ", "C:\\WORK\\deutsch\\deutsch.msg"),
       "suche File C:\\WORK\\deutsch\\deutsch.msg: "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.got, c.want);
}

TEST(Format, AConversionWithoutAnArgumentPrintsNothing) {
  // An argument of the wrong kind is used up as well: in the last row %d takes "text", %s takes 3,
  // and only the space between them is left. In "%*d" the 5 goes to the width, so there is no
  // value and not even padding appears.
  const struct {
    std::string got;
    const char* want;
  } cases[] = {
      {Sprintf("Taste %d druecken"), "Taste  druecken"},
      {Sprintf("%s und %5d und %c!"), " und  und !"},
      {Sprintf("COM%i mit %i Baud, %s", 1, 4800), "COM1 mit 4800 Baud, "},
      {Sprintf("%*d", 5), ""},
      {Sprintf("Ende %"), "Ende "},
      {Sprintf("%d %s", "text", 3), " "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.got, c.want);
}

// A language file's text can ask for any width; no field is wider than 255 characters, and
// digits beyond any integer's range neither overflow nor wrap round to a small width.
TEST(Format, WidthAndPrecisionStopAtTheLongestLine) {
  // The sizes are 255 plus what stands outside the field: 256 counts the bar, 257 the "1." before
  // 255 decimals. 4294967301 is 2^32 + 5, which 32 bits would turn into a width of 5.
  const struct {
    std::string got;
    size_t size;
  } cases[] = {
      {Sprintf("%1000d", 5), 255},         {Sprintf("%-999999999d|", 5), 256},
      {Sprintf("%4294967301d", 5), 255},   {Sprintf("%99999999999999999999999s", "x"), 255},
      {Sprintf("%.999999999f", 1.5), 257}, {Sprintf("%.4294967297d", 5), 255},
      {Sprintf("%*d", 30000, 5), 255},     {Sprintf("%*d", -32768, 5), 255},
      {Sprintf("%.*d", 32767, 5), 255},    {Sprintf("%255d", 5), 255},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.got.size(), c.size) << c.got.substr(0, 20);
}

}  // namespace
}  // namespace dosrt
