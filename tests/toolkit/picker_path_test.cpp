/*
 * Checks the in-place string steps on a picker's path: CutPattern moves what follows the last
 * separator into a pattern buffer, AppendPattern puts it back, and PathUp drops the last directory
 * of a path already cut. They share one fixed-size buffer, so an append that would overflow it is
 * refused rather than shortened. Several checks also require zeros after the text, so that a
 * shortened path leaves no remains behind.
 */
#include "toolkit/picker_path.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace toolkit {
namespace {

// A 160-byte path buffer, zero-filled after its text, as the picker is given one.
struct Path {
  std::array<char, kPickerPathMax + 1> bytes{};
  // The terminator is not copied; it comes from the zeroed array. The text must therefore be at
  // most kPickerPathMax characters long.
  explicit Path(const std::string& text) { std::memcpy(bytes.data(), text.data(), text.size()); }
  std::string Text() const { return bytes.data(); }
  // Every byte after the text is zero.
  bool ZeroFilled() const {
    for (size_t i = std::strlen(bytes.data()); i < bytes.size(); ++i)
      if (bytes[i] != '\0') return false;
    return true;
  }
};

TEST(CutPattern, KeepsTheDirectoryPartAndMovesThePattern) {
  struct Case {
    const char* path;
    const char* directory;
    const char* pattern;
  };
  // A colon ends the directory part just as a backslash does. The last case has no wildcard, yet
  // its final component still counts as the pattern and is cut to 13 characters, A to M.
  for (const Case& c :
       {Case{"C:\\WORK\\*.COM", "C:\\WORK\\", "*.COM"}, Case{"C:*.BIN", "C:", "*.BIN"},
        Case{"*.COM", "", "*.COM"}, Case{"C:\\WORK\\", "C:\\WORK\\", ""}, Case{"", "", ""},
        Case{"C:\\ABCDEFGHIJKLMNOP", "C:\\", "ABCDEFGHIJKLM"}}) {
    Path path(c.path);
    PickerPattern pattern;
    // Filling the buffer with a letter exposes a missing terminator.
    pattern.fill('x');
    CutPattern(path.bytes.data(), pattern);
    EXPECT_EQ(path.Text(), c.directory) << c.path;
    EXPECT_TRUE(path.ZeroFilled()) << c.path;
    EXPECT_STREQ(pattern.data(), c.pattern) << c.path;
    EXPECT_EQ(pattern.back(), '\0');
  }
}

TEST(AppendPattern, PutsBackAtMostThirteenCharacters) {
  Path path("C:\\WORK\\SRC\\");
  PickerPattern pattern{};
  std::strcpy(pattern.data(), "ABCDEFGH.COM");
  EXPECT_TRUE(AppendPattern(path.bytes.data(), pattern));
  EXPECT_EQ(path.Text(), "C:\\WORK\\SRC\\ABCDEFGH.COM");
  Path limited("X");
  EXPECT_TRUE(AppendText(limited.bytes.data(), "ABCDEFGHIJKLMNOP", kPatternMax));
  EXPECT_EQ(limited.Text(), "XABCDEFGHIJKLM");
}

TEST(AppendPattern, APathLongerThan159CharactersIsRefusedAndLeftAsItWas) {
  const std::string directory = "C:\\" + std::string(150, 'D') + "\\";  // 154 characters
  PickerPattern pattern{};
  std::strcpy(pattern.data(), "*.*");
  Path fits(directory + "AB");
  EXPECT_TRUE(AppendPattern(fits.bytes.data(), pattern)) << "exactly 159";
  EXPECT_EQ(fits.Text().size(), 159u);
  // 154 + 3 + 3 makes 160 characters, one too many, and no part of the pattern may be left in the
  // buffer.
  Path over(directory + "ABC");
  EXPECT_FALSE(AppendPattern(over.bytes.data(), pattern)) << "160 would not fit";
  EXPECT_EQ(over.Text(), directory + "ABC");
  EXPECT_TRUE(over.ZeroFilled());
}

TEST(PathUp, GoesToTheParentOfACutPath) {
  struct Case {
    const char* path;
    int16_t answer;
    const char* after;
  };
  for (const Case& c : {Case{"C:\\WORK\\SRC\\", 0, "C:\\WORK\\"}, Case{"C:\\WORK\\", 0, "C:\\"},
                        Case{"SRC\\", 0, ""}, Case{"C:SRC\\", 0, "C:"}, Case{"\\WORK\\", 0, "\\"},
                        Case{"", 1, ""}, Case{"C:", 1, "C:"}, Case{"..\\", 1, "..\\"},
                        Case{"C:\\WORK\\..\\", 1, "C:\\WORK\\..\\"}}) {
    Path path(c.path);
    EXPECT_EQ(PathUp(path.bytes.data()), c.answer) << c.path;
    EXPECT_EQ(path.Text(), c.after) << c.path;
    EXPECT_TRUE(path.ZeroFilled()) << c.path;
  }
}

}  // namespace
}  // namespace toolkit
