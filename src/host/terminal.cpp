#include "host/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>

#include "host/cp437.h"
#include "host/row_fit.h"

// curses.h defines these as macros; nothing below may see them as such.
#undef lines
#undef columns

namespace host {

namespace {

// Button presses, drags, and the SGR encoding that reports any column.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// xterm's title stack: the title the terminal had comes back when the program ends.
constexpr std::string_view kPushTitle = "\x1b[22;0t";
constexpr std::string_view kPopTitle = "\x1b[23;0t";

// ncursesw draws code page 437 as Unicode only in a UTF-8 locale; the program's own output
// does not depend on the rest of the locale, so only the character type is set.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

constexpr const char* kTerminalAdvice =
    ": run the program in a terminal emulator (xterm, GNOME Terminal, Konsole) or on the "
    "Linux console, with TERM set to match (for example TERM=xterm-256color)";

std::string Capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

attr_t AttributesOf(const CellStyle& style) {
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.dim) attrs |= A_DIM;
  if (style.blink) attrs |= A_BLINK;
  if (style.underline) attrs |= A_UNDERLINE;
  if (style.reverse) attrs |= A_REVERSE;
  return attrs;
}

}  // namespace

Terminal::Terminal(pc::Machine& machine, const TerminalOptions& options, int fd, bool ownsFd)
    : machine_(machine),
      options_(options),
      fd_(fd),
      ownsFd_(ownsFd),
      pacer_(machine.scheduler(), [this] { DrawNow(); }),
      input_(machine, fd),
      resize_([this] { FollowSize(); }) {}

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
  // Our handlers go in first, so curses leaves SIGWINCH, SIGINT and SIGTERM to us.
  if (options_.handleSignals) guard_.Install();
  UseUtf8Locale();
  out_ = fdopen(dup(fd_), "w");
  in_ = fdopen(dup(fd_), "r");
  const char* type = std::getenv("TERM");
  if (out_ == nullptr || in_ == nullptr || type == nullptr || *type == '\0') {
    error = type == nullptr || *type == '\0' ? "TERM is not set" : "cannot open the terminal";
    Close();
    return false;
  }
  screen_ = newterm(type, out_, in_);
  if (screen_ == nullptr) {
    error = std::string("unknown terminal type \"") + type + "\"" + kTerminalAdvice;
    Close();
    return false;
  }
  // A terminal that cannot place the cursor (dumb, a printing terminal) cannot show the
  // screen; say so before anything reaches it.
  if (Capability("cup").empty()) {
    error = std::string("the terminal \"") + type + "\" cannot move the cursor" + kTerminalAdvice;
    delscreen(screen_);
    screen_ = nullptr;
    Close();
    return false;
  }
  open_ = true;
  set_term(screen_);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // the key decoder reads the bytes itself
  meta(stdscr, TRUE);
  typeahead(-1);
  idlok(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  SetUpColors();
  glyphs_ = MakeGlyphUtf8();
  guard_.Prepare(fd_, shellModes_, RestoreBytes());
  guard_.PrepareTitleRestore(std::string(kPopTitle));
  guard_.SetView(&lastView_);
  guard_.SetScreenActive(true);

  machine_.SetScreen(this);
  machine_.AddPollable(&input_);
  machine_.AddPollable(&resize_);
  lastView_ = machine_.View();
  // One request at start to grow to the screen's size; the terminal may refuse.
  WriteRaw(GrowRequest(type, LINES, COLS, lastView_.rows, lastView_.columns));
  DrawNow();
  return true;
}

void Terminal::SetUpColors() {
  colors_ = has_colors() && start_color() == OK;
  if (!colors_) return;
  palette_ = ChoosePalette(COLORS, COLOR_PAIRS);
  for (int pair = 1; pair < PairCount(palette_); ++pair) {
    int fg = 0, bg = 0;
    if (!PairColors(pair, palette_, fg, bg)) continue;
    init_pair(static_cast<short>(pair), static_cast<short>(CursesColor(fg, palette_)),
              static_cast<short>(CursesColor(bg, palette_)));
  }
}

// What a signal handler writes to undo the screen's modes without curses.
std::string Terminal::RestoreBytes() const {
  std::string bytes(kMouseOff);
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
  if (open_) {
    open_ = false;
    guard_.SetScreenActive(false);
    machine_.SetScreen(nullptr);
    machine_.RemovePollable(&input_);
    machine_.RemovePollable(&resize_);
    WriteRaw(kMouseOff);
    if (titlePushed_) WriteRaw(kPopTitle);
    titlePushed_ = false;
    guard_.SetTitlePushed(false);
    curs_set(1);
    endwin();
    WriteRaw(Capability("rmkx"));
    const std::string text = ScreenText(machine_.View(), glyphs_);
    WriteRaw(text);
    delscreen(screen_);
    screen_ = nullptr;
  }
  guard_.Uninstall();
  if (out_) fclose(out_);
  if (in_) fclose(in_);
  out_ = in_ = nullptr;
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
  if (open_ && bells_.Allow(machine_.Now())) beep();
}

void Terminal::Tone(unsigned hertz) {
  if (open_ && options_.toneBeeps && hertz != 0 && toneHz_ == 0 && bells_.Allow(machine_.Now()))
    beep();
  toneHz_ = hertz;
}

void Terminal::SetNotice(std::string_view text) {
  if (text == notice_) return;
  notice_ = text;
  dirty_ = true;
  if (open_) pacer_.Changed(machine_.Now());
}

void Terminal::FollowSize() {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  cellsValid_ = false;
  dirty_ = true;
  pacer_.Changed(machine_.Now());
}

int Terminal::RunOnRealTerminal(const std::function<int()>& child) {
  if (!open_) return child();
  WriteRaw(kMouseOff);
  guard_.SetScreenActive(false);
  def_prog_mode();
  endwin();
  const int status = child();
  reset_prog_mode();
  guard_.SetScreenActive(true);
  clearok(curscr, TRUE);
  cursorMode_ = -1;
  FollowSize();
  mouseReporting_ = false;
  DrawNow();
  return status;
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
  CaptureFrame(lastView_, next_);
  Draw();
  FollowMouseUse(lastView_.mouseWanted);
  pacer_.Drawn(machine_.Now());
}

// One line short of the screen, the terminal shows all rows but one (see row_fit.h); shorter
// or narrower, it asks to be enlarged.
void Terminal::Draw() {
  const bool oneShort = LINES == next_.rows - 1 && next_.rows > 1;
  hiddenRow_ = oneShort ? ChooseHiddenRow(next_, hiddenRow_) : kNoHiddenRow;
  if (oneShort) LeaveOutRow(next_, hiddenRow_, fitted_);
  const Frame& frame = oneShort ? fitted_ : next_;
  if (LINES < frame.rows || COLS < frame.columns) {
    hiddenRow_ = kNoHiddenRow;
    DrawEnlargeRequest(next_);
  } else {
    if (!cellsValid_) erase();
    DrawCells(frame, !cellsValid_);
    DrawNotice(frame);
    PlaceCursor(frame);
    cellsValid_ = true;
  }
  wnoutrefresh(stdscr);
  doupdate();
  shown_ = frame;
  dirty_ = false;
  ShowTitle();
}

// Without a notice row the notice goes into the title, and so does the note of a hidden row.
// The title goes out after curses has written everything, so the sequences do not mix.
void Terminal::ShowTitle() {
  std::string title = LINES <= next_.rows ? notice_ : std::string();
  if (hiddenRow_ != kNoHiddenRow) {
    const std::string note = HiddenRowTitle(hiddenRow_, next_.rows, next_.columns);
    title = title.empty() ? note : title + " - " + note;
  }
  if (title == titleShown_) return;
  if (!titlePushed_) WriteRaw(kPushTitle);
  titlePushed_ = true;
  guard_.SetTitlePushed(true);
  WriteRaw("\x1b]2;" + title + "\x07");
  titleShown_ = title;
}

void Terminal::DrawCells(const Frame& frame, bool all) {
  static const Frame kNothing{};
  const std::vector<CellRun> runs = ChangedRuns(all ? kNothing : shown_, frame);
  for (const CellRun& run : runs) {
    for (int col = run.col; col < run.col + run.length; ++col) {
      const uint16_t cell = frame.At(run.row, col);
      const uint8_t ch = cell & 0xFF;
      const CellStyle style = StyleForAttribute(cell >> 8, frame.monochrome, palette_);
      wchar_t text[2] = {style.blank || ch == 0 ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(ch)),
                         L'\0'};
      cchar_t glyph;
      setcchar(&glyph, text, AttributesOf(style), static_cast<short>(colors_ ? style.pair : 0),
               nullptr);
      mvadd_wch(run.row, col, &glyph);
    }
  }
}

void Terminal::DrawEnlargeRequest(const Frame& frame) {
  cellsValid_ = false;
  erase();
  const std::string request =
      EnlargeRequest(options_.language, LINES, COLS, frame.rows, frame.columns);
  attrset(A_NORMAL);
  mvaddnstr(0, 0, request.c_str(), COLS);
  if (cursorMode_ != 0) curs_set(0);
  cursorMode_ = 0;
}

void Terminal::DrawNotice(const Frame& frame) {
  if (LINES <= frame.rows) return;
  attrset(A_NORMAL);
  move(frame.rows, 0);
  clrtoeol();
  if (!notice_.empty()) mvaddnstr(frame.rows, 0, notice_.c_str(), COLS);
}

void Terminal::PlaceCursor(const Frame& frame) {
  const bool inside = frame.cursorRow >= 0 && frame.cursorRow < frame.rows &&
                      frame.cursorCol >= 0 && frame.cursorCol < frame.columns;
  const CursorLook look = inside ? CursorLookOf(frame.cursorShape) : CursorLook::Hidden;
  const int mode = look == CursorLook::Hidden ? 0 : look == CursorLook::Underline ? 1 : 2;
  if (mode != cursorMode_) curs_set(mode);
  cursorMode_ = mode;
  if (inside) move(frame.cursorRow, frame.cursorCol);
}

}  // namespace host
