/*
 * Runs the toolkit's directory calls against an emulated DOS machine whose drive C: is a temporary
 * host directory. A test builds a small tree through root, makes calls with DOS paths, then
 * compares the returned error code and the name table that ReadDirectory leaves in tk.dir. Names()
 * turns that table into strings, so an expected list shows sorting, the '<' mark and the cut at
 * the table's limits at once. SelectLogicalDrive also runs against ScriptedDos, which replaces the
 * handler of interrupt 21h and records the calls.
 */
#include "toolkit/directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos_fixture.h"
#include "toolkit/dos_helpers.h"
#include "toolkit/toolkit.h"

namespace toolkit {
namespace {

// Drive C: on a fresh temporary directory, and a toolkit on the same machine.
struct DirectoryFixture : pc::DosFixture {
  dosrt::ExitList exits;
  Toolkit tk{tm.machine(), exits};

  // Copies the first dirCount names and checks that a null pointer follows them. With 512 names
  // that check reads index 512, so the table needs one slot more than the names it can hold.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < tk.dir.dirCount; ++i)
      names.emplace_back(tk.dir.dirNames[static_cast<size_t>(i)]);
    EXPECT_EQ(tk.dir.dirNames[static_cast<size_t>(tk.dir.dirCount)], nullptr);
    return names;
  }
};

using Names = std::vector<std::string>;

TEST(ReadDirectory, FilesSortedThenSubdirectoriesWithTheirMark) {
  DirectoryFixture f;
  f.root.Write("WORK/B.TXT", "b");
  f.root.Write("WORK/a.com", "a");
  f.root.MakeDir("WORK/SRC");
  EXPECT_EQ(ReadDirectory(f.tk, "C:\\WORK\\*.*", 0x10), 0);
  EXPECT_EQ(f.Names(), (Names{"A.COM", "B.TXT", "<..", "<SRC"}));
  EXPECT_EQ(f.tk.dir.dirTruncated, 0);
}

TEST(ReadDirectory, WithoutTheDirectoryBitOnlyFiles) {
  DirectoryFixture f;
  f.root.Write("WORK/B.TXT", "b");
  f.root.MakeDir("WORK/SRC");
  EXPECT_EQ(ReadDirectory(f.tk, "C:\\WORK\\*.*", 0x00), 0);
  EXPECT_EQ(f.Names(), (Names{"B.TXT"}));
}

// The pattern filters files only: NOTES.TXT drops out, yet LIB is listed although it does not
// match *.BIN.
TEST(ReadDirectory, APatternWithoutDirectorySearchesTheCurrentOneForSubdirectories) {
  DirectoryFixture f;
  f.root.Write("WORK/PROG.BIN", "x");
  f.root.Write("WORK/NOTES.TXT", "x");
  f.root.MakeDir("WORK/LIB");
  ASSERT_TRUE(f.Path(0x3B, "WORK").ok);
  EXPECT_EQ(ReadDirectory(f.tk, "*.BIN", 0x10), 0);
  EXPECT_EQ(f.Names(), (Names{"PROG.BIN", "<..", "<LIB"}));
  EXPECT_EQ(ReadDirectory(f.tk, "C:*.BIN", 0x10), 0) << "a drive alone";
  EXPECT_EQ(f.Names(), (Names{"PROG.BIN", "<..", "<LIB"}));
}

TEST(ReadDirectory, ARootWhoseFirstEntryIsAFileStillListsItsSubdirectories) {
  DirectoryFixture f;
  f.root.Write("AAA.TXT", "x");
  f.root.MakeDir("ZDIR");
  f.root.MakeDir("BDIR");
  EXPECT_EQ(ReadDirectory(f.tk, "C:\\*.*", 0x10), 0);
  EXPECT_EQ(f.Names(), (Names{"AAA.TXT", "<BDIR", "<ZDIR"})) << "no '..' in the root";
}

// With mask 0x10 a search for directories follows the one for files, and its code is what comes
// back, 18 below. With mask 0 the search for files is the only one, which gives 2.
TEST(ReadDirectory, FailuresReturnTheLastSearchsCode) {
  DirectoryFixture f;
  f.root.Write("A.TXT", "x");
  EXPECT_EQ(ReadDirectory(f.tk, "C:\\NOWHERE\\*.*", 0x10), 3);
  EXPECT_EQ(f.tk.dir.dirCount, 0);
  // Nothing matches; the directory pass sees only the file and ends with "no more files".
  EXPECT_EQ(ReadDirectory(f.tk, "C:\\*.BIN", 0x10), 18);
  EXPECT_EQ(f.tk.dir.dirCount, 0);
  EXPECT_EQ(f.tk.dir.dirNames[0], nullptr);
  EXPECT_EQ(ReadDirectory(f.tk, "C:\\*.BIN", 0x00), 2) << "find first alone: file not found";
}

// An alias drops the spaces, keeps six characters and adds ~1: "a very long name" gives AVERYL~1.
// "short.hex" already fits 8.3 and is only put in capitals.
TEST(ReadDirectory, LongHostNamesShowAsTheirAliases) {
  DirectoryFixture f;
  f.root.Write("a very long name.hex", "x");
  f.root.Write("short.hex", "x");
  f.root.MakeDir("source files");
  EXPECT_EQ(ReadDirectory(f.tk, "C:\\*.*", 0x10), 0);
  EXPECT_EQ(f.Names(), (Names{"AVERYL~1.HEX", "SHORT.HEX", "<SOURCE~1"}));
}

TEST(ReadDirectory, MoreNamesThanFitStopsAtTheTablesEnd) {
  struct Case {
    int files;
    int nameLength;  // of the 8-character stem plus extension: 12, or 1 + extension
    const char* extension;
    int expectedCount;
  };
  // 600 names of 13 bytes, or of 6, fill the 512 pointers; the area holds all 512 of either.
  for (const Case& c : {Case{600, 12, ".HEX", 512}, Case{600, 5, ".A", 512}}) {
    DirectoryFixture f;
    for (int i = 0; i < c.files; ++i) {
      char name[16];
      // nameLength only selects the format: "F0000599.HEX" has 12 characters and "257.A" has 5,
      // 599 being 257 in hexadecimal. The terminating zero makes them 13 and 6 bytes.
      std::snprintf(name, sizeof name, c.nameLength == 12 ? "F%07d%s" : "%03X%s", i, c.extension);
      f.root.Write(name, "");
    }
    EXPECT_EQ(ReadDirectory(f.tk, "C:\\*.*", 0x10), 0);
    EXPECT_EQ(f.tk.dir.dirCount, c.expectedCount);
    EXPECT_EQ(f.tk.dir.dirTruncated, 1);
    EXPECT_EQ(f.tk.dir.dirNames[512], nullptr);
    const std::vector<std::string> names = f.Names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  }
}

// Here the bytes run out, not the pointers: 840 + 447 * 13 = 6651, and a 448th file would end at
// 6664. The 512 names of 13 bytes in the test above take 6656 and still fit.
TEST(ReadDirectory, SubdirectoryNamesFillTheAreaBeforeThePointers) {
  DirectoryFixture f;
  // 60 directories of 14 bytes (840) are kept first; 447 files of 13 bytes fill the rest.
  for (int i = 0; i < 470; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.HEX", i);
    f.root.Write(name, "");
  }
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "D%07d.DIR", i);
    f.root.MakeDir(name);
  }
  EXPECT_EQ(ReadDirectory(f.tk, "C:\\*.*", 0x10), 0);
  EXPECT_EQ(f.tk.dir.dirCount, 447 + 60);
  EXPECT_EQ(f.tk.dir.dirTruncated, 1);
  EXPECT_EQ(f.tk.dir.dirLeftOut, 470 - 447);
  const std::vector<std::string> names = f.Names();
  EXPECT_EQ(names[446], "F0000446.HEX");
  EXPECT_EQ(names[447], "<D0000000.DIR");
  EXPECT_EQ(names.back(), "<D0000059.DIR");
}

// More files than the table holds: the parent and the subdirectories stay, and the files kept
// are the first in sorted order whatever order the host lists them in.
TEST(ReadDirectory, AFullDirectoryKeepsItsWaysOnAndItsFirstFiles) {
  DirectoryFixture f;
  for (int i = 599; i >= 0; --i) {
    char name[16];
    // 7 and 600 share no factor, so the loop makes each number from 0 to 599 once, out of order:
    // 593, 586, 579 and so on.
    std::snprintf(name, sizeof name, "WORK/F%04d.BIN", (i * 7) % 600);
    f.root.Write(name, "");
  }
  for (const char* sub : {"WORK/ZETA", "WORK/ALPHA", "WORK/MID"})
    f.root.MakeDir(sub);
  EXPECT_EQ(ReadDirectory(f.tk, "C:\\WORK\\*.*", 0x10), 0);
  Names expected;
  // Four of the 512 slots go to ".." and the three subdirectories, which leaves 508 for files,
  // F0000 to F0507, and 92 files left out.
  for (int i = 0; i < 508; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.BIN", i);
    expected.emplace_back(name);
  }
  for (const char* sub : {"<..", "<ALPHA", "<MID", "<ZETA"})
    expected.emplace_back(sub);
  EXPECT_EQ(f.Names(), expected);
  EXPECT_EQ(f.tk.dir.dirTruncated, 1);
  EXPECT_EQ(f.tk.dir.dirLeftOut, 600 - 508);
}

// FindNext takes no buffer: its result lands in the record passed to FindFirst, so that record has
// to live as long as the search. The first name is copied into a string before the second
// overwrites it.
TEST(FindFirst, FillsTheRecordGivenAndFindNextGoesOn) {
  DirectoryFixture f;
  f.root.Write("ONE.TXT", "1");
  f.root.Write("TWO.TXT", "22");
  FindRecord record{};
  ASSERT_EQ(FindFirst(f.tk, "C:\\*.TXT", record.data(), 0), 0);
  std::vector<std::string> found{reinterpret_cast<const char*>(record.data() + kFindRecordName)};
  ASSERT_EQ(FindNext(f.tk), 0);
  found.emplace_back(reinterpret_cast<const char*>(record.data() + kFindRecordName));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Names{"ONE.TXT", "TWO.TXT"}));
  EXPECT_EQ(FindNext(f.tk), 18);
  EXPECT_EQ(FindFirst(f.tk, "C:\\NO\\*.*", record.data(), 0), 3);
}

TEST(GetCurrentDir, DriveColonBackslashAndTheDirectory) {
  DirectoryFixture f;
  // Three characters for the drive, colon and backslash, plus the 64 bytes DOS may write for a
  // path.
  char buffer[67];
  ASSERT_EQ(GetCurrentDir(f.tk, buffer), 0);
  EXPECT_STREQ(buffer, "C:\\");
  f.root.MakeDir("WORK/SRC");
  ASSERT_TRUE(f.Path(0x3B, "WORK\\SRC").ok);
  ASSERT_EQ(GetCurrentDir(f.tk, buffer), 0);
  EXPECT_STREQ(buffer, "C:\\WORK\\SRC");
}

TEST(SelectLogicalDrive, OnThisMachinesDrives) {
  DirectoryFixture f;
  EXPECT_EQ(SelectLogicalDrive(f.tk, 3), 0) << "C: has one letter of its own";
  EXPECT_EQ(SelectLogicalDrive(f.tk, 2), -1) << "no drive B: here";
}

// A DOS that answers the version and the logical drive map as a test says.
struct ScriptedDos {
  uint8_t major = 6, minor = 22;
  bool mapFails = false;
  uint8_t mapAnswer = 0;
  std::vector<uint16_t> calls;  // AX of each call

  void Install(pc::Machine& m) {
    m.SetVector(0x21, [this](pc::Regs& r) {
      calls.push_back(r.ax);
      r.set_carry(false);
      if (r.ah() == 0x30) {
        r.set_al(major);
        r.set_ah(minor);
      } else if (r.ax == 0x440E) {
        // A success puts the active drive number in AL and 0 in AH; the number 0 means that the
        // drive has only one letter. A failure sets carry and returns error 1.
        r.set_carry(mapFails);
        r.ax = mapFails ? 1 : mapAnswer;
      } else if (r.ax == 0x440F) {
        r.ax = 0;
      }
    });
  }
};

// Version 3.10 is refused before the map is asked for, while 3.20 is accepted. For drive 2 a map
// answer of 0 or 2 needs no change; 1 means that A: is the active letter, so 440Fh follows.
TEST(SelectLogicalDrive, AsksForTheMapAndSetsItOnlyWhenAnotherLetterIsActive) {
  struct Case {
    const char* name;
    uint8_t major, minor;
    bool mapFails;
    uint8_t mapAnswer;
    int16_t result;
    std::vector<uint16_t> calls;
  };
  const Case cases[] = {
      {"DOS 3.10", 3, 10, false, 1, -1, {0x3000}},
      {"one letter", 3, 20, false, 0, 0, {0x3000, 0x440E}},
      {"already active", 6, 22, false, 2, 0, {0x3000, 0x440E}},
      {"the other letter active", 6, 22, false, 1, 0, {0x3000, 0x440E, 0x440F}},
      {"the map fails", 6, 22, true, 0, -1, {0x3000, 0x440E}},
  };
  for (const Case& c : cases) {
    pc::TestMachine tm;
    dosrt::ExitList exits;
    Toolkit tk(tm.machine(), exits);
    ScriptedDos dos{c.major, c.minor, c.mapFails, c.mapAnswer, {}};
    // Installed after the toolkit is built, so that the record holds only what SelectLogicalDrive
    // asks.
    dos.Install(tm.machine());
    EXPECT_EQ(SelectLogicalDrive(tk, 2), c.result) << c.name;
    EXPECT_EQ(dos.calls, c.calls) << c.name;
  }
}

}  // namespace
}  // namespace toolkit
