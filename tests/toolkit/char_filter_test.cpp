#include "toolkit/char_filter.h"

#include <gtest/gtest.h>

namespace toolkit {
namespace {

struct FilterCase {
  CharClass mask;
  uint16_t key;  // only the low byte counts
  uint16_t result;
};

constexpr CharClass kNumber = ClassDigit | ClassSign;
constexpr CharClass kFloat = ClassDigit | ClassExponent;
constexpr CharClass kUpperAlpha = ClassAlpha | ClassUpper;
constexpr CharClass kNational = ClassAlpha | ClassNational;

const FilterCase kCases[] = {
    // ClassAny admits everything, the blank and 0x80 and above included.
    {ClassAny, ' ', ' '},
    {ClassAny, 0xE1, 0xE1},
    {ClassAny | ClassUpper, 'q', 'Q'},
    // Letters and digits are ASCII only; the scan code byte does not count.
    {ClassAlpha, 0x1E61, 'a'},
    {ClassAlpha, 'Z', 'Z'},
    {ClassAlpha, '1', 0},
    {ClassAlpha, 0x84, 0},  // ä
    {ClassDigit, '7', '7'},
    {ClassDigit, 'a', 0},
    // Signs and exponents only with ClassDigit.
    {kNumber, '-', '-'},
    {kNumber, '.', '.'},
    {kNumber, 'e', 0},
    {ClassSign, '-', 0},
    {kFloat, 'E', 'E'},
    {kFloat, 'e', 'e'},
    {kFloat, '+', '+'},
    {ClassExponent, 'E', 0},
    // Upper turns a-z into A-Z before the tests, and nothing else.
    {kUpperAlpha, 'q', 'Q'},
    {kUpperAlpha, 0x84, 0},
    {kUpperAlpha | ClassNational, 0xA4, 0xA4},  // ñ is admitted but not upper-cased
    // National letters only with ClassAlpha.
    {kNational, 0xA4, 0xA4},
    {kNational, 0x81, 0x81},
    {kNational, 0xAD, 0xAD},
    {kNational, 0x84, 0},
    {ClassNational, 0xA4, 0},
    // Punctuation, which starts with the blank.
    {ClassPunct, ' ', ' '},
    {ClassPunct, '\\', '\\'},
    {ClassPunct, '"', '"'},
    {ClassPunct, 'a', 0},
    {ClassPunct, '@', 0},
    // File names: printable, without the special characters.
    {ClassFileName, 'A', 'A'},
    {ClassFileName, '1', '1'},
    {ClassFileName, '_', '_'},
    {ClassFileName, '-', '-'},
    {ClassFileName, '.', '.'},
    {ClassFileName, '~', '~'},
    {ClassFileName, ' ', 0},
    {ClassFileName, '*', 0},
    {ClassFileName, '?', 0},
    {ClassFileName, ':', 0},
    {ClassFileName, '\\', 0},
    {ClassFileName, '"', 0},
    {ClassFileName, 0x7F, 0},
    {ClassFileName, 0x81, 0},
    // Paths add the colon and the backslash; wildcard paths the question mark and asterisk.
    {ClassPath, ':', ':'},
    {ClassPath, '\\', '\\'},
    {ClassPath, '*', 0},
    {ClassPath, '?', 0},
    {ClassPath, ' ', 0},
    {ClassWildPath, '*', '*'},
    {ClassWildPath, '?', '?'},
    {ClassWildPath, ':', ':'},
    {ClassWildPath, '\\', '\\'},
    {ClassWildPath, ' ', 0},
    {ClassWildPath, '|', 0},
    {ClassWildPath | ClassUpper, 'c', 'C'},
    // Control characters pass only ClassAny.
    {ClassFileName | ClassPath | ClassWildPath | ClassPunct, 0x09, 0},
    {ClassAny, 0x09, 0x09},
    // No class admits nothing.
    {0, 'a', 0},
    {ClassUpper, 'a', 0},
};

TEST(FilterChar, EveryClassModifierAndList) {
  for (const FilterCase& c : kCases) {
    EXPECT_EQ(FilterChar(c.key, c.mask), c.result)
        << "mask 0x" << std::hex << c.mask << " key 0x" << c.key;
  }
}

}  // namespace
}  // namespace toolkit
