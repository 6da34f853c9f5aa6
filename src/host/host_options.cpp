/*
 * Turns a program's command line and environment into a HostOptionsResult. The argc/argv/envp
 * overload reduces its input to a vector and a map, and the other overload feeds the leading
 * options one by one to a Parser, which writes straight into the result. The environment is
 * applied after the last option, because the flags set while reading options decide which
 * variables still count. What remains of the arguments goes to the program. The setting parsers
 * return false with a message in the error string, and the first failure ends the parse, leaving
 * programArgs empty.
 */
#include "host/host_options.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

namespace host {
namespace {

constexpr std::string_view kRfc2217Scheme = "rfc2217://";

// Takes the address without its scheme. The setting is written only on success, so a refused
// address leaves the old value in place.
bool ParseRfc2217(std::string_view address, ComSetting& setting, std::string& error) {
  // The last colon splits off the port, so the colons of a bracketed IPv6 address stay in the
  // host: [::1]:2217 gives ::1 and 2217. Without a colon the whole text becomes the host and the
  // empty port text is refused below.
  const size_t colon = address.rfind(':');
  std::string_view host = address.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);  // [::1]:2217
  unsigned port = 0;
  const std::string_view portText =
      colon == std::string_view::npos ? std::string_view{} : address.substr(colon + 1);
  // The port is read into an unsigned, wider than the field it ends in, so 65536 is caught by the
  // range check instead of becoming 0 in the cast. Comparing the end pointer refuses trailing
  // characters, as in 2217x.
  const auto [end, failure] =
      std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (host.empty() || portText.empty() || failure != std::errc{} ||
      end != portText.data() + portText.size() || port == 0 || port > 65535) {
    error = "rfc2217://" + std::string(address) + ": expected rfc2217://host:port";
    return false;
  }
  setting = {.kind = ComSetting::Kind::Rfc2217,
             .host = std::string(host),
             .port = static_cast<uint16_t>(port)};
  return true;
}

// "--com2=..." gives 2 and the value; nothing when the name does not match.
std::optional<std::pair<int, std::string>> NumberedOption(std::string_view arg,
                                                          std::string_view name, int count) {
  // The 2 stands for the digit and the '=', which makes both index reads below valid. "--com2="
  // just passes and gives an empty value, which is left to the setting's own parser to refuse.
  if (arg.size() < name.size() + 2 || arg.substr(0, name.size()) != name) return std::nullopt;
  const char digit = arg[name.size()];
  // With a count of 4 the digits 1 to 4 pass. --com5=x and --com12=x give nothing here and end up
  // as unknown options in Take.
  if (digit < '1' || digit >= '1' + count || arg[name.size() + 1] != '=') return std::nullopt;
  return std::pair{digit - '0', std::string(arg.substr(name.size() + 2))};
}

bool ParseDrive(const std::string& text, DriveSetting& drive, std::string& error) {
  // A length of 3 demands at least one character of directory after "X=". The cast is needed
  // because isalpha is undefined for negative char values.
  if (text.size() < 3 || !std::isalpha(static_cast<unsigned char>(text[0])) || text[1] != '=') {
    error = "--drive " + text + ": expected --drive X=DIR";
    return false;
  }
  // The letter is stored in upper case because ApplyEnvironmentDrives compares it with 'A' to 'Z':
  // c=/tmp must hide VEK_DRIVE_C.
  drive = {static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))), text.substr(2)};
  return true;
}

// Every argument that starts with a dash is an option, so a mistyped one is refused instead of
// being taken for a file name; a file whose name starts with a dash is named ./-x or after --.
bool IsOption(const std::string& arg) {
  return arg.starts_with("-");
}

// Take is called for each option in turn, then ApplyEnvironment once. The parser keeps references
// into the result, which must outlive it.
class Parser {
 public:
  explicit Parser(HostOptionsResult& result) : result_(result), options_(result.options) {}

  // Returns how many arguments it took (1 or 2), 0 on an error.
  size_t Take(const std::vector<std::string>& args, size_t at) {
    const std::string& arg = args[at];
    // The comma expression sets the option and then returns 1, the number of arguments used.
    if (arg == "--help" || arg == "-h") return options_.help = true, 1;
    if (arg == "--version" || arg == "-V") return options_.version = true, 1;
    if (arg == "--no-mouse") return options_.mouse = false, 1;
    if (arg == "--list-ports") return options_.listPorts = true, 1;
    // Board options are collected unchecked, so a mistyped one is not refused here.
    if (arg.starts_with("--board-")) return options_.boardOptions.push_back(arg), 1;
    if (arg.starts_with("--color=")) return TakeColor(arg.substr(8)) ? 1 : 0;
    if (auto com = NumberedOption(arg, "--com", 4)) {
      // The option's number counts from 1, the arrays from 0. A repeated option overwrites the
      // earlier one, so the last wins.
      comGiven_[com->first - 1] = true;
      return ParseComSetting(com->second, options_.com[com->first - 1], result_.error) ? 1 : 0;
    }
    if (auto lpt = NumberedOption(arg, "--lpt", 3)) {
      lptGiven_[lpt->first - 1] = true;
      return ParseLptSetting(lpt->second, options_.lpt[lpt->first - 1], result_.error) ? 1 : 0;
    }
    if (arg.starts_with("--log-time=")) {
      if (ParseLogTime(arg.substr(11), options_.logTime)) return 1;
      result_.error = arg + ": expected --log-time=none, wall or relative";
      return 0;
    }
    if (arg.starts_with("--log=")) return TakeLog(arg.substr(6)) ? 1 : 0;
    if (arg == "--log") {
      // With no argument left, TakeLog("") only serves to set the error; it fails, so the result
      // is 0 and the caller never steps past the end of the arguments.
      if (at + 1 >= args.size()) return TakeLog("") ? 2 : 0;
      // The next argument is the file name whatever it looks like: "--log --help" logs to a file
      // named --help.
      return TakeLog(args[at + 1]) ? 2 : 0;
    }
    if (arg.starts_with("--drive=")) return AddDrive(arg.substr(8)) ? 1 : 0;
    if (arg == "--drive") {
      if (at + 1 >= args.size()) {
        result_.error = "--drive: expected --drive X=DIR";
        return 0;
      }
      return AddDrive(args[at + 1]) ? 2 : 0;
    }
    result_.error = arg + ": unknown option";  // the program adds its "Try --help" line
    return 0;
  }

  // The environment fills what the command line left alone.
  bool ApplyEnvironment(const Environment& environment) {
    for (int i = 0; i < 4; ++i) {
      const auto found = environment.find("VEK_COM" + std::to_string(i + 1));
      // A variable overridden by an option is skipped before it is parsed, so a bad value in it
      // does no harm. One that is set but empty is parsed and refused.
      if (comGiven_[i] || found == environment.end()) continue;
      if (!ParseComSetting(found->second, options_.com[i], result_.error)) {
        result_.error = found->first + "=" + result_.error;
        return false;
      }
    }
    for (int i = 0; i < 3; ++i) {
      const auto found = environment.find("VEK_LPT" + std::to_string(i + 1));
      if (lptGiven_[i] || found == environment.end()) continue;
      if (!ParseLptSetting(found->second, options_.lpt[i], result_.error)) return false;
    }
    const auto log = environment.find("VEK_LOG");
    // An empty VEK_LOG is accepted and means no log, whereas an empty --log is an error.
    if (!logGiven_ && log != environment.end()) options_.log = log->second;
    const auto noColor = environment.find("NO_COLOR");
    if (!colorGiven_ && noColor != environment.end() && !noColor->second.empty())
      options_.color = ColorMode::Never;
    return ApplyEnvironmentDrives(environment);
  }

 private:
  bool TakeLog(const std::string& file) {
    if (file.empty()) {
      result_.error = "--log: expected --log FILE";
      return false;
    }
    options_.log = file;
    logGiven_ = true;
    return true;
  }

  // auto leaves the choice to NO_COLOR; always and never override it.
  bool TakeColor(const std::string& mode) {
    // Assigned rather than only ever set, so the last option decides: after "--color=never
    // --color=auto" NO_COLOR counts again.
    colorGiven_ = mode != "auto";
    if (mode == "auto") {
      options_.color = ColorMode::Auto;
    } else if (mode == "always") {
      options_.color = ColorMode::Always;
    } else if (mode == "never") {
      options_.color = ColorMode::Never;
    } else {
      result_.error = "--color=" + mode + ": expected auto, always or never";
      return false;
    }
    return true;
  }

  bool AddDrive(const std::string& text) {
    DriveSetting drive;
    if (!ParseDrive(text, drive, result_.error)) return false;
    options_.drives.push_back(drive);
    return true;
  }

  bool ApplyEnvironmentDrives(const Environment& environment) {
    // Drives from the environment follow those of the command line, in alphabetical order. An
    // empty variable adds no drive.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const auto found = environment.find(std::string("VEK_DRIVE_") + letter);
      if (found == environment.end() || found->second.empty()) continue;
      bool given = false;
      for (const DriveSetting& drive : options_.drives)
        given = given || drive.letter == letter;
      if (!given) options_.drives.push_back({letter, found->second});
    }
    return true;
  }

  HostOptionsResult& result_;
  HostOptions& options_;
  // These flags are needed because the options start with defaults: --com1=board leaves the same
  // value as no option at all, yet it must still win over VEK_COM1.
  std::array<bool, 4> comGiven_{};
  std::array<bool, 3> lptGiven_{};
  bool colorGiven_ = false;
  bool logGiven_ = false;
};

}  // namespace

// The setting without its flags.
static bool ParseComPlace(const std::string& text, ComSetting& setting, std::string& error) {
  // The keywords are matched first and exactly, so a device file named board has to be given as
  // ./board. Other non-empty text without the scheme is taken as a path, without checking that it
  // exists.
  if (text == "board") {
    setting = {.kind = ComSetting::Kind::Board};
  } else if (text == "none") {
    setting = {.kind = ComSetting::Kind::None};
  } else if (text.starts_with(kRfc2217Scheme)) {
    return ParseRfc2217(std::string_view(text).substr(kRfc2217Scheme.size()), setting, error);
  } else if (!text.empty()) {
    setting = {.kind = ComSetting::Kind::Device, .path = text};
  } else {
    error = "empty COM setting: expected a device, rfc2217://host:port, board or none";
    return false;
  }
  return true;
}

// Cuts the flag off the end, parses the rest as a place and then adds the flag:
// "/dev/ttyUSB0,no-modem-lines" gives the path /dev/ttyUSB0 with noModemLines set. On failure the
// setting keeps its old value.
bool ParseComSetting(const std::string& given, ComSetting& setting, std::string& error) {
  static constexpr std::string_view kNoModemLines = ",no-modem-lines";
  const bool noModemLines = given.ends_with(kNoModemLines);
  const std::string text =
      noModemLines ? given.substr(0, given.size() - kNoModemLines.size()) : given;
  if (noModemLines && (text == "board" || text == "none" || text.empty())) {
    error = given + ": no-modem-lines is for a device or an rfc2217:// address";
    return false;
  }
  if (!ParseComPlace(text, setting, error)) return false;
  // Must come after ParseComPlace, which assigns a whole new setting and so resets the flag to
  // false.
  setting.noModemLines = noModemLines;
  return true;
}

bool ParseLptSetting(const std::string& text, LptSetting& setting, std::string& error) {
  if (text == "none") {
    setting = {.kind = LptSetting::Kind::None};
  } else if (text.size() > 1 && text[0] == '|') {
    // Everything after the '|' is the command, spaces included. A lone '|' fails this test and the
    // next one and is refused like an empty text.
    setting = {LptSetting::Kind::Command, text.substr(1)};
  } else if (!text.empty() && text[0] != '|') {
    setting = {LptSetting::Kind::File, text};
  } else {
    error = "empty LPT setting: expected a file, |command or none";
    return false;
  }
  return true;
}

HostOptionsResult ParseHostOptions(const std::vector<std::string>& args,
                                   const Environment& environment) {
  HostOptionsResult result;
  Parser parser(result);
  size_t at = 0;
  while (at < args.size() && IsOption(args[at])) {
    if (args[at] == "--") {
      ++at;
      break;
    }
    // Take returns 2 only when a second argument exists, so the position never passes the end and
    // the range assigned to programArgs below stays valid.
    const size_t taken = parser.Take(args, at);
    if (taken == 0) return result;
    at += taken;
  }
  if (!parser.ApplyEnvironment(environment)) return result;
  result.options.programArgs.assign(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
  return result;
}

HostOptionsResult ParseHostOptions(int argc, char** argv, char** envp) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(argv[i]);
  Environment environment;
  for (char** entry = envp; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    // The first '=' ends the name, so a value may contain more of them: VEK_DRIVE_C=/a=b gives
    // /a=b.
    const size_t equals = text.find('=');
    if ((text.starts_with("VEK_") || text.starts_with("NO_COLOR=")) &&
        equals != std::string_view::npos)
      environment.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  return ParseHostOptions(args, environment);
}

bool ShowsColors(const HostOptions& options) {
  // Auto counts as colours because ApplyEnvironment has already turned it into Never where
  // NO_COLOR asks for that. Call this only on parsed options.
  return options.color != ColorMode::Never;
}

std::string HostOptionsHelp() {
  // The defaults named in this text are written out by hand; they repeat the initialisers of
  // HostOptions and have to be changed together with them.
  return "Host options (before the program's own arguments):\n"
         "  --com1=WHERE ... --com4=WHERE  a serial device (/dev/ttyUSB0, /dev/pts/3),\n"
         "                                 rfc2217://host:port, board or none; a device or\n"
         "                                 address may end in ,no-modem-lines (3-wire cable:\n"
         "                                 CTS, DSR and DCD read as on)\n"
         "                                 (default: COM1, COM2 board; COM3, COM4 none)\n"
         "  --lpt1=WHERE ... --lpt3=WHERE  a file to append to, |command or none\n"
         "                                 (default: LPT1 lpt1.txt)\n"
         "  --drive X=DIR                  DOS drive X: on the host directory DIR\n"
         "  --log FILE                     append every byte the board sends and every byte\n"
         "                                 sent to it to FILE, a line each with its time\n"
         "  --log-time=none|wall|relative  the log's times: none, the time of day (default)\n"
         "                                 or seconds since the start\n"
         "  --board-...                    options of the simulated board\n"
         "  --no-mouse                     no mouse driver (for a terminal without mouse)\n"
         "  --color=auto|always|never      colours (auto: unless NO_COLOR is set); never:\n"
         "                                 the terminal's colours with bold, underline and\n"
         "                                 reverse\n"
         "  --list-ports                   list the serial devices, whether each is free, who\n"
         "                                 holds it and whether you may open it, and exit\n"
         "  -h, --help                     print this help and exit\n"
         "  -V, --version                  print the version and exit\n"
         "The environment variables VEK_COM1 ... VEK_COM4, VEK_LPT1 ... VEK_LPT3,\n"
         "VEK_DRIVE_X and VEK_LOG give the same settings; options win.\n"
         "Every argument that starts with - is an option; name a file that starts with -\n"
         "as ./-x (or after --).\n";
}

}  // namespace host
