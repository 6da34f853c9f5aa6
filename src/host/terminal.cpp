#include "host/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "host/cp437.h"
#include "host/poll_loop.h"
#include "host/row_fit.h"
#include "host/terminal_info.h"
#include "host/terminal_modes.h"

namespace host {

namespace {

// Button presses, drags, and the SGR encoding that reports any column.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// xterm's title stack: the title the terminal had comes back when the program ends.
constexpr std::string_view kPushTitle = "\x1b[22;0t";
constexpr std::string_view kPopTitle = "\x1b[23;0t";

constexpr const char* kTerminalAdvice =
    ": run the program in a terminal emulator (xterm, GNOME Terminal, Konsole) or on the "
    "Linux console, with TERM set to match (for example TERM=xterm-256color)";

using terminfo::Parameterised;

std::string Capability(const char* name) {
  return terminfo::String(name);
}

// tmux erases and scrolls in the current background although its terminal types do not say
// bce (measured with tmux 3.3: el, ech and a line feed at the region's bottom all fill with
// it). Inside tmux TERM may also be a screen type. GNU screen itself erases in the default
// colours unless set otherwise, so a screen type outside tmux gets its blanks written.
bool ErasesInColor(const char* type) {
  const std::string_view name = type ? type : "";
  return name.starts_with("tmux") || (name.starts_with("screen") && std::getenv("TMUX"));
}

}  // namespace

Terminal::Terminal(pc::Machine& machine, const TerminalOptions& options, int fd, bool ownsFd)
    : machine_(machine),
      options_(options),
      fd_(fd),
      ownsFd_(ownsFd),
      pacer_(machine.scheduler(), [this] { DrawNow(); }),
      input_(machine, fd, [this](std::string_view text) { SetNotice(text); }),
      resize_([this] { FollowSize(); }),
      jobs_([this] { StopForShell(); }, [this] { RedrawAll(); }) {
  // A key typed after a command ends the program's wait for it: its screen comes back. The
  // start's hint has been seen once the user types.
  input_.SetKeyWatch([this] {
    if (held_) {
      Resume();
      DrawNow();
    }
    if (!options_.startNotice.empty() && notice_ == options_.startNotice) SetNotice("");
  });
  // A terminal that has gone (its emulator closed without a SIGHUP reaching us) ends the
  // program as a hang-up does, instead of leaving it running with nobody to type to it.
  input_.SetCloseWatch([this] {
    if (options_.handleSignals) raise(SIGHUP);
  });
}

std::unique_ptr<Terminal> Terminal::Open(pc::Machine& machine, const TerminalOptions& options,
                                         std::string& error) {
  int fd = options.fd;
  const bool ownsFd = fd < 0;
  if (ownsFd) fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::string("cannot open the terminal /dev/tty: ") + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<Terminal> terminal(new Terminal(machine, options, fd, ownsFd));
  if (!terminal->Start(error)) return nullptr;
  return terminal;
}

bool Terminal::Start(std::string& error) {
  if (!isatty(fd_)) {
    error = "the standard terminal is not a terminal";
    return false;
  }
  if (!resize_.ok()) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  tcgetattr(fd_, &shellModes_);
  screenModes_ = ScreenTtyModes(shellModes_);
  if (options_.handleSignals) {
    guard_.Install();
    jobs_.Install();
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error = "TERM is not set";
    Close();
    return false;
  }
  terminfoLoaded_ = terminfo::Load(type, fd_);
  if (!terminfoLoaded_) {
    error = std::string("unknown terminal type \"") + type + "\"" + kTerminalAdvice;
    Close();
    return false;
  }
  // A terminal that cannot place the cursor (dumb, a printing terminal) cannot show the
  // screen; say so before anything reaches it.
  if (Capability("cup").empty()) {
    error = std::string("the terminal \"") + type + "\" cannot move the cursor" + kTerminalAdvice;
    Close();
    return false;
  }
  open_ = true;
  ReadSize();
  SetUpColors();
  bell_ = Capability("bel");
  if (bell_.empty()) bell_ = Capability("flash");
  glyphs_ = MakeGlyphUtf8();
  writer_ = std::make_unique<FrameWriter>(ReadCaps(), palette_, colors_, glyphs_);
  // The frames are written by the frame writer, which clears the screen first. The start's
  // terminal modes go out in one write.
  std::string start = StartScreenBytes();
  tcsetattr(fd_, TCSADRAIN, &screenModes_);
  start += EnterScreenBytes(lines_, colors_);
  guard_.Prepare(fd_, shellModes_, RestoreBytes());
  guard_.PrepareTitleRestore(std::string(kPopTitle));
  guard_.SetView(&lastView_);
  guard_.SetScreenActive(true);

  machine_.SetScreen(this);
  HostLoopOf(machine_).Add(&input_);
  HostLoopOf(machine_).Add(&resize_);
  if (jobs_.ok()) HostLoopOf(machine_).Add(&jobs_);
  lastView_ = machine_.View();
  // One request at start to grow to the screen's size; the terminal may refuse.
  start += GrowRequest(type, lines_, columns_, lastView_.rows, lastView_.columns);
  WriteRaw(start);
  if (!options_.startNotice.empty()) ShowHint(options_.startNotice);
  // The first frame is drawn when the program first waits, with what it has drawn by then
  // (and the notice): no blank screen goes out before the real one.
  return true;
}

// A hint goes after its time unless another notice took the row meanwhile.
void Terminal::ShowHint(const std::string& text) {
  SetNotice(text);
  machine_.scheduler().Cancel(hintEnd_);
  hintEnd_ =
      machine_.scheduler().Schedule(machine_.Now() + TerminalOptions::kHintTime, [this, text] {
        hintEnd_ = pc::kNoEvent;
        if (notice_ == text) SetNotice("");
      });
}

void Terminal::SetUpColors() {
  colors_ = options_.colors && terminfo::HasColors();
  if (colors_) palette_ = ChoosePalette(terminfo::Number("colors"), terminfo::Number("pairs"));
}

// The size the terminal reports, else its entry's, else 80x24.
void Terminal::ReadSize() {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    lines_ = size.ws_row;
    columns_ = size.ws_col;
    return;
  }
  lines_ = terminfo::Number("lines") > 0 ? terminfo::Number("lines") : 24;
  columns_ = terminfo::Number("cols") > 0 ? terminfo::Number("cols") : 80;
}

void Terminal::EnterScreen() {
  tcsetattr(fd_, TCSADRAIN, &screenModes_);
  WriteRaw(EnterScreenBytes(lines_, colors_));
}

void Terminal::LeaveScreen() {
  WriteRaw(LeaveScreenBytes(lines_, colors_));
  tcsetattr(fd_, TCSADRAIN, &shellModes_);
}

TerminalCaps Terminal::ReadCaps() const {
  TerminalCaps caps;
  caps.moveTo = Parameterised<int, int>("cup");
  caps.column = Parameterised<int>("hpa");
  caps.down = Parameterised<int>("cud");
  caps.up = Parameterised<int>("cuu");
  caps.right = Parameterised<int>("cuf");
  caps.left = Parameterised<int>("cub");
  caps.eraseChars = Parameterised<int>("ech");
  caps.lineDown = Capability("cud1");
  caps.scrollRegion = Parameterised<int, int>("csr");
  caps.foreground = Parameterised<int>("setaf");
  caps.background = Parameterised<int>("setab");
  caps.scrollUp = Capability("ind");
  caps.normal = Capability("sgr0");
  caps.bold = Capability("bold");
  caps.dim = Capability("dim");
  caps.blink = Capability("blink");
  caps.underline = Capability("smul");
  caps.reverse = Capability("rev");
  caps.clearScreen = Capability("clear");
  caps.clearToEnd = Capability("el");
  caps.cursorHidden = Capability("civis");
  caps.cursorNormal = Capability("cnorm");
  caps.cursorBlock = Capability("cvvis");
  caps.wrapOff = Capability("rmam");
  caps.wrapOn = Capability("smam");
  caps.backColorErase = terminfo::Flag("bce");
  caps.eraseTakesColor = caps.backColorErase || ErasesInColor(std::getenv("TERM"));
  caps.wrapGlitch = terminfo::Flag("xenl");
  caps.lines = lines_;
  caps.columns = columns_;
  return caps;
}

// What a signal handler writes to undo the screen's modes, prepared beforehand.
std::string Terminal::RestoreBytes() const {
  std::string bytes(kMouseOff);
  if (const auto region = Parameterised<int, int>("csr")) bytes += region(0, lines_ - 1);
  bytes += Capability("sgr0");
  bytes += Capability("rmkx");
  bytes += Capability("cnorm");
  bytes += Capability("rmcup");
  return bytes;
}

Terminal::~Terminal() {
  Close();
}

void Terminal::Close() {
  machine_.scheduler().Cancel(hintEnd_);
  hintEnd_ = pc::kNoEvent;
  if (held_) Resume();
  if (open_) {
    open_ = false;
    guard_.SetScreenActive(false);
    machine_.SetScreen(nullptr);
    HostLoopOf(machine_).Remove(&input_);
    HostLoopOf(machine_).Remove(&resize_);
    if (jobs_.ok()) HostLoopOf(machine_).Remove(&jobs_);
    WriteRaw(kMouseOff);
    if (titlePushed_) WriteRaw(kPopTitle);
    titlePushed_ = false;
    guard_.SetTitlePushed(false);
    if (writer_) WriteRaw(writer_->Release());
    LeaveScreen();
    WriteRaw(ScreenText(machine_.View(), glyphs_));
  }
  if (terminfoLoaded_) terminfo::Unload();
  terminfoLoaded_ = false;
  guard_.Uninstall();
  jobs_.Uninstall();
  if (ownsFd_ && fd_ >= 0) close(fd_);
  ownsFd_ = false;
}

void Terminal::WriteRaw(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void Terminal::Show(const pc::VideoView& view) {
  if (!open_) return;
  lastView_ = view;
  if (dirty_ || !SameAsDrawn(view)) pacer_.Changed(machine_.Now());
}

// The frame a host call would otherwise hold back goes out now; it replaces the one the pacer
// had booked, so it costs no wake-up of its own.
void Terminal::ShowNow(const pc::VideoView& view) {
  // Until the program first waits it is starting up: its first screen is drawn then, whole,
  // and the start-up's own file calls show nothing before it.
  if (!open_ || !framed_) return;
  lastView_ = view;
  if (dirty_ || !SameAsDrawn(view)) DrawNow();
}

bool Terminal::SameAsDrawn(const pc::VideoView& view) const {
  const pc::VideoView& d = drawnView_;
  if (view.columns != d.columns || view.rows != d.rows || view.cursorRow != d.cursorRow ||
      view.cursorCol != d.cursorCol || view.cursorShape != d.cursorShape ||
      view.monochrome != d.monochrome || view.mouseRow != d.mouseRow ||
      view.mouseCol != d.mouseCol || view.mouseWanted != mouseReporting_) {
    return false;
  }
  const size_t bytes = 2 * static_cast<size_t>(std::clamp(view.columns, 0, kMaxColumns)) *
                       static_cast<size_t>(std::clamp(view.rows, 0, kMaxRows));
  return std::memcmp(view.cells, drawnCells_.data(), bytes) == 0;
}

void Terminal::Bell() {
  if (open_ && bells_.Allow(machine_.Now())) WriteRaw(bell_);
}

void Terminal::Tone(unsigned hertz) {
  if (open_ && options_.toneBeeps && hertz != 0 && toneHz_ == 0 && bells_.Allow(machine_.Now()))
    WriteRaw(bell_);
  toneHz_ = hertz;
}

void Terminal::Notice(std::string_view cp437Text) {
  std::string text;
  for (const char c : cp437Text) {
    const uint8_t ch = static_cast<uint8_t>(c);
    text.append(glyphs_.bytes[ch].data(), glyphs_.length[ch]);
  }
  ShowHint(text);
}

void Terminal::SetNotice(std::string_view text) {
  if (text == notice_) return;
  notice_ = text;
  dirty_ = true;
  // Before the first frame the notice waits for it: the program's screen comes first.
  if (open_ && framed_) pacer_.Changed(machine_.Now());
}

void Terminal::FollowSize() {
  ReadSize();
  writer_->SetSize(lines_, columns_);
  cellsValid_ = false;
  dirty_ = true;
  pacer_.Changed(machine_.Now());
}

int Terminal::RunOnRealTerminal(const std::function<int()>& child) {
  if (!open_) return child();
  if (held_) {
    // Still on the normal screen from the last command: its text is there already.
    tcsetattr(fd_, TCSADRAIN, &shellModes_);
  } else {
    WriteRaw(kMouseOff);
    WriteRaw(writer_->Release());
    guard_.SetScreenActive(false);
    LeaveScreen();
    // What the program showed stays above the command's output, as on DOS's one screen.
    WriteRaw(ScreenText(machine_.View(), glyphs_));
  }
  const int status = child();
  Hold();
  return status;
}

// Keys are read one by one without echo while the normal screen is up; output keeps its line
// ends.
void Terminal::Hold() {
  termios modes = shellModes_;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSADRAIN, &modes);
  const pc::VideoView view = machine_.View();
  const size_t bytes = 2 * static_cast<size_t>(std::clamp(view.columns, 0, kMaxColumns)) *
                       static_cast<size_t>(std::clamp(view.rows, 0, kMaxRows));
  std::memcpy(heldCells_.data(), view.cells, bytes);
  held_ = true;
}

// The rows the program changed since the command follow its output as lines of text; a
// larger change is the program's own screen coming back.
void Terminal::FollowHeld() {
  const pc::VideoView view = machine_.View();
  const int columns = std::clamp(view.columns, 0, kMaxColumns);
  const int rows = std::clamp(view.rows, 0, kMaxRows);
  const size_t rowBytes = 2 * static_cast<size_t>(columns);
  std::vector<int> changed;
  for (int row = 0; row < rows; ++row) {
    if (std::memcmp(view.cells + row * rowBytes, heldCells_.data() + row * rowBytes, rowBytes))
      changed.push_back(row);
  }
  if (static_cast<int>(changed.size()) > kHeldRows) {
    Resume();
    return;
  }
  std::array<char, 4 * kMaxColumns> text{};
  for (int row : changed) {
    const size_t length = FormatTextRow(view.cells + row * rowBytes, columns, glyphs_, text.data());
    if (length > 0) WriteRaw("\r\n" + std::string(text.data(), length));
    std::memcpy(heldCells_.data() + row * rowBytes, view.cells + row * rowBytes, rowBytes);
  }
}

// Back to the program's screen; the next draw shows all of it.
void Terminal::Resume() {
  held_ = false;
  guard_.SetScreenActive(true);
  EnterScreen();
  FollowSize();
  mouseReporting_ = false;
}

void Terminal::StopForShell() {
  if (!open_) return jobs_.StopNow();
  // Stopped while a command's output is up: the program's screen is what comes back.
  if (held_) Resume();
  WriteRaw(kMouseOff);
  mouseReporting_ = false;
  if (titlePushed_) WriteRaw(kPopTitle);
  titlePushed_ = false;
  guard_.SetTitlePushed(false);
  titleShown_.clear();
  WriteRaw(writer_->Release());
  guard_.SetScreenActive(false);
  LeaveScreen();
  jobs_.StopNow();
  guard_.SetScreenActive(true);
  EnterScreen();
  RedrawAll();
}

// The tty modes too: a shell gives its own to the terminal while a job is stopped.
void Terminal::RedrawAll() {
  if (!open_) return;
  tcsetattr(fd_, TCSADRAIN, &screenModes_);
  mouseReporting_ = false;  // the draw turns it on again when the program wants it
  FollowSize();
  DrawNow();
}

// Reporting goes on once, when the program first resets the driver, and off only at the end
// (or while a command has the real terminal).
void Terminal::FollowMouseUse(bool wanted) {
  if (wanted == mouseReporting_) return;
  mouseReporting_ = wanted;
  WriteRaw(wanted ? kMouseOn : kMouseOff);
}

void Terminal::DrawNow() {
  if (!open_) return;
  lastView_ = machine_.View();
  drawnView_ = lastView_;
  const size_t bytes = 2 * static_cast<size_t>(std::clamp(lastView_.columns, 0, kMaxColumns)) *
                       static_cast<size_t>(std::clamp(lastView_.rows, 0, kMaxRows));
  std::memcpy(drawnCells_.data(), lastView_.cells, bytes);
  if (held_) FollowHeld();
  if (held_) {
    pacer_.Drawn(machine_.Now());
    return;
  }
  CaptureFrame(lastView_, next_);
  if (!colors_) writer_->SetStyles(NoColorStyles(next_));
  Draw();
  framed_ = true;
  FollowMouseUse(lastView_.mouseWanted);
  pacer_.Drawn(machine_.Now());
  // Blanks held back on the cursor's row go out with the next frame, if nothing else does.
  if (writer_->HoldsBack()) pacer_.Changed(machine_.Now());
}

// One line short of the screen, the terminal shows all rows but one (see row_fit.h); shorter
// or narrower, it asks to be enlarged.
void Terminal::Draw() {
  const bool oneShort = lines_ == next_.rows - 1 && next_.rows > 1;
  hiddenRow_ = oneShort ? ChooseHiddenRow(next_, hiddenRow_) : kNoHiddenRow;
  if (oneShort) LeaveOutRow(next_, hiddenRow_, fitted_);
  const Frame& frame = oneShort ? fitted_ : next_;
  std::string bytes;
  if (lines_ < frame.rows || columns_ < frame.columns) {
    hiddenRow_ = kNoHiddenRow;
    bytes = writer_->Message(
        EnlargeRequest(options_.language, lines_, columns_, next_.rows, next_.columns)
            .substr(0, static_cast<size_t>(columns_)));
    cellsValid_ = false;
  } else {
    if (!cellsValid_) writer_->Invalidate();
    const bool all = !cellsValid_;
    bytes = writer_->Draw(frame);
    // The notice row below the screen, when it changed; the cursor goes back after it.
    if (lines_ > frame.rows && (all || dirty_)) {
      bytes += writer_->PlainRow(frame.rows, notice_.substr(0, static_cast<size_t>(columns_)));
      bytes += writer_->Draw(frame);
    }
    cellsValid_ = true;
  }
  input_.SetHiddenRow(hiddenRow_);  // clicks land on the rows as drawn
  dirty_ = false;
  bytes += TitleBytes();
  WriteRaw(bytes);
}

// Without a notice row the notice goes into the title, and so does the note of a hidden row.
// The title goes out after the frame (in its write), so the sequences do not mix.
std::string Terminal::TitleBytes() {
  std::string title = lines_ <= next_.rows ? notice_ : std::string();
  if (hiddenRow_ != kNoHiddenRow) {
    const std::string note =
        HiddenRowTitle(options_.language, hiddenRow_, next_.rows, next_.columns);
    title = title.empty() ? note : title + " - " + note;
  }
  if (title == titleShown_) return "";
  std::string bytes;
  if (!titlePushed_) bytes = kPushTitle;
  titlePushed_ = true;
  guard_.SetTitlePushed(true);
  bytes += "\x1b]2;" + title + "\x07";
  titleShown_ = title;
  return bytes;
}

}  // namespace host
