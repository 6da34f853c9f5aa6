/*
 * Hands argument lists and made-up environments to ParseHostOptions and compares the options or
 * the error text that come back. Both inputs are parameters, so the results do not hang on the
 * variables of the shell that runs the tests. Together the tests fix an order of precedence: an
 * option beats an environment variable, which beats the built-in default, and what follows the
 * host options goes to the program unread. An empty error means success, and it is checked before
 * the options are compared.
 */
#include "host/host_options.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using Kind = ComSetting::Kind;

TEST(HostOptions, DefaultsWithoutOptions) {
  const HostOptionsResult result = ParseHostOptions({"setup.cfg"}, {});
  ASSERT_EQ(result.error, "");
  const HostOptions& o = result.options;
  // The arrays count from zero, so com[0] is COM1. The loose "setup.cfg" is no option and ends up
  // in programArgs.
  EXPECT_EQ(o.com[0].kind, Kind::Board);
  EXPECT_EQ(o.com[1].kind, Kind::Board);
  EXPECT_EQ(o.com[2].kind, Kind::None);
  EXPECT_EQ(o.com[3].kind, Kind::None);
  EXPECT_EQ(o.lpt[0], (LptSetting{LptSetting::Kind::File, "lpt1.txt"}));
  EXPECT_EQ(o.lpt[1].kind, LptSetting::Kind::None);
  EXPECT_EQ(o.programArgs, std::vector<std::string>{"setup.cfg"});
  EXPECT_TRUE(o.mouse);
}

TEST(HostOptions, NoMouseLeavesTheDriverOut) {
  const HostOptionsResult result = ParseHostOptions({"--no-mouse", "setup.cfg"}, {});
  ASSERT_EQ(result.error, "");
  EXPECT_FALSE(result.options.mouse);
  EXPECT_EQ(result.options.programArgs, std::vector<std::string>{"setup.cfg"});
}

struct ComCase {
  std::string text;
  ComSetting setting;
};

// The values after the kind are device, host, port and the no-modem-lines flag. The suffix is cut
// off before the rest is stored, so "/dev/ttyUSB0,no-modem-lines" keeps a clean path and sets the
// flag. The brackets of an IPv6 address go too: "[::1]:7000" gives host "::1" and port 7000.
const ComCase kComCases[] = {
    {"/dev/ttyUSB0", {Kind::Device, "/dev/ttyUSB0"}},
    {"/dev/pts/7", {Kind::Device, "/dev/pts/7"}},
    {"rfc2217://localhost:2217", {Kind::Rfc2217, "", "localhost", 2217}},
    {"rfc2217://[::1]:7000", {Kind::Rfc2217, "", "::1", 7000}},
    {"board", {Kind::Board}},
    {"none", {Kind::None}},
    {"/dev/ttyUSB0,no-modem-lines", {Kind::Device, "/dev/ttyUSB0", "", 0, true}},
    {"rfc2217://lab:2217,no-modem-lines", {Kind::Rfc2217, "", "lab", 2217, true}},
};

TEST(HostOptions, ComSettings) {
  for (const ComCase& c : kComCases) {
    // COM3 has kind None by default, so a value that was parsed but not stored in com[2] would
    // fail every row except "none".
    const HostOptionsResult result = ParseHostOptions({"--com3=" + c.text}, {});
    EXPECT_EQ(result.error, "") << c.text;
    EXPECT_EQ(result.options.com[2], c.setting) << c.text;
  }
}

TEST(HostOptions, Errors) {
  // An unknown or incomplete option is quoted whole, but a bad COM value is quoted without its
  // "--com1=". An empty value has nothing to quote, hence the "empty ... setting" wording, and "|"
  // with no command after it counts as empty. Port 99999 is refused because it does not fit in 16
  // bits.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--colour=red"}, "--colour=red: unknown option"},
      {{"-v"}, "-v: unknown option"},
      {{"--log"}, "--log: expected --log FILE"},
      {{"--log-time=often"}, "--log-time=often: expected --log-time=none, wall or relative"},
      {{"-x.cfg"}, "-x.cfg: unknown option"},
      {{"--com1=none", "-"}, "-: unknown option"},
      {{"--com5=board"}, "--com5=board: unknown option"},
      {{"--com1=rfc2217://host"}, "rfc2217://host: expected rfc2217://host:port"},
      {{"--com1=rfc2217://host:99999"}, "rfc2217://host:99999: expected rfc2217://host:port"},
      {{"--com2="}, "empty COM setting: expected a device, rfc2217://host:port, board or none"},
      {{"--drive"}, "--drive: expected --drive X=DIR"},
      {{"--drive", "1=/tmp"}, "--drive 1=/tmp: expected --drive X=DIR"},
      {{"--lpt2=|"}, "empty LPT setting: expected a file, |command or none"},
      {{"--com1=board,no-modem-lines"},
       "board,no-modem-lines: no-modem-lines is for a device or an rfc2217:// address"},
      {{"--com1=,no-modem-lines"},
       ",no-modem-lines: no-modem-lines is for a device or an rfc2217:// address"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseHostOptions(c.args, {}).error, c.error) << c.args[0];
}

TEST(HostOptions, HostOptionsEndAtTheProgramsArguments) {
  // "d=/srv/dos" is the value of --drive and does not end the host options; "my.cfg" is the first
  // loose argument and does.
  const HostOptionsResult result =
      ParseHostOptions({"--com1=none", "--board-drop=3", "--drive", "d=/srv/dos", "--drive=E=/mnt",
                        "--help", "--version", "my.cfg", "--com2=none"},
                       {});
  ASSERT_EQ(result.error, "");
  const HostOptions& o = result.options;
  EXPECT_EQ(o.com[0].kind, Kind::None);
  EXPECT_EQ(o.com[1].kind, Kind::Board);  // after the program's argument: not a host option
  EXPECT_EQ(o.boardOptions, std::vector<std::string>{"--board-drop=3"});
  // Both spellings of --drive land in one list in the order given, and the letter is raised to
  // upper case.
  EXPECT_EQ(o.drives, (std::vector<DriveSetting>{{'D', "/srv/dos"}, {'E', "/mnt"}}));
  EXPECT_TRUE(o.help);
  EXPECT_TRUE(o.version);
  EXPECT_EQ(o.programArgs, (std::vector<std::string>{"my.cfg", "--com2=none"}));
}

// -h and -V are --help and --version, not a setup file name; after the host options they are
// the program's own.
TEST(HostOptions, ShortHelpAndVersion) {
  // "-v" is an unknown option by itself but passes after "--", which is itself dropped. "./-v"
  // needs no separator because it does not begin with a dash.
  const struct {
    std::vector<std::string> args;
    bool help;
    bool version;
    std::vector<std::string> programArgs;
  } cases[] = {
      {{"-h"}, true, false, {}},
      {{"-V"}, false, true, {}},
      {{"--com1=none", "-h", "my.cfg"}, true, false, {"my.cfg"}},
      {{"my.cfg", "-h"}, false, false, {"my.cfg", "-h"}},
      {{"./-v"}, false, false, {"./-v"}},
      {{"--", "-v"}, false, false, {"-v"}},
  };
  for (const auto& c : cases) {
    const HostOptionsResult result = ParseHostOptions(c.args, {});
    ASSERT_EQ(result.error, "") << c.args[0];
    EXPECT_EQ(result.options.help, c.help) << c.args[0];
    EXPECT_EQ(result.options.version, c.version) << c.args[0];
    EXPECT_EQ(result.options.programArgs, c.programArgs) << c.args[0];
  }
}

TEST(HostOptions, LoneDoubleDashEndsHostOptions) {
  // The leading bar selects a command and is removed, while the spaces inside the command stay.
  // Without the "--", "--odd" would be refused as unknown.
  const HostOptionsResult result = ParseHostOptions({"--lpt1=|lp -d desk", "--", "--odd"}, {});
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.options.lpt[0], (LptSetting{LptSetting::Kind::Command, "lp -d desk"}));
  EXPECT_EQ(result.options.programArgs, std::vector<std::string>{"--odd"});
}

TEST(HostOptions, EnvironmentFillsWhatOptionsLeaveAndOptionsWin) {
  const Environment environment = {{"VEK_COM1", "/dev/ttyS0"}, {"VEK_COM2", "rfc2217://board:2217"},
                                   {"VEK_COM4", "board"},      {"VEK_LPT2", "out.prn"},
                                   {"VEK_DRIVE_D", "/env/d"},  {"VEK_DRIVE_E", "/env/e"}};
  const HostOptionsResult result =
      ParseHostOptions({"--com2=none", "--drive", "E=/cli/e"}, environment);
  ASSERT_EQ(result.error, "");
  const HostOptions& o = result.options;
  EXPECT_EQ(o.com[0], (ComSetting{Kind::Device, "/dev/ttyS0"}));
  EXPECT_EQ(o.com[1].kind, Kind::None);
  EXPECT_EQ(o.com[3].kind, Kind::Board);
  EXPECT_EQ(o.lpt[1], (LptSetting{LptSetting::Kind::File, "out.prn"}));
  // Drive E is set in both places and the option's path wins. The comparison depends on order:
  // drives from options come first, then those the environment adds.
  EXPECT_EQ(o.drives, (std::vector<DriveSetting>{{'E', "/cli/e"}, {'D', "/env/d"}}));
}

// NO_COLOR (when not empty) turns colours off unless --color says otherwise.
TEST(HostOptions, ColorFollowsTheOptionThenNoColor) {
  const struct {
    std::vector<std::string> args;
    Environment environment;
    bool colors;
  } cases[] = {
      {{}, {}, true},
      {{}, {{"NO_COLOR", "1"}}, false},
      {{}, {{"NO_COLOR", ""}}, true},
      {{"--color=never"}, {}, false},
      {{"--color=always"}, {{"NO_COLOR", "1"}}, true},
      {{"--color=auto"}, {{"NO_COLOR", "yes"}}, false},
  };
  for (const auto& c : cases) {
    const HostOptionsResult result = ParseHostOptions(c.args, c.environment);
    ASSERT_EQ(result.error, "");
    // Rows without arguments have no args[0] to print, so the message falls back to an empty
    // string and the number of variables.
    EXPECT_EQ(ShowsColors(result.options), c.colors)
        << (c.args.empty() ? "" : c.args[0]) << " " << c.environment.size();
  }
  EXPECT_EQ(ParseHostOptions({"--color=sometimes"}, {}).error,
            "--color=sometimes: expected auto, always or never");
}

TEST(HostOptions, RunLogFromOptionOrEnvironment) {
  // The file name and the time format are settled separately: --log-time=none still takes "b.log"
  // from the environment.
  const struct {
    std::vector<std::string> args;
    Environment environment;
    std::string log;
    LogTime time;
  } cases[] = {
      {{}, {}, "", LogTime::Wall},
      {{"--log", "a.log"}, {{"VEK_LOG", "b.log"}}, "a.log", LogTime::Wall},
      {{"--log=a.log", "--log-time=relative"}, {}, "a.log", LogTime::Relative},
      {{"--log-time=none"}, {{"VEK_LOG", "b.log"}}, "b.log", LogTime::None},
  };
  for (const auto& c : cases) {
    const HostOptionsResult result = ParseHostOptions(c.args, c.environment);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.options.log, c.log);
    EXPECT_EQ(result.options.logTime, c.time) << c.log;
  }
}

TEST(HostOptions, BadEnvironmentSettingNamesTheVariable) {
  // The message starts with the variable and its value, unlike that of an option, because the user
  // cannot find this setting on the command line.
  EXPECT_EQ(ParseHostOptions({}, {{"VEK_COM3", "rfc2217://x"}}).error,
            "VEK_COM3=rfc2217://x: expected rfc2217://host:port");
}

}  // namespace
}  // namespace host
