// When the DOS services list a host directory again and when they keep the names they have:
// kept once the directory's time stamps would show a further change, listed again before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <map>

#include "dos_fixture.h"
#include "host/posix_file_io.h"

namespace pc {
namespace {

// The real file system, its listings counted, its stamps as fine or coarse as a test says,
// its changes reported by the kernel or not.
class CountingFileIo : public host::PosixFileIo {
 public:
  CountingFileIo(int64_t resolution, bool watched) : resolution_(resolution), watched_(watched) {}
  int ListDir(const std::string& path, std::vector<std::string>& names) override {
    ++listings[path];
    return PosixFileIo::ListDir(path, names);
  }
  int64_t StampResolution(const std::string&) override { return resolution_; }
  uint64_t DirChanges(const std::string& dir) override {
    return watched_ ? PosixFileIo::DirChanges(dir) : 0;
  }
  std::map<std::string, int> listings;

 private:
  int64_t resolution_;
  bool watched_;
};

constexpr int64_t kTickStamps = 30'000'000;

struct DosListing : DosFixture {
  explicit DosListing(CountingFileIo* io) : DosFixture(io), io_(*io) {}
  // The start directory's names last changed `seconds` ago.
  void ChangedAgo(double seconds) {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    const auto whole = static_cast<time_t>(seconds);
    timespec then{now.tv_sec - whole, now.tv_nsec - static_cast<long>((seconds - whole) * 1e9)};
    if (then.tv_nsec < 0) then = {then.tv_sec - 1, then.tv_nsec + 1'000'000'000};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, root.path().c_str(), times, 0), 0);
  }
  bool Opens(const std::string& name) {
    const DosResult opened = Open(name);
    if (opened.ok) Close(opened.ax);
    return opened.ok;
  }
  int Listings() { return io_.listings[root.path()]; }
  CountingFileIo& io_;
};

TEST(DosListingTest, ADirectoryIsListedOnceItsStampsWouldShowTheNextChange) {
  struct Case {
    const char* what;
    int64_t resolution;
    bool watched;
    double changedAgo;
    int listings;  // after three opens
  };
  constexpr int64_t kSecondStamps = 1'000'000'000;
  const Case cases[] = {
      {"fine stamps, changed a second ago: kept", kTickStamps, false, 1.0, 1},
      {"stamps of a second, changed just now: listed each time", kSecondStamps, false, 0.0, 3},
      {"FAT's stamps, changed a second ago: listed each time", HostFileIo::kCoarsestStamp, false,
       1.0, 3},
      {"FAT's stamps, changed five seconds ago: kept", HostFileIo::kCoarsestStamp, false, 5.0, 1},
      {"watched by the kernel, changed just now: kept", kSecondStamps, true, 0.0, 1},
  };
  for (const Case& c : cases) {
    CountingFileIo io(c.resolution, c.watched);
    DosListing dos(&io);
    dos.root.Write("A.TXT", "a");
    dos.ChangedAgo(c.changedAgo);
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(dos.Opens("A.TXT")) << c.what;
    EXPECT_EQ(dos.Listings(), c.listings) << c.what;
  }
}

// A listing made in the same clock tick as a change may see the directory's stamps unmoved by
// the next one: the name added right after must still be found.
TEST(DosListingTest, ANameAddedOrRemovedRightAfterAListingIsSeen) {
  for (const bool watched : {false, true}) {
    CountingFileIo io(kTickStamps, watched);
    DosListing dos(&io);
    dos.root.Write("A.TXT", "a");
    for (int i = 0; i < 20; ++i) {
      const std::string name = "N" + std::to_string(i) + ".TXT";
      EXPECT_FALSE(dos.Opens(name));
      dos.root.Write(name, "n");
      EXPECT_TRUE(dos.Opens(name)) << name << (watched ? ", watched" : "");
      std::filesystem::remove(dos.root.At(name));
      EXPECT_FALSE(dos.Opens(name)) << name << (watched ? ", watched" : "");
    }
  }
}

// A kept listing still sees a later change: the stamps move, and so does the kernel's count.
TEST(DosListingTest, ASettledDirectoryIsListedAgainAfterItChanges) {
  for (const bool watched : {false, true}) {
    CountingFileIo io(kTickStamps, watched);
    DosListing dos(&io);
    dos.root.Write("A.TXT", "a");
    dos.ChangedAgo(1.0);
    EXPECT_FALSE(dos.Opens("B.TXT"));
    dos.root.Write("B.TXT", "b");
    EXPECT_TRUE(dos.Opens("B.TXT"));
    EXPECT_EQ(dos.Listings(), 2);
  }
}

TEST(DosListingTest, TheHostsFileSystemsTellTheirStampsResolution) {
  host::PosixFileIo io;
  TempDir local;
  EXPECT_LT(io.StampResolution(local.path()), HostFileIo::kCoarsestStamp) << "ext4, tmpfs";
  EXPECT_EQ(io.StampResolution("/proc"), HostFileIo::kCoarsestStamp);
  EXPECT_EQ(io.StampResolution(local.At("gone")), HostFileIo::kCoarsestStamp);
}

}  // namespace
}  // namespace pc
