/*
 * Turns the argument list into VekboardOptions and supplies the help text. ParseOptions splits
 * each argument into name and value, offers it to the board's option parser under both prefixes,
 * and leaves what that does not claim to Own. The first error text ends the parse, with the
 * options set before it left in place.
 */
#include "vekboard/options/vekboard_options.h"

#include <charconv>

namespace vekboard {

namespace {

bool NamesWhere(const std::string& name) {
  return name == "--pty" || name == "--device" || name == "--rfc2217";
}

// Decides whether ParseOptions takes the following argument as the value, so an option of Own that
// needs one must be listed here too.
bool TakesValue(const std::string& name) {
  return name == "--device" || name == "--rfc2217" || name == "--dump" ||
         board::BoardOptionTakesValue(name, "--") || board::BoardOptionTakesValue(name);
}

std::string Own(const std::string& name, const std::string& value, VekboardOptions& options) {
  if (name == "--help" || name == "-h") {
    options.help = true;
  } else if (name == "--version" || name == "-V") {
    options.version = true;
  } else if (name == "--pty") {
    options.where = LineKind::kPty;
  } else if (name == "--device") {
    options.where = LineKind::kDevice;
    options.device = value;
  } else if (name == "--rfc2217") {
    const auto [end, error] =
        std::from_chars(value.data(), value.data() + value.size(), options.port);
    // from_chars stops at the first character that is no digit, so "70x" is caught by the end
    // test, an empty value or one too large for int by error, and 65536 by the range test. 0
    // passes.
    if (error != std::errc() || end != value.data() + value.size() || options.port < 0 ||
        options.port > 65535)
      return "--rfc2217 needs a port number, not \"" + value + "\"";
    options.where = LineKind::kRfc2217;
  } else if (name == "--dump") {
    options.dumpFile = value;
  } else {
    return "unknown option " + name + " (see --help)";
  }
  return {};
}

}  // namespace

// "--name value" and "--name=value" are the same; board options take "--" or "--board-". The
// board runs in one place: a second --pty, --device or --rfc2217 is an error, not a change of
// mind.
std::string ParseOptions(const std::vector<std::string>& args, VekboardOptions& options) {
  std::string where;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    // Only the first '=' splits, so "--dump=a=b" names the file a=b.
    const size_t equals = name.find('=');
    if (equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    } else if (TakesValue(name)) {
      if (i + 1 >= args.size()) return name + " needs a value";
      // The next argument is taken whatever it looks like, even with leading dashes, and ++i keeps
      // the loop from reading it as an option.
      value = args[++i];
    }
    if (NamesWhere(name)) {
      // where holds the first placing option's name for this message. It is needed besides
      // options.where, whose default kPty looks the same as a given --pty.
      if (!where.empty()) return where + " and " + name + " exclude each other: give one";
      where = name;
    }
    // Both spellings are put back into one form for the board's parser: "--memory F" becomes
    // "--memory=F". An empty value after '=' keeps its '='.
    const bool hasValue = equals != std::string::npos || TakesValue(name);
    const std::string joined = hasValue ? name + "=" + value : name;
    std::string error;
    // The plain "--" prefix is tried first, so a name the board claims there never reaches Own.
    if (board::IsBoardOption(joined, "--")) {
      error = board::ParseBoardOption(joined, options.board, "--");
    } else if (board::IsBoardOption(joined)) {
      error = board::ParseBoardOption(joined, options.board);
    } else {
      error = Own(name, value, options);
    }
    if (!error.empty()) return error;
  }
  return {};
}

// The board's part comes from BoardOptionsHelp; the rest is fixed text, to be kept in step with
// Own and TakesValue by hand.
std::string HelpText() {
  return "usage: vekboard [--pty | --device PATH | --rfc2217 PORT] [options]\n"
         "\n"
         "Runs the simulated VEK-CPU 8088 board for vekmon and xfer.\n"
         "\n"
         "Where the board runs (one of):\n"
         "  --pty                          on a pseudo terminal (the default); prints the\n"
         "                                 device to connect to, e.g. vekmon --com1=/dev/pts/N\n"
         "  --device PATH                  on a host serial device (null-modem cable to the PC)\n"
         "  --rfc2217 PORT                 as an RFC 2217 server on 127.0.0.1:PORT (0: any free\n"
         "                                 port); prints rfc2217://127.0.0.1:PORT\n"
         "\n"
         "Memory:\n"
         "  --memory FILE                  load an Intel HEX file, or a .bin or .com file at\n"
         "                                 0100, at start\n"
         "  --run AAAA                     start the program at hex address AAAA at power-up;\n"
         "                                 its start and end are logged\n"
         "  --dump FILE                    save the memory as Intel HEX on exit\n"
         "\n"
         "Line and faults on demand (also accepted as --board-NAME):\n" +
         board::BoardOptionsHelp("--") +
         "\n"
         "  -h, --help                     print this help and exit\n"
         "  -V, --version                  print the version and exit\n"
         "\n"
         "While it runs: r on its terminal or SIGUSR1 presses the reset button; b or SIGUSR2\n"
         "sends the burst; SIGINT or SIGTERM ends it. Every event is logged on standard error,\n"
         "one line each.\n";
}

}  // namespace vekboard
