/*
 * Sorts the command line into vekrun's own options, options for the host layer and positional
 * arguments. ParseOptions walks the arguments once: Own stores and checks the program's options,
 * while unknown ones are collected and passed to ParseHostOptions after the loop. Only then is it
 * decided whether the first positional argument is the script or a submission. Errors travel as
 * text, and an empty string means success.
 */
#include "vekrun/parsing/vekrun_options.h"

#include <charconv>
#include <cmath>

#include "board/board_options.h"

namespace vekrun {

namespace {

// Decides whether the parser consumes a following argument. An option with a value must be listed
// here as well as handled in Own; IsOwn picks it up from here.
bool TakesValue(const std::string& name) {
  return name == "-e" || name == "--step" || name == "-f" || name == "--script" || name == "-j" ||
         name == "--jobs" || name == "--boards" || name == "--junit" || name == "--transcript" ||
         name == "--timeout" || name == "--baud";
}

bool IsOwn(const std::string& name) {
  return TakesValue(name) || name == "--json" || name == "-h" || name == "--help" || name == "-V" ||
         name == "--version";
}

// The whole text must be used up, so "12x" and an empty value both fail.
template <typename T>
bool Number(const std::string& text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Returns an error text, or an empty string when the option was accepted. Each -e adds a step in
// the order given; for other options with a value, the last one wins.
std::string Own(const std::string& name, const std::string& value, VekrunOptions& options) {
  if (name == "-e" || name == "--step") {
    options.steps.push_back(value);
  } else if (name == "-f" || name == "--script") {
    options.scriptFile = value;
  } else if (name == "-j" || name == "--jobs") {
    if (!Number(value, options.jobs) || options.jobs < 1 || options.jobs > 256)
      return name + " needs a number from 1 to 256, not \"" + value + "\"";
  } else if (name == "--boards") {
    options.boardsFile = value;
  } else if (name == "--json") {
    options.json = true;
  } else if (name == "--junit") {
    options.junitFile = value;
  } else if (name == "--transcript") {
    options.transcriptDir = value;
  } else if (name == "--timeout") {
    // A floating-point parse accepts "nan", which would pass both range comparisons, so isfinite
    // has to catch it.
    if (!Number(value, options.timeout) || !std::isfinite(options.timeout) ||
        options.timeout <= 0 || options.timeout > 3600)
      return name + " needs seconds, more than 0 and at most 3600, not \"" + value + "\"";
  } else if (name == "--baud") {
    if (!Number(value, options.baud) || options.baud < 50 || options.baud > 115200)
      return name + " needs a rate from 50 to 115200, not \"" + value + "\"";
  } else if (name == "-h" || name == "--help") {
    options.help = true;
  } else if (name == "-V" || name == "--version") {
    options.version = true;
  }
  return {};
}

}  // namespace

std::string ParseOptions(const std::vector<std::string>& args, const host::Environment& env,
                         VekrunOptions& options) {
  std::vector<std::string> hostArgs;
  std::vector<std::string> positional;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as positional, and so does everything after "--",
    // even with a leading dash.
    if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    const size_t equals = arg.find('=');
    // Only long options are split at the equals sign. -j=4 keeps its full text as the name, is not
    // recognised as an own option and goes to the host layer.
    if (arg.starts_with("--") && equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    if (!IsOwn(name)) {
      hostArgs.push_back(arg);  // --com1=..., --board-..., and what the host layer rejects
      // --drive may have its value in the next argument, which has to move along with it or it
      // would be taken for a script or submission.
      if (arg == "--drive" && i + 1 < args.size()) hostArgs.push_back(args[++i]);
      continue;
    }
    // Tests for the equals sign and not for an empty value, so `--junit=` counts as given and does
    // not swallow the next argument.
    if (TakesValue(name) && equals == std::string::npos) {
      if (i + 1 >= args.size()) return name + " needs a value";
      // The next argument is taken whatever it looks like, even with a leading dash.
      value = args[++i];
    } else if (!TakesValue(name) && equals != std::string::npos) {
      return name + " takes no value";
    }
    if (std::string error = Own(name, value, options); !error.empty()) return error;
  }
  const host::HostOptionsResult host = host::ParseHostOptions(hostArgs, env);
  if (!host.error.empty()) return host.error;
  options.host = host.options;
  // Asking for help or the version needs no script, but a bad host option has already been
  // reported by now.
  if (options.help || options.version) return {};
  // With -f or -e every positional argument is a submission. Otherwise `grade.vr a.hex b.hex`
  // gives the script grade.vr and two submissions.
  if (options.scriptFile.empty() && options.steps.empty()) {
    if (positional.empty()) return "no script: give SCRIPT, -f SCRIPT or -e STEP";
    options.scriptFile = positional.front();
    positional.erase(positional.begin());
  }
  options.submissions = positional;
  return {};
}

std::string HelpText() {
  return "usage: vekrun [options] SCRIPT [SUBMISSION...]\n"
         "       vekrun [options] [-f SCRIPT] -e STEP [-e STEP...] [SUBMISSION...]\n"
         "Runs a script of board steps once per submission ($FILE in the script), each on\n"
         "its own board, and prints a table of the results.\n"
         "\n"
         "  -f, --script FILE    the script (one step a line; see vekrun(1))\n"
         "  -e, --step STEP      a step after the script's, as a script line\n"
         "  -j, --jobs N         simulated boards at once (default 1)\n"
         "      --boards FILE    real boards, one line setting a line (as --com1 takes\n"
         "                       it); each runs one submission at a time\n"
         "      --timeout SECS   the limit of every wait a step does not time (default 5)\n"
         "      --baud N         the line's rate (default 9600)\n"
         "      --json           one JSON object per run instead of the table\n"
         "      --junit FILE     a JUnit XML report as well\n"
         "      --transcript DIR keeps each run's bytes both ways with their times\n"
         "  -h, --help           this text\n"
         "  -V, --version        the version\n"
         "\n"
         "Steps: reset, patch, load FILE [OFFSET], send FILE, go ADDR, type TEXT, keys TEXT,\n"
         "expect PATTERN [within SECS], save FROM TO FILE, memory ADDR BYTES..., end\n"
         "[REG=VALUE...] [within SECS], wait SECS, timeout SECS.\n"
         "\n"
         "The board line (the environment's VEK_COM1 gives it too):\n"
         "  --com1=WHERE                   board (default: a fresh simulated board for each\n"
         "                                 run, on a virtual clock), a serial device\n"
         "                                 (/dev/ttyUSB0, /dev/pts/3) or rfc2217://host:port;\n"
         "                                 a device or address may end in ,no-modem-lines\n"
         "Options of the simulated board:\n" +
         board::BoardOptionsHelp() +
         "\nExit status: 0 all passed, 1 some failed, 2 a usage or set-up error.\n";
}

}  // namespace vekrun
