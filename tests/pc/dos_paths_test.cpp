// Paths and drives of the DOS file services, on a temporary directory as drive C:.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <ctime>
#include <functional>

#include "pc/dos_fixture.h"

namespace pc {
namespace {

// gtest builds a new object for each test, so a test starts without the files and drive mappings
// of the one before.
class DosPaths : public ::testing::Test, public DosFixture {};

TEST_F(DosPaths, NamesResolveWhateverTheCaseAndSeparators) {
  root.Write("Work/Sub/Data.Hex", "payload");
  for (const char* path :
       {"WORK\\SUB\\DATA.HEX", "work\\sub\\data.hex", "C:\\Work\\Sub\\Data.Hex",
        "\\work\\\\sub\\\\\\data.hex", "c:/work/sub/data.hex", "work\\.\\sub\\..\\sub\\data.hex"}) {
    EXPECT_EQ(Contents(path), "payload") << path;
  }
}

TEST_F(DosPaths, NoPathLeavesTheDrive) {
  root.Write("INSIDE.TXT", "in");
  std::filesystem::create_directory_symlink("/", root.At("LINK"));
  // The host name of the drive's own root directory, needed below to try a way out through the
  // real parent and back in.
  const std::string parentName = std::filesystem::path(root.path()).filename().string();
  for (const char* path : {"C:\\..\\..\\INSIDE.TXT", "..\\INSIDE.TXT", "\\..\\..\\..\\INSIDE.TXT"})
    EXPECT_EQ(Contents(path), "in") << path;
  // The .. stops at the root, so the next part is looked up inside the root, where no such
  // directory exists: error 3, path not found. Had .. reached the real parent, the file would have
  // been found.
  EXPECT_EQ(Contents("..\\" + parentName + "\\INSIDE.TXT"), "<error 3>");
  // The link leads to the host's root directory, where this file normally exists; error 5, access
  // denied, shows that the link is not followed off the drive.
  EXPECT_EQ(Contents("LINK\\etc\\passwd"), "<error 5>");
  // Function 3Bh, change directory, succeeds on a path above the root and stays at the root, which
  // is reported as an empty string.
  EXPECT_TRUE(Path(0x3B, "C:\\..\\..").ok);
  EXPECT_EQ(CurrentDir(), "");
}

TEST_F(DosPaths, LongHostNamesAreReachedThroughTheirAliases) {
  root.Write("longfilename1.txt", "one");
  root.Write("longfilename2.txt", "two");
  EXPECT_EQ(Contents("LONGFI~1.TXT"), "one");
  EXPECT_EQ(Contents("longfi~2.txt"), "two");
  // The full host name opens the file too, although it is not a valid 8.3 name.
  EXPECT_EQ(Contents("longfilename2.txt"), "two");
}

TEST_F(DosPaths, TypedNationalLettersFindTheHostNameTheySpellInUtf8) {
  root.Write("gr\u00fc\u00dfe.bin", "gruss");
  root.Write("\u00dcbung/daten.txt", "data");
  // The keyboard gives code page 437: \x81 is \u00fc, \xE1 \u00df and \x9A \u00dc.
  EXPECT_EQ(Contents("GR\x81\xE1"
                     "E.BIN"),
            "gruss");
  EXPECT_EQ(Contents("gr\x81\xE1"
                     "e.bin"),
            "gruss");
  EXPECT_EQ(Contents("\x9A"
                     "BUNG\\DATEN.TXT"),
            "data");
}

// A directory whose names were made long ago has its names and aliases kept between calls;
// each change on the host is seen at the next call all the same.
TEST_F(DosPaths, AKeptDirectoryFollowsEveryChangeOnTheHost) {
  // Sets the directory's access and modification times an hour back, so its names look long
  // settled. The kernel still sets the change time to the present, as utimensat cannot choose that
  // one.
  auto age = [this] {
    const timespec hourAgo{std::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    ASSERT_EQ(utimensat(AT_FDCWD, root.path().c_str(), times, 0), 0);
  };
  root.Write("longfilename1.txt", "one");
  root.Write("longfilename2.txt", "two");
  age();
  EXPECT_EQ(Contents("LONGFI~2.TXT"), "two");
  EXPECT_EQ(Contents("LONGFI~2.TXT"), "two") << "the same alias while nothing changes";
  // The steps build on one another and must run in this order: the rename needs the file that the
  // first step adds. Once longfilename1.txt is gone, LONGFI~1.TXT stands for longfilename2.txt and
  // reads "two", so an alias is not tied to a file for good.
  const struct {
    const char* change;
    std::function<void()> make;
    const char* path;
    const char* contents;
  } steps[] = {
      {"a host file added", [this] { root.Write("new file.txt", "new"); }, "NEWFIL~1.TXT", "new"},
      {"a host file removed, the aliases made again",
       [this] { std::filesystem::remove(root.At("longfilename1.txt")); }, "LONGFI~1.TXT", "two"},
      {"renamed, its time put back",
       [&] {
         // A rename moves the directory's modification time, and age() puts it back an hour, so
         // that time alone cannot give the change away.
         std::filesystem::rename(root.At("new file.txt"), root.At("other file.txt"));
         age();
       },
       "OTHERF~1.TXT", "new"},
      {"created through DOS", [this] { Close(Create("FRESH.TXT").ax); }, "FRESH.TXT", ""},
  };
  for (const auto& step : steps) {
    step.make();
    EXPECT_EQ(Contents(step.path), step.contents) << step.change;
    // The second read repeats the check on a directory that looks settled again, where the names
    // may be kept; the next step then starts from that state.
    age();
    EXPECT_EQ(Contents(step.path), step.contents) << step.change;
  }
}

// A FIFO, a socket or a device is no DOS file: opening one would wait for its other end.
TEST_F(DosPaths, OnlyFilesOpenAndAnythingElseIsAccessDenied) {
  ASSERT_EQ(mkfifo(root.At("PIPE.BIN").c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a short fixed array; snprintf stays within it and ends the path with a null.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", root.At("SOCK.BIN").c_str());
  // Binding is what creates the socket's entry in the directory; nothing has to listen on it.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Open (3Dh) is tried for reading, writing and both, since a plain open of a FIFO can block in
  // the first two. Create (3Ch) is tried as well, because it opens a name that already exists.
  const struct {
    uint8_t ah;
    uint8_t mode;
    const char* path;
  } cases[] = {
      {0x3D, 0, "PIPE.BIN"}, {0x3D, 1, "PIPE.BIN"}, {0x3D, 2, "PIPE.BIN"},
      {0x3C, 0, "PIPE.BIN"}, {0x3D, 0, "SOCK.BIN"}, {0x3C, 0, "SOCK.BIN"},
  };
  for (const auto& c : cases) {
    const DosResult r = Path(c.ah, c.path, c.mode);
    EXPECT_FALSE(r.ok) << std::hex << int(c.ah) << " " << c.path;
    EXPECT_EQ(r.ax, kDosAccessDenied)
        << std::hex << int(c.ah) << " " << int(c.mode) << " " << c.path;
  }
  close(sock);
}

TEST_F(DosPaths, NewFilesKeepTheCaseTheProgramGives) {
  const DosResult created = Create("Capture.Hex");
  ASSERT_TRUE(created.ok);
  Write(created.ax, ":00000001FF\r\n");
  Close(created.ax);
  EXPECT_EQ(root.Read("Capture.Hex"), ":00000001FF\r\n");
  // Creating it again under another case replaces the same host file.
  ASSERT_TRUE(Create("CAPTURE.HEX").ok);
  // On a host that tells case apart, a second file made under the new spelling would show up here.
  // The old file is empty because creating an existing name truncates it.
  EXPECT_FALSE(root.Exists("CAPTURE.HEX"));
  EXPECT_EQ(root.Read("Capture.Hex"), "");
}

TEST_F(DosPaths, MissingFilesDirectoriesAndDrivesGiveDosErrorCodes) {
  root.MakeDir("WORK");
  root.Write("FILE.TXT", "x");
  // A missing last part gives "file not found", a missing directory before it "path not found",
  // and a file used as a directory counts as a missing path. The directory functions 3Bh and 3Ah
  // answer "path not found" for the last part too. Making a directory that exists (39h) or opening
  // one as a file (3Dh) is access denied.
  const struct {
    uint8_t ah;
    const char* path;
    uint16_t error;
  } cases[] = {
      {0x3D, "NOFILE.TXT", kDosFileNotFound},     {0x3D, "NODIR\\FILE.TXT", kDosPathNotFound},
      {0x3D, "FILE.TXT\\X", kDosPathNotFound},    {0x3D, "Q:\\FILE.TXT", kDosInvalidDrive},
      {0x3C, "NODIR\\NEW.TXT", kDosPathNotFound}, {0x3D, "WORK", kDosAccessDenied},
      {0x41, "NOFILE.TXT", kDosFileNotFound},     {0x3B, "NODIR", kDosPathNotFound},
      {0x3B, "FILE.TXT", kDosPathNotFound},       {0x3A, "NODIR", kDosPathNotFound},
      {0x39, "WORK", kDosAccessDenied},           {0x4E, "NODIR\\*.*", kDosPathNotFound},
      {0x4E, "*.XYZ", kDosFileNotFound},          {0x4E, "Q:\\*.*", kDosInvalidDrive},
  };
  for (const auto& c : cases) {
    const DosResult r = Path(c.ah, c.path);
    EXPECT_FALSE(r.ok) << std::hex << int(c.ah) << " " << c.path;
    EXPECT_EQ(r.ax, c.error) << std::hex << int(c.ah) << " " << c.path;
  }
  char buffer[64];
  // Function 47h counts drives from 1, with 0 for the current one, so 17 is Q:, which is not
  // mapped.
  EXPECT_EQ(Call(0x47, 0, buffer, 0, 0, 17).ax, kDosInvalidDrive);
}

TEST_F(DosPaths, EachDriveKeepsItsOwnCurrentDirectory) {
  TempDir other;
  other.MakeDir("Tools/Bin");
  root.MakeDir("WORK/SUB");
  // Map counts drives from 0, while CurrentDir counts from 1 as function 47h does: D: is 3 here
  // and 4 below.
  drives.Map(3, other.path());  // D:
  ASSERT_TRUE(Path(0x3B, "work\\sub").ok);
  // Changing the directory of D: does not select D:, so CurrentDir() without a number still
  // answers for C:.
  ASSERT_TRUE(Path(0x3B, "D:\\tools\\bin").ok);
  EXPECT_EQ(CurrentDir(), "WORK\\SUB");
  EXPECT_EQ(CurrentDir(4), "TOOLS\\BIN");
  EXPECT_EQ(CurrentDir(3), "WORK\\SUB");
  EXPECT_EQ(Call(0x0E, 0, nullptr, 0, 0, 3).ax & 0xFF, 5);  // select D:, five drives
  EXPECT_EQ(Call(0x19).ax & 0xFF, 3);
  EXPECT_EQ(CurrentDir(), "TOOLS\\BIN");
  // D: is current by now, so the .. moves its directory and leaves that of C: alone.
  ASSERT_TRUE(Path(0x3B, "..").ok);
  EXPECT_EQ(CurrentDir(), "TOOLS");
  EXPECT_EQ(CurrentDir(3), "WORK\\SUB");
  // A relative path on another drive starts from that drive's own directory.
  root.Write("WORK/SUB/HERE.TXT", "here");
  EXPECT_EQ(Contents("C:HERE.TXT"), "here");
}

TEST_F(DosPaths, SelectingAnUnknownDriveKeepsTheCurrentOneAndReportsTheCount) {
  TempDir far;
  // 10 is K:, which has no mapping. The call has no error to give: it returns the drive count, and
  // function 19h shows that C: is still current.
  EXPECT_EQ(Call(0x0E, 0, nullptr, 0, 0, 10).ax & 0xFF, 5);
  EXPECT_EQ(Call(0x19).ax & 0xFF, kDriveC);
  drives.Map(7, far.path());  // H:
  // The count reaches up to the highest mapped letter, H: being the eighth, but was five before,
  // with fewer drives mapped.
  EXPECT_EQ(Call(0x0E, 0, nullptr, 0, 0, 7).ax & 0xFF, 8);
  EXPECT_EQ(Call(0x19).ax & 0xFF, 7);
}

TEST(DriveTable, StartFollowsTheWorkingDirectory) {
  TempDir top;
  top.MakeDir("Projects/Board");
  // Canonical paths have their symbolic links resolved, so the comparisons below hold even if the
  // temporary directory is reached through one.
  const std::string board = std::filesystem::canonical(top.At("Projects/Board")).string();
  const std::string projects = std::filesystem::canonical(top.At("Projects")).string();
  {
    DriveTable drives;
    // With nothing mapped, the working directory itself becomes the root of C:.
    drives.StartIn(board);
    EXPECT_EQ(drives.current(), kDriveC);
    EXPECT_EQ(drives.Get(kDriveC)->hostRoot, board);
    EXPECT_TRUE(drives.Get(kDriveC)->currentDir.empty());
  }
  {
    DriveTable drives;
    // The drive letter may be lower case. E: covers the working directory, so the start is on E:
    // in Board, and C: still gets the working directory as its root.
    ASSERT_TRUE(drives.MapFromOption("e=" + projects));
    drives.StartIn(board);
    EXPECT_EQ(drives.current(), 4);
    EXPECT_EQ(drives.Get(4)->currentDir, std::vector<std::string>{"Board"});
    EXPECT_EQ(drives.Get(kDriveC)->hostRoot, board);
  }
  {
    DriveTable drives;
    drives.MapFromEnvironment([&](const char* name) -> const char* {
      return std::string(name) == "VEK_DRIVE_C" ? top.path().c_str() : nullptr;
    });
    // The start directory lies outside the C: given by the environment, so C: is mapped anew to
    // it.
    drives.StartIn("/");
    EXPECT_EQ(drives.current(), kDriveC);
    EXPECT_EQ(drives.Get(kDriveC)->hostRoot, "/");
  }
  DriveTable drives;
  // An option needs a single letter before the equals sign; two letters or a digit are refused.
  EXPECT_FALSE(drives.MapFromOption("CD=/tmp"));
  EXPECT_FALSE(drives.MapFromOption("1=/tmp"));
}

}  // namespace
}  // namespace pc
