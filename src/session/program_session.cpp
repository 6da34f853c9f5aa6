/*
 * Turns a command line into a running program. Create parses the host options, answers help, port
 * list and version itself, checks the rest and calls Wire, which builds the PC, then opens the run
 * log and then the COM ports, whose links are wrapped in that log. Run opens the terminal only
 * afterwards, so notices raised during the wiring find none and are dropped. Failures before Run
 * end in a printed message and an exit status, 2 for usage and 1 for wiring.
 */
#include "session/program_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "board/board_options.h"
#include "board/in_process_link.h"
#include "host/locale_language.h"
#include "host/logged_link.h"
#include "host/port_list.h"
#include "host/prefix_keys.h"
#include "host/printer_target.h"
#include "host/serial_link_factory.h"

namespace session {

namespace {

// The fallback to "." keeps startIn from being empty, which would make the Pc leave out its DOS
// file services.
std::string WorkingDirectory() {
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  return error ? std::string(".") : cwd.string();
}

// The /proc link names the real binary even when argv[0] is a bare name found through PATH;
// argv[0] serves only where the link cannot be read.
std::string ExecutablePath(const char* argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(argv0) : self.string();
}

// Folds a setting back into one string, with a command marked by a leading bar: kind Command with
// target "lpr" gives "|lpr".
std::string LptSettingText(const host::LptSetting& setting) {
  switch (setting.kind) {
    case host::LptSetting::Kind::File:
      return setting.target;
    case host::LptSetting::Kind::Command:
      return "|" + setting.target;
    default:
      return "";
  }
}

// What the command line says that the program cannot run with: a bad board option, a drive
// without its directory, more arguments than the program takes. Empty when all is well.
std::string UsageProblem(const ProgramInfo& info, const host::HostOptions& options,
                         board::BoardOptions& boardOptions) {
  // Parsing also fills boardOptions, which Create hands on to Wire, so this check has to run
  // before the wiring.
  for (const std::string& arg : options.boardOptions) {
    std::string error = board::ParseBoardOption(arg, boardOptions);
    if (!error.empty()) return error;
  }
  for (const host::DriveSetting& drive : options.drives) {
    std::error_code failure;
    if (!std::filesystem::is_directory(drive.directory, failure))
      return std::string("--drive ") + drive.letter + "=" + drive.directory +
             ": no such directory: " + drive.directory;
  }
  // A negative maxArgs turns the check off. Otherwise index maxArgs is the first argument too
  // many: with maxArgs 1 and two arguments, programArgs[1] is named, and the size test ensures
  // that it exists.
  if (info.maxArgs >= 0 && static_cast<int>(options.programArgs.size()) > info.maxArgs)
    return "unexpected argument \"" + options.programArgs[static_cast<size_t>(info.maxArgs)] + "\"";
  return {};
}

int UsageError(const ProgramInfo& info, const std::string& error) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", info.name, error.c_str(), info.name);
  return 2;
}

// "./NAME" is NAME in the start directory, where the program looks for its files; that is how a
// file whose name starts with a dash is named.
std::string ProgramArgument(const std::string& arg) {
  // "./-x" becomes "-x", while "./" and "./a/b" pass unchanged; the search for a further slash
  // starts after the prefix.
  if (arg.starts_with("./") && arg.size() > 2 && arg.find('/', 2) == std::string::npos)
    return arg.substr(2);
  return arg;
}

void PrintHelp(const ProgramInfo& info) {
  std::printf("Usage: %s [host options] %s\n\n%s%s\nSimulated board:\n%s", info.name, info.usage,
              info.notes, host::HostOptionsHelp().c_str(), board::BoardOptionsHelp().c_str());
}

}  // namespace

std::unique_ptr<ProgramSession> ProgramSession::Create(const ProgramInfo& info, int argc,
                                                       char** argv, char** envp, int& exitStatus) {
  // Each return of null below replaces this with 0, 1 or 2, so -1 comes back only together with a
  // session.
  exitStatus = -1;
  const host::HostOptionsResult parsed = host::ParseHostOptions(argc, argv, envp);
  if (!parsed.error.empty()) {
    exitStatus = UsageError(info, parsed.error);
    return nullptr;
  }
  if (parsed.options.help) {
    PrintHelp(info);
    exitStatus = 0;
    return nullptr;
  }
  if (parsed.options.listPorts) {
    std::vector<std::string> named;
    for (const host::ComSetting& com : parsed.options.com)
      if (com.kind == host::ComSetting::Kind::Device) named.push_back(com.path);
    std::fputs(host::FormatPortList(host::ListSerialPorts({}, named)).c_str(), stdout);
    exitStatus = 0;
    return nullptr;
  }
  if (parsed.options.version) {
    std::printf("%s (vek) %s, DOS program version %s\n", info.name, VEK_VERSION, info.version);
    exitStatus = 0;
    return nullptr;
  }
  board::BoardOptions boardOptions;
  if (const std::string problem = UsageProblem(info, parsed.options, boardOptions);
      !problem.empty()) {
    exitStatus = UsageError(info, problem);
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<ProgramSession> session(new ProgramSession);
  // Has to be set before Wire, which reads language_ for the data layers and the COM links.
  session->language_ = info.language
                           ? info.language
                           : host::LocaleLanguage([](const char* n) { return std::getenv(n); });
  std::string error;
  if (!session->Wire(parsed.options, boardOptions, info, argv[0], error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    exitStatus = 1;
    return nullptr;
  }
  session->functionKeys_ = info.functionKeys;
  session->colors_ = host::ShowsColors(parsed.options);
  // Stands where argv[0] would; Run also uses it as the prefix of its error message.
  session->programArgs_.push_back(info.name);
  for (const std::string& arg : parsed.options.programArgs)
    session->programArgs_.push_back(ProgramArgument(arg));
  return session;
}

// The shipped data, and before it, for any language but German, the English default setup
// file: the default vek.cfg follows the locale, and a vek.cfg of the start directory wins.
std::vector<std::string> ProgramSession::DataLayers(const std::string& data) const {
  // With an empty list the Pc sets no overlay layers.
  if (data.empty()) return {};
  std::vector<std::string> layers;
  if (language_ != "de") layers.push_back(data + "/defaults/english");
  layers.push_back(data);
  return layers;
}

bool ProgramSession::OpenRunLog(const host::HostOptions& options, const char* program,
                                std::string& error) {
  // No log asked for counts as success and leaves runLog_ null, which tells OpenComPorts to
  // connect the links unwrapped.
  if (options.log.empty()) return true;
  pc::Machine& m = pc_->machine();
  // One clock gives the machine's host time, the other nanoseconds since the system clock's epoch.
  // The first refers to the machine, which is destroyed before the log, so it must not be read
  // after that.
  host::RunLog::Clocks clocks{
      [&m] { return m.clock().HostNow(); },
      [] {
        return static_cast<pc::Nanos>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
      }};
  runLog_ = host::RunLog::Open(options.log, options.logTime, std::move(clocks), program, error);
  return runLog_ != nullptr;
}

bool ProgramSession::Wire(const host::HostOptions& options, const board::BoardOptions& boardOptions,
                          const ProgramInfo& info, const char* argv0, std::string& error) {
  PcOptions pcOptions;
  pcOptions.clock = PcClock::kReal;
  pcOptions.mouse = options.mouse;
  // DriveMapping counts from 0, so 'C' gives 2; this relies on the letter being upper case.
  for (const host::DriveSetting& drive : options.drives)
    pcOptions.drives.push_back({drive.letter - 'A', drive.directory});
  pcOptions.startIn = WorkingDirectory();
  if (info.installedData)
    pcOptions.dataLayers =
        DataLayers(pc::FindDataOverlay(ExecutablePath(argv0), VEK_DATA_FROM_BIN));
  pcOptions.hostShell = true;
  // A skipped printer leaves a null entry, which means that LPT is not fitted. Index 0 reports as
  // LPT1. The targets are made before pc_ exists, so their messages go through Notice, which tests
  // for that.
  for (int i = 0; i < 3; ++i) {
    if (options.lpt[i].kind == host::LptSetting::Kind::None) continue;
    printers_[i] =
        host::MakePrinterTarget(LptSettingText(options.lpt[i]), [this, i](const std::string& text) {
          Notice("LPT" + std::to_string(i + 1) + ": " + text);
        });
    pcOptions.printers[i] = printers_[i].get();
  }
  pcOptions.biosPrinter = true;
  pcOptions.biosSerial = true;
  pc_ = std::make_unique<Pc>(pcOptions);
  return OpenRunLog(options, info.name, error) && OpenComPorts(options, boardOptions, info, error);
}

bool ProgramSession::OpenComPorts(const host::HostOptions& options,
                                  const board::BoardOptions& boardOptions, const ProgramInfo& info,
                                  std::string& error) {
  pc::Machine& m = pc_->machine();
  for (int com = 1; com <= 4; ++com) {
    // The board factory holds boardOptions by reference, and that object lives in Create's frame,
    // so the factory may be called only while Create is running.
    host::ComLinkContext context{m,
                                 com,
                                 [this](std::string text) { Notice(text); },
                                 [&m, &boardOptions](int) -> std::unique_ptr<pc::SerialLink> {
                                   return std::make_unique<board::InProcessLink>(
                                       m.clock(), m.scheduler(), boardOptions);
                                 },
                                 info.takeBack,
                                 language_};
    host::ComLinkResult result = host::OpenComLink(options.com[com - 1], context);
    if (!result.error.empty()) {
      error = result.error;
      return false;
    }
    // Neither an error nor a link means the port stays unfitted, and Pc::uart throws for its
    // number.
    if (!result.link) continue;
    // Wrapping has to come before Connect, because the UART keeps the address of the object it is
    // given; the wrapper owns the inner link.
    if (runLog_)
      result.link = std::make_unique<host::LoggedLink>(std::move(result.link), *runLog_,
                                                       "COM" + std::to_string(com));
    pc_->Connect(com, std::move(result.link));
  }
  return true;
}

// The PC goes first, so that a notice from what it drops, or from a printer after it, finds
// no terminal.
ProgramSession::~ProgramSession() {
  // reset() clears the pointer before it deletes the Pc, so a Notice during the teardown sees null
  // and does nothing.
  pc_.reset();
}

int ProgramSession::Run(const std::function<int(pc::Machine&, int, const char* const*)>& program) {
  std::string error;
  host::TerminalOptions terminalOptions;
  terminalOptions.language = language_;
  terminalOptions.colors = colors_;
  if (functionKeys_) terminalOptions.startNotice = host::PrefixKeysHint(language_);
  if (!pc_->OpenTerminal(terminalOptions, error)) {
    std::fprintf(stderr, "%s: %s\n", programArgs_[0].c_str(), error.c_str());
    return 1;
  }
  // The pointers lead into programArgs_, which must stay unchanged while the program runs. No null
  // pointer ends the list, so the program has to go by the count.
  std::vector<const char*> args;
  for (const std::string& arg : programArgs_)
    args.push_back(arg.c_str());
  const int status = program(pc_->machine(), static_cast<int>(args.size()), args.data());
  // Draining comes before Close, so a link's notice in the meantime still finds the terminal open.
  pc_->FinishSerialOutput();
  pc_->terminal()->Close();
  return status;
}

}  // namespace session
