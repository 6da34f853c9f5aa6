// F6 after a directory change with F4: the directory current then becomes the start directory,
// its own setup file counts, and the installed data (language folders, default setup file) is
// found there as it is in the first start directory.
#include <gtest/gtest.h>

#include <fstream>

#include "vekmon/scenario/board_scenario.h"

namespace vekmon {
namespace {

using pc::keys::kBackspace;
using pc::keys::kEnter;
using pc::keys::kEsc;

class RestartTest : public BoardScenario, public ::testing::Test {
 protected:
  // F4, the path rubbed out and `path` typed, ESC out of the chooser, then F6 and the start
  // screen's key.
  RestartTest& RestartIn(const std::string& path, size_t rubOut) {
    Key(pc::keys::F(4)).WaitForText(Text(10300)).Type("c");
    for (size_t i = 0; i < rubOut; ++i)
      Key(kBackspace);
    Type(path).Key(kEnter).Key(kEsc).Key(pc::keys::F(6)).WaitForText(Text(10100)).Key(kEnter);
    return *this;
  }
  // The shipped setup file with another rate.
  std::string SetupAt(const std::string& baud) {
    std::ifstream in(std::string(VEK_DATA_DIR) + "/vek.cfg", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t at = text.find("\r\n4800\r\n");
    EXPECT_NE(at, std::string::npos) << "no rate of 4800 in the shipped vek.cfg";
    if (at != std::string::npos) text.replace(at + 2, 4, baud);
    return text;
  }
};

TEST_F(RestartTest, TheDirectoryOfF4BecomesTheStartDirectoryAtF6) {
  WriteHostFile("SUB/vek.cfg", SetupAt("1200"));
  std::filesystem::create_directory(HostPath("EMPTY"));
  StartUp().WaitForText("COM1 mit 4800 Baud");
  RestartIn("C:\\SUB", 3)
      .WaitForText("COM1 mit 1200 Baud")
      .WaitForCursorLine("KMD >")
      .Do("start directory", [this] { EXPECT_STREQ(m.start.StartDirectory, "C:\\SUB"); });
  // No setup file and no language folder of its own: the installed ones serve.
  RestartIn("C:\\EMPTY", 6)
      .WaitForText("COM1 mit 4800 Baud")
      .WaitForCursorLine("KMD >")
      .Do("start directory", [this] { EXPECT_STREQ(m.start.StartDirectory, "C:\\EMPTY"); })
      .Key(pc::keys::F(10));
  EXPECT_EQ(RunScript(120 * pc::kSecond), 0);
  EXPECT_FALSE(ScreenHas("setupfile not found"));
  EXPECT_TRUE(std::filesystem::is_empty(HostPath("EMPTY"))) << "the installed data stays apart";
}

}  // namespace
}  // namespace vekmon
