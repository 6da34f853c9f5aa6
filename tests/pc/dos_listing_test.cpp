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

// The real file system, its listings counted, its stamps as fine or coarse as a test says.
class CountingFileIo : public host::PosixFileIo {
 public:
  explicit CountingFileIo(int64_t resolution) : resolution_(resolution) {}
  int ListDir(const std::string& path, std::vector<std::string>& names) override {
    ++listings[path];
    return PosixFileIo::ListDir(path, names);
  }
  int64_t StampResolution(const std::string&) override { return resolution_; }
  std::map<std::string, int> listings;

 private:
  int64_t resolution_;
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
    double changedAgo;
    int listings;  // after three opens
  };
  const Case cases[] = {
      {"fine stamps, changed a second ago: kept", kTickStamps, 1.0, 1},
      {"stamps of a second, changed just now: listed each time", 1'000'000'000, 0.0, 3},
      {"FAT's stamps, changed a second ago: listed each time", HostFileIo::kCoarsestStamp, 1.0, 3},
      {"FAT's stamps, changed five seconds ago: kept", HostFileIo::kCoarsestStamp, 5.0, 1},
  };
  for (const Case& c : cases) {
    CountingFileIo io(c.resolution);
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
TEST(DosListingTest, ANameAddedRightAfterAListingIsFound) {
  CountingFileIo io(kTickStamps);
  DosListing dos(&io);
  dos.root.Write("A.TXT", "a");
  for (int i = 0; i < 20; ++i) {
    const std::string name = "N" + std::to_string(i) + ".TXT";
    EXPECT_FALSE(dos.Opens(name));
    dos.root.Write(name, "n");
    EXPECT_TRUE(dos.Opens(name)) << name;
  }
}

// A kept listing still sees a later change: the stamps then move.
TEST(DosListingTest, ASettledDirectoryIsListedAgainAfterItChanges) {
  CountingFileIo io(kTickStamps);
  DosListing dos(&io);
  dos.root.Write("A.TXT", "a");
  dos.ChangedAgo(1.0);
  EXPECT_FALSE(dos.Opens("B.TXT"));
  dos.root.Write("B.TXT", "b");
  EXPECT_TRUE(dos.Opens("B.TXT"));
  EXPECT_EQ(dos.Listings(), 2);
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
