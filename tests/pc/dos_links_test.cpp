// Symbolic links in a drive's directory: one whose target lies beneath the drive works, one that
// leads out of it (relative, absolute, dangling, through "..") is refused with error 5, for
// reading (LOAD, the setup file read), creating (SAVE, the setup file written) and changing into
// a directory (the file chooser), on C: as on another drive.
#include <gtest/gtest.h>

#include <filesystem>

#include "pc/dos_fixture.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

class DosLinks : public ::testing::TestWithParam<char>, public DosFixture {
 protected:
  DosLinks() {
    drive = std::string(1, GetParam()) + ":\\";
    dir = root.At(std::string(1, GetParam()));
    root.Write("outside/victim.txt", "victim");
    root.Write(std::string(1, GetParam()) + "/sub/real.hex", "real");
    root.Write(std::string(1, GetParam()) + "/real2.hex", "real2");
    drives.Map(GetParam() - 'A', dir);
    const std::string out = root.At("outside");
    const struct {
      const char* name;
      std::string target;
    } links[] = {
        {"out.hex", "../outside/victim.txt"},
        {"abs.hex", out + "/victim.txt"},
        {"dangle.hex", "../outside/new.txt"},
        {"upout.hex", "sub/../../outside/victim.txt"},
        {"in.hex", "sub/real.hex"},
        {"inabs.hex", dir + "/sub/real.hex"},
        {"upin.hex", "sub/../real2.hex"},
        {"newin.hex", "sub/new.hex"},
        {"outdir", "../outside"},
        {"indir", "sub"},
        {"sub/up", ".."},
        {"sub/upup", "../.."},
    };
    for (const auto& link : links)
      fs::create_symlink(link.target, dir + "/" + link.name);
  }
  // What a save into `name` does: 0, or the DOS error of the create.
  uint16_t Save(const std::string& name) {
    const DosResult created = Create(drive + name);
    if (!created.ok) return created.ax;
    Write(created.ax, "saved");
    Close(created.ax);
    return 0;
  }
  bool OutsideUntouched() {
    return root.Read("outside/victim.txt") == "victim" && !root.Exists("outside/new.txt") &&
           !root.Exists("outside/VICTIM.TXT.new");
  }

  std::string drive;
  std::string dir;
};

TEST_P(DosLinks, FilesBehindLinksAreReachedOnlyInsideTheDrive) {
  const struct {
    const char* name;
    const char* load;    // what LOAD reads
    uint16_t saveError;  // what SAVE's create answers
    const char* saved;   // where the saved bytes land, beneath the drive
  } cases[] = {
      {"OUT.HEX", "<error 5>", kDosAccessDenied, nullptr},
      {"ABS.HEX", "<error 5>", kDosAccessDenied, nullptr},
      {"DANGLE.HEX", "<error 5>", kDosAccessDenied, nullptr},
      {"UPOUT.HEX", "<error 5>", kDosAccessDenied, nullptr},
      {"OUTDIR\\VICTIM.TXT", "<error 5>", kDosAccessDenied, nullptr},
      {"SUB\\UPUP\\OUTSIDE\\VICTIM.TXT", "<error 5>", kDosAccessDenied, nullptr},
      {"IN.HEX", "real", 0, "sub/real.hex"},
      {"INABS.HEX", "real", 0, "sub/real.hex"},
      {"UPIN.HEX", "real2", 0, "real2.hex"},
      {"INDIR\\REAL.HEX", "real", 0, "sub/real.hex"},
      {"SUB\\UP\\REAL2.HEX", "real2", 0, "real2.hex"},
      {"NEWIN.HEX", "<error 2>", 0, "sub/new.hex"},
  };
  // Every LOAD first: a SAVE through a link inside changes what the link's target holds.
  for (const auto& c : cases)
    EXPECT_EQ(Contents(drive + c.name), c.load) << c.name;
  for (const auto& c : cases) {
    EXPECT_EQ(Save(c.name), c.saveError) << c.name;
    EXPECT_TRUE(OutsideUntouched()) << c.name;
    if (c.saved) {
      EXPECT_EQ(root.Read(std::string(1, GetParam()) + "/" + c.saved), "saved") << c.name;
    }
  }
}

TEST_P(DosLinks, DirectoryChangesFollowOnlyLinksInsideTheDrive) {
  const struct {
    const char* path;
    uint16_t error;
    const char* current;
  } cases[] = {
      {"OUTDIR", kDosAccessDenied, ""},
      {"SUB\\UPUP", kDosAccessDenied, ""},
      {"INDIR", 0, "INDIR"},
      {"SUB\\UP", 0, "SUB\\UP"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Path(0x3B, drive).ok);
    const DosResult changed = Path(0x3B, drive + c.path);
    EXPECT_EQ(changed.ok ? 0 : changed.ax, c.error) << c.path;
    EXPECT_EQ(CurrentDir(static_cast<uint8_t>(GetParam() - 'A' + 1)), c.current) << c.path;
  }
}

// A directory listing never shows a link that leads out, so the file chooser cannot offer it.
TEST_P(DosLinks, ListingsLeaveOutLinksThatLeadOut) {
  std::vector<std::string> names;
  uint8_t area[128] = {};
  Call(0x1A, 0, area);
  std::string pattern = drive + "*.*";
  for (DosResult r = Call(0x4E, 0, pattern.data(), 0, kAttrDirectory); r.ok;
       r = Call(0x4F, 0, area))
    names.push_back(reinterpret_cast<const char*>(area + kFindName));
  for (const char* hidden : {"OUT.HEX", "ABS.HEX", "DANGLE.HEX", "UPOUT.HEX", "OUTDIR"})
    EXPECT_EQ(std::count(names.begin(), names.end(), hidden), 0) << hidden;
  for (const char* shown : {"IN.HEX", "INABS.HEX", "UPIN.HEX", "INDIR", "SUB"})
    EXPECT_EQ(std::count(names.begin(), names.end(), shown), 1) << shown;
}

TEST_P(DosLinks, DeletingAndRenamingActOnTheLinkNeverOutside) {
  EXPECT_TRUE(Path(0x41, drive + "OUT.HEX").ax == kDosAccessDenied);
  EXPECT_TRUE(OutsideUntouched());
  EXPECT_TRUE(Path(0x41, drive + "IN.HEX").ok);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/in.hex")));
  EXPECT_EQ(root.Read(std::string(1, GetParam()) + "/sub/real.hex"), "real");
  std::string from = drive + "OUTDIR\\VICTIM.TXT", to = drive + "TAKEN.TXT";
  DosRenameRequest request{from.c_str(), to.c_str()};
  EXPECT_EQ(Call(0x56, 0, &request).ax, kDosAccessDenied);
  EXPECT_TRUE(OutsideUntouched());
}

INSTANTIATE_TEST_SUITE_P(Drives, DosLinks, ::testing::Values('C', 'D'),
                         [](const auto& info) { return std::string(1, info.param); });

}  // namespace
}  // namespace pc
