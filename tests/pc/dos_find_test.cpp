// Find first and next, and the data overlay beneath C:.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "pc/dos_fixture.h"
#include "support/failing_file_io.h"

namespace pc {
namespace {

class DosFind : public ::testing::Test, public DosFixture {
 protected:
  explicit DosFind(HostFileIo* io = nullptr) : DosFixture(io) {}
  // Every name that find first/next gives for a pattern and mask, as "NAME" or "<NAME" for
  // directories; "error N" when find first fails.
  std::string Found(const std::string& pattern, uint16_t mask) {
    uint8_t record[kFindRecordSize] = {};
    Call(0x1A, 0, record);
    DosResult r = Path(0x4E, pattern, 0, mask);
    if (!r.ok) return "error " + std::to_string(r.ax);
    std::string names;
    for (; r.ok; r = Call(0x4F)) {
      if (!names.empty()) names += ' ';
      if (record[kFindAttribute] & kAttrDirectory) names += '<';
      names += reinterpret_cast<const char*>(record + kFindName);
    }
    EXPECT_EQ(r.ax, kDosNoMoreFiles);
    return names;
  }
  // Sorted, since find order is the host's.
  static std::string Sorted(std::string names) {
    if (names.rfind("error", 0) == 0) return names;
    std::vector<std::string> parts;
    std::stringstream in(names);
    for (std::string part; in >> part;)
      parts.push_back(part);
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string& p : parts)
      out += (out.empty() ? "" : " ") + p;
    return out;
  }
};

TEST_F(DosFind, PatternsAndAttributeMasks) {
  root.Write("WORK/B.TXT", "bb");
  root.Write("WORK/a.com", "a");
  root.Write("WORK/AB.COM", "ab");
  root.Write("WORK/ABC.COM", "abc");
  root.Write("WORK/PROG.HEX", ":00000001FF");
  root.Write("WORK/.secret", "s");
  root.Write("WORK/a very long name.hex", "long");
  root.MakeDir("WORK/SRC");
  const struct {
    const char* pattern;
    uint16_t mask;
    const char* names;
  } cases[] = {
      {"WORK\\*.*", 0, "A.COM AB.COM ABC.COM AVERYL~1.HEX B.TXT PROG.HEX"},
      {"WORK\\*.*", kAttrDirectory, "<. <.. <SRC A.COM AB.COM ABC.COM AVERYL~1.HEX B.TXT PROG.HEX"},
      {"WORK\\*.*", kAttrHidden, "A.COM AB.COM ABC.COM AVERYL~1.HEX B.TXT PROG.HEX SECRET~1"},
      {"WORK\\*.HEX", 0x3F, "AVERYL~1.HEX PROG.HEX"},
      {"work\\a?.com", 0, "A.COM AB.COM"},
      {"WORK\\*", kAttrDirectory, "<. <.. <SRC"},
      {"C:\\*.*", kAttrDirectory, "<WORK"},
      {"WORK\\SRC\\*.*", 0, "error 2"},
      {"WORK\\SRC\\*.*", kAttrDirectory, "<. <.."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Sorted(Found(c.pattern, c.mask)), c.names) << c.pattern;
}

TEST_F(DosFind, TheRecordHoldsAttributeSizeAndDosDateTime) {
  root.Write("DATA.BIN", std::string(70000, 'x'));
  ::chmod(root.At("DATA.BIN").c_str(), 0444);
  const time_t when = 1262304000 + 13 * 3600 + 14 * 60 + 16;  // 2010-01-01 13:14:16 UTC
  std::tm local{};
  localtime_r(&when, &local);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, root.At("DATA.BIN").c_str(), times, 0);
  uint8_t record[kFindRecordSize] = {};
  Call(0x1A, 0, record);
  ASSERT_TRUE(Path(0x4E, "*.BIN", 0, 0).ok);
  EXPECT_EQ(record[kFindAttribute], kAttrReadOnly | kAttrArchive);
  EXPECT_EQ(record[kFindSize] | record[kFindSize + 1] << 8 | record[kFindSize + 2] << 16, 70000);
  const int time = record[kFindTime] | record[kFindTime + 1] << 8;
  const int date = record[kFindDate] | record[kFindDate + 1] << 8;
  EXPECT_EQ(time, local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  EXPECT_EQ(date, (local.tm_year + 1900 - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  EXPECT_STREQ(reinterpret_cast<const char*>(record + kFindName), "DATA.BIN");
}

TEST_F(DosFind, TwoSearchesInTwoTransferAreasGoOnIndependently) {
  root.Write("A1.TXT", "");
  root.Write("A2.TXT", "");
  root.Write("B1.DAT", "");
  uint8_t first[kFindRecordSize] = {}, second[kFindRecordSize] = {};
  Call(0x1A, 0, first);
  ASSERT_TRUE(Path(0x4E, "*.TXT").ok);
  Call(0x1A, 0, second);
  ASSERT_TRUE(Path(0x4E, "*.DAT").ok);
  EXPECT_FALSE(Call(0x4F).ok);
  Call(0x1A, 0, first);
  const std::string one = reinterpret_cast<char*>(first + kFindName);
  ASSERT_TRUE(Call(0x4F).ok);
  const std::string two = reinterpret_cast<char*>(first + kFindName);
  EXPECT_EQ(Sorted(one + " " + two), "A1.TXT A2.TXT");
}

class DosOverlay : public DosFind {
 protected:
  DosOverlay() {
    data.Write("deutsch/deutsch.msg", "10101 Taste\r\n");
    data.Write("vek.cfg", "installed");
    drives.SetOverlay(data.path());
  }
  TempDir data;
};

TEST_F(DosOverlay, InstalledDataLiesBeneathCAndARealFileWins) {
  EXPECT_EQ(Contents("C:\\DEUTSCH\\DEUTSCH.MSG"), "10101 Taste\r\n");
  EXPECT_EQ(Contents("vek.cfg"), "installed");
  EXPECT_EQ(Sorted(Found("*.*", kAttrDirectory)), "<DEUTSCH VEK.CFG");
  root.Write("VEK.CFG", "mine");
  EXPECT_EQ(Contents("vek.cfg"), "mine");
  EXPECT_EQ(Sorted(Found("*.*", kAttrDirectory)), "<DEUTSCH VEK.CFG");
}

TEST_F(DosOverlay, WritesGoToTheRealDirectoryAndTheDataStaysUntouched) {
  EXPECT_EQ(Open("VEK.CFG", 1).ax, kDosAccessDenied);
  EXPECT_EQ(Path(0x41, "VEK.CFG").ax, kDosAccessDenied);
  const DosResult created = Create("VEK.CFG");
  ASSERT_TRUE(created.ok);
  Write(created.ax, "saved");
  Close(created.ax);
  EXPECT_EQ(root.Read("vek.cfg"), "saved");
  EXPECT_EQ(data.Read("vek.cfg"), "installed");
  EXPECT_EQ(Contents("VEK.CFG"), "saved");
  ASSERT_TRUE(Path(0x3B, "deutsch").ok);
  EXPECT_EQ(Contents("DEUTSCH.MSG"), "10101 Taste\r\n");
}

// The program anchors its data where it starts again: there it merges, the old place loses it.
TEST_F(DosOverlay, TheDataFollowsTheAnchorToAnotherStartDirectory) {
  root.Write("SUB/VEK.CFG", "own");
  root.Write("OTHER/X.TXT", "x");
  ASSERT_TRUE(Path(0x3B, "C:\\SUB").ok);
  tm->dos().AnchorInstalledData();
  EXPECT_EQ(Contents("C:\\SUB\\VEK.CFG"), "own") << "a real file of the same name wins";
  EXPECT_EQ(Contents("C:\\SUB\\DEUTSCH\\DEUTSCH.MSG"), "10101 Taste\r\n");
  EXPECT_EQ(Sorted(Found("C:\\SUB\\*.*", kAttrDirectory)), "<. <.. <DEUTSCH VEK.CFG");
  EXPECT_EQ(Sorted(Found("C:\\*.*", kAttrDirectory)), "<OTHER <SUB");
  EXPECT_EQ(Contents("C:\\VEK.CFG"), "<error 2>");
  ASSERT_TRUE(Path(0x3B, "C:\\OTHER").ok);
  tm->dos().AnchorInstalledData();
  EXPECT_EQ(Contents("VEK.CFG"), "installed");
  EXPECT_EQ(Contents("C:\\SUB\\DEUTSCH\\DEUTSCH.MSG"), "<error 3>");
}

// A locale's layer before the common data: its vek.cfg hides the common one, the rest shows
// through, and a file of the real directory still wins over both.
TEST_F(DosOverlay, AnEarlierLayerHidesTheSameNameInALaterOne) {
  TempDir english;
  english.Write("vek.cfg", "english default");
  drives.SetOverlayLayers({english.path(), data.path()});
  EXPECT_EQ(Contents("VEK.CFG"), "english default");
  EXPECT_EQ(Contents("C:\\DEUTSCH\\DEUTSCH.MSG"), "10101 Taste\r\n");
  EXPECT_EQ(Sorted(Found("*.*", kAttrDirectory)), "<DEUTSCH VEK.CFG");
  root.Write("VEK.CFG", "mine");
  EXPECT_EQ(Contents("VEK.CFG"), "mine");
}

// A data folder named through a link is where the link leads at each lookup: pointed at other
// data, the other data is what shows.
TEST_F(DosOverlay, ALinkedDataFolderFollowsItsLink) {
  TempDir links;
  TempDir other;
  other.Write("vek.cfg", "other");
  const std::string link = links.At("data");
  std::filesystem::create_directory_symlink(data.path(), link);
  drives.SetOverlay(link);
  EXPECT_EQ(Contents("VEK.CFG"), "installed");
  std::filesystem::remove(link);
  std::filesystem::create_directory_symlink(other.path(), link);
  EXPECT_EQ(Contents("VEK.CFG"), "other");
  EXPECT_EQ(Contents("C:\\DEUTSCH\\DEUTSCH.MSG"), "<error 3>");
}

// Started in a subdirectory of a mapped drive, the data lies beneath that start directory, not
// beneath the drive's root, and not on C:.
TEST_F(DosOverlay, DataLiesBeneathTheStartDirectoryOnItsDrive) {
  TempDir lab;
  lab.MakeDir("class/work");
  DriveTable table;
  table.Map(3, lab.path());  // D:
  table.StartIn(lab.path() + "/class/work");
  table.SetOverlay(data.path());
  ASSERT_EQ(table.current(), 3);
  drives = table;
  tm->dos().AnchorInstalledData();  // where the program starts
  EXPECT_EQ(Contents("D:\\CLASS\\WORK\\VEK.CFG"), "installed");
  EXPECT_EQ(Contents("VEK.CFG"), "installed");
  EXPECT_EQ(Contents("D:\\CLASS\\WORK\\DEUTSCH\\DEUTSCH.MSG"), "10101 Taste\r\n");
  EXPECT_EQ(Open("D:\\VEK.CFG", 0).ax, kDosFileNotFound);
  EXPECT_EQ(Open("D:\\CLASS\\VEK.CFG", 0).ax, kDosFileNotFound);
}

// For a message about a missing file: the real place and each data layer's, below the deepest
// directory of the path that exists, with the rest as the program wrote it.
TEST_F(DosOverlay, HostPlacesOfAPathNameTheRealDirectoryAndEachLayer) {
  TempDir english;
  english.Write("vek.cfg", "english default");
  drives.SetOverlayLayers({english.path(), data.path()});
  const std::string real = std::filesystem::canonical(root.path()).string();
  const std::string common = std::filesystem::canonical(data.path()).string();
  const std::string first = std::filesystem::canonical(english.path()).string();
  EXPECT_EQ(
      tm->dos().HostPlacesOf("C:\\francais\\francais.msg"),
      (std::vector<std::string>{real + "/francais/francais.msg", first + "/francais/francais.msg",
                                common + "/francais/francais.msg"}));
  EXPECT_EQ(
      tm->dos().HostPlacesOf("C:\\deutsch\\deutsch.hlp"),
      (std::vector<std::string>{real + "/deutsch/deutsch.hlp", common + "/deutsch/deutsch.hlp"}));
}

struct RefusingIoHolder {
  FailingFileIo io;
};

class DosPermissions : public RefusingIoHolder, public DosFind {
 protected:
  DosPermissions() : DosFind(&io) {
    io.unreadable = {"LOCKED"};
    io.unsearchable = {"NOSEARCH"};
    root.Write("LOCKED/A.TXT", "a");
    root.Write("NOSEARCH/B.TXT", "b");
    root.Write("OPEN/C.TXT", "c");
  }
};

TEST_F(DosPermissions, ARefusedDirectoryIsAccessDeniedNotEmpty) {
  const struct {
    const char* pattern;
    const char* found;
  } cases[] = {
      {"C:\\LOCKED\\*.*", "error 5"},
      {"C:\\NOSEARCH\\*.*", "error 5"},
      {"C:\\OPEN\\*.*", "C.TXT"},
      {"C:\\OPEN\\*.XYZ", "error 2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Found(c.pattern, 0), c.found) << c.pattern;
}

TEST_F(DosPermissions, ADirectoryWithoutSearchPermissionCannotBecomeCurrent) {
  const DosResult refused = Path(0x3B, "C:\\NOSEARCH");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.ax, kDosAccessDenied);
  EXPECT_EQ(CurrentDir(), "");
  // Without read permission it may be entered, as on the host; only its listing is refused.
  EXPECT_TRUE(Path(0x3B, "C:\\LOCKED").ok);
  EXPECT_EQ(Found("*.*", 0), "error 5");
  EXPECT_TRUE(Path(0x3B, "C:\\OPEN").ok);
  EXPECT_EQ(CurrentDir(), "OPEN");
}

}  // namespace
}  // namespace pc
