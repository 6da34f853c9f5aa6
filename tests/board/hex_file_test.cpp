/*
 * Checks loading and saving the board's memory as Intel HEX and loading it as plain binary. Files
 * are written into a temporary directory, read into a BoardRam and compared there. The functions
 * return an empty string on success and otherwise a message that begins with the path, so the
 * failure tests compare whole messages.
 */
#include "board/hex_file.h"

#include <gtest/gtest.h>
#include <string>

#include "support/temp_dir.h"

namespace {

class HexFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    dir_.Write(name, bytes);
    return dir_.At(name);
  }

  vek::testing::TempDir dir_;
  board::BoardRam ram_;
};

TEST_F(HexFileTest, RecordsAreStoredWhateverTheLineEndsAndTheLastLineNeedsNoEnd) {
  struct Case {
    const char* text;
    uint16_t address;
    uint8_t byte;
  };
  // In the first record 01, 01, 00, 00 and 55 add up to 57, and the checksum A9 makes it 100 hex,
  // whose low byte is zero.
  const Case cases[] = {
      {":0101000055A9\r\n:00000001FF\r\n", 0x0100, 0x55},
      {":010200006697\n\n:00000001FF", 0x0200, 0x66},
      {":010300007785\r\n", 0x0300, 0x77},
      {":010400008873", 0x0400, 0x88},
      {"\r\n\n:010500009961\n", 0x0500, 0x99},
  };
  // Memory is zeroed before each file so that a byte left by the previous case cannot count as
  // stored.
  for (const Case& c : cases) {
    (*ram_).fill(0);
    EXPECT_EQ(board::LoadHexFile(Write("case.hex", c.text), *ram_), "") << c.text;
    EXPECT_EQ((*ram_)[c.address], c.byte) << c.text;
  }
}

// Records before the faulty one stay in memory: a failed load does not undo them.
TEST_F(HexFileTest, AFaultyRecordIsNamedByItsLineCountingBlankOnes) {
  const std::string path = Write("bad.hex", ":0101000055A9\r\n\r\n:01XX\r\n:00000001FF\r\n");
  EXPECT_EQ(board::LoadHexFile(path, *ram_), path + ":3: not a valid Intel HEX record");
  EXPECT_EQ((*ram_)[0x0100], 0x55);
}

TEST_F(HexFileTest, AMissingFileIsNamedWithTheSystemsReason) {
  for (const char* name : {"none.hex", "none.BIN"})
    EXPECT_EQ(board::LoadMemoryFile(dir_.At(name), *ram_, 0x100),
              dir_.At(name) + ": No such file or directory");
}

// The last of the 5000 bytes lands at 1487. From F000 there is room for 1000 hex, or 4096 bytes,
// so the second file is one byte too long.
TEST_F(HexFileTest, ABinaryIsStoredByteForByteAndRefusedWhereItDoesNotFit) {
  std::string bytes(5000, '\x90');
  bytes[4999] = '\xC3';
  ASSERT_EQ(board::LoadMemoryFile(Write("prog.COM", bytes), *ram_, 0x0100), "");
  EXPECT_EQ((*ram_)[0x0100], 0x90);
  EXPECT_EQ((*ram_)[0x0100 + 4999], 0xC3);
  const std::string big = Write("big.bin", std::string(0x10000 - 0xF000 + 1, '\x01'));
  EXPECT_EQ(board::LoadMemoryFile(big, *ram_, 0xF000), big + ": 4097 bytes do not fit above F000");
}

TEST_F(HexFileTest, ASavedDumpLoadsBackToTheSameMemory) {
  // Adding the page number makes the 256-byte pages differ: i * 7 alone repeats in each of them,
  // but 0000 holds 00 and 0100 holds 01. A page loaded to the wrong place would show.
  for (size_t i = 0; i < (*ram_).size(); ++i)
    (*ram_)[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  const std::string path = dir_.At("dump.hex");
  ASSERT_EQ(board::SaveHexFile(path, *ram_), "");
  board::BoardRam loaded;
  ASSERT_EQ(board::LoadHexFile(path, *loaded), "");
  EXPECT_EQ(*loaded, *ram_);
  EXPECT_EQ(board::SaveHexFile(dir_.At("no/such/dir.hex"), *ram_),
            dir_.At("no/such/dir.hex") + ": No such file or directory");
}

}  // namespace
