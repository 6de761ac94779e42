// The screen side of the terminal host.
#include "platform/host/ncurses_display.h"

#include <langinfo.h>
#include <clocale>
#include <curses.h>
#include <term.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/host/cp437.h"

namespace host {
namespace {

constexpr uint32_t kUnknown = 0xFFFFFFFF;
constexpr uint8_t kBlink = 0x80;
constexpr uint8_t kIntense = 0x08;

// DOS colour number to the terminal's (ANSI) colour number: the two orders differ in
// blue and red, cyan and brown. One row a DOS colour.
constexpr std::array<short, 16> kAnsiColour = {
    0,   // 0 black
    4,   // 1 blue
    2,   // 2 green
    6,   // 3 cyan
    1,   // 4 red
    5,   // 5 magenta
    3,   // 6 brown
    7,   // 7 light grey
    8,   // 8 dark grey
    12,  // 9 light blue
    10,  // 10 light green
    14,  // 11 light cyan
    9,   // 12 light red
    13,  // 13 light magenta
    11,  // 14 yellow
    15,  // 15 white
};

// Mouse reporting: any motion, in the SGR form.
constexpr const char* kMouseOn = "\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// Alt with a key as an ESC prefix (xterm's metaSendsEscape), the terminal's own setting saved
// first; the restore puts the default back and then the saved setting where the terminal
// keeps one. A program the chain continues only asks again.
constexpr const char* kAltAsEscOn = "\x1b[?1036s\x1b[?1036h";
constexpr const char* kAltAsEscAgain = "\x1b[?1036h";
constexpr const char* kAltAsEscOff = "\x1b[?1036l\x1b[?1036r";

short PairFor(int fg, int bg) { return static_cast<short>(fg * 8 + bg); }

std::string Cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

// Our own requests go straight to the terminal, after whatever ncurses has sent.
void Put(const std::string& s) {
  if (s.empty()) return;
  fflush(stdout);
  ssize_t ignored = write(STDOUT_FILENO, s.data(), s.size());
  (void)ignored;
}

}  // namespace

bool TerminalHasColours() {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) return false;
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) return false;
  int colours = tigetnum(const_cast<char*>("colors"));
  del_curterm(cur_term);
  return colours >= 8;
}

bool NcursesDisplay::Open(bool continued, bool colours) {
  if (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO)) return false;
  // The glyphs go out as UTF-8: the user's locale when it is one, else the C one that is.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  // A terminal type this system does not know: the common one nearly every terminal
  // answers to.
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK)
    setenv("TERM", "xterm", 1);
  else
    del_curterm(cur_term);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) return false;
  open_ = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // Terminals with xterm's 8-bit input switch are asked for Alt as an ESC prefix instead:
  // an Alt key sent as a character above 127 could not be told from typed text.
  altAsEsc_ = Cap("smm").find("?1034h") != std::string::npos;
  if (colours) SetUpColours();
  // Cursor shapes: the terminal's own strings when it names them, else the common request
  // where the terminal is known to take it (the Linux console reads it as something else).
  std::string ss = Cap("Ss");
  const char* term = std::getenv("TERM");
  bool knownToTake = term && (std::strstr(term, "xterm") || std::strstr(term, "tmux") ||
                              std::strstr(term, "screen") || std::strstr(term, "rxvt") ||
                              std::strstr(term, "vte") || std::strstr(term, "kitty"));
  if (!ss.empty() || knownToTake) {
    cursorShapes_ = true;
    shapeBlock_ = "\x1b[1 q";
    shapeUnderline_ = "\x1b[3 q";
    shapeReset_ = Cap("Se").empty() ? "\x1b[0 q" : Cap("Se");
  } else if (term && std::strncmp(term, "linux", 5) == 0) {
    cursorShapes_ = true;  // the Linux console's own request: 6 full block, 2 underline
    shapeBlock_ = "\x1b[?6c";
    shapeUnderline_ = "\x1b[?2c";
    shapeReset_ = "\x1b[?0c";
  }
  if (continued) {
    // Nothing is cleared: the cells are sent over what the terminal shows already. The
    // terminal is in the alternate screen since the first program of the chain: ncurses'
    // start-up strings (which would switch to it again, clearing it) go nowhere, and the
    // cursor is put where ncurses then believes it is.
    clearok(curscr, FALSE);
    clearok(newscr, FALSE);
    clearok(stdscr, FALSE);
    SwallowStartUp();
  }
  Put(kMouseOn);
  if (altAsEsc_) Put(continued ? kAltAsEscAgain : kAltAsEscOn);
  shadow_.assign(80 * 50, kUnknown);
  notice_ = false;
  shownRows_ = 0;
  return true;
}

void NcursesDisplay::SwallowStartUp() {
  int saved = dup(STDOUT_FILENO);
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved < 0 || null < 0) {
    if (saved >= 0) close(saved);
    if (null >= 0) close(null);
    return;
  }
  fflush(stdout);
  dup2(null, STDOUT_FILENO);
  wmove(stdscr, 0, 0);
  wnoutrefresh(stdscr);
  doupdate();
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(null);
  Put("\x1b[H");
}

void NcursesDisplay::SetUpColours() {
  colours_ = Colours::kNone;
  if (!has_colors() || start_color() == ERR) return;
  // Pair 0 is black on black, so that every DOS pair has a number.
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    colours_ = Colours::kSixteen;
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        init_pair(PairFor(fg, bg), kAnsiColour[fg], kAnsiColour[bg]);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    colours_ = Colours::kEight;
    for (int fg = 0; fg < 8; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        init_pair(PairFor(fg, bg), kAnsiColour[fg], kAnsiColour[bg]);
  }
}

std::string NcursesDisplay::RestoreSequence() const {
  return std::string(kMouseOff) + (altAsEsc_ ? kAltAsEscOff : "") + shapeReset_ + Cap("sgr0") + Cap("cnorm") +
         Cap("rmcup");
}

void NcursesDisplay::Close() {
  if (!open_) return;
  Put(kMouseOff);
  if (altAsEsc_) Put(kAltAsEscOff);
  Put(shapeReset_);
  curs_set(1);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  open_ = false;
}

void NcursesDisplay::Resized() {
  lastPage_.clear();
  cursorVisible_ = cursorBlock_ = -1;
  shadow_.assign(shadow_.size(), kUnknown);
  notice_ = false;  // laid out again for the new width
  shownRows_ = 0;
  cursorRow_ = cursorColumn_ = -1;
  clearok(curscr, TRUE);
}

void NcursesDisplay::Send(const std::string& bytes) {
  if (open_) Put(bytes);
}

void NcursesDisplay::Resume() {
  if (!open_) return;
  Put(Cap("smcup"));
  Put(kMouseOn);
  if (altAsEsc_) Put(kAltAsEscOn);
  Resized();
}

void NcursesDisplay::Bell() {
  if (open_) beep();
}

void NcursesDisplay::PutCell(int row, int column, uint8_t character, uint8_t attribute, bool mono) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(character)), 0};
  const int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
  if (mono || colours_ == Colours::kNone) {
    // Monochrome text: 00h (and its intense and blinking forms) hidden, 70h reverse,
    // foreground 1 underlined, 08h intense.
    if ((fg & 7) == 0 && bg == 0) {
      glyph[0] = L' ';
    } else {
      if ((fg & 7) == 0 && bg == 7) attrs |= A_REVERSE;
      else if ((fg & 7) == 1) attrs |= A_UNDERLINE;
      if (!mono && bg != 0 && (fg & 7) != 0) attrs |= A_REVERSE;  // colour on a plain terminal
      if (attribute & kIntense) attrs |= A_BOLD;
      if (attribute & kBlink) attrs |= A_BLINK;
    }
  } else {
    int shownFg = fg;
    if (fg == 0 && bg == 0) {
      glyph[0] = L' ';  // black on black: nothing to see, nor to copy from the terminal
    }
    if (colours_ == Colours::kEight) {
      if (shownFg & kIntense) attrs |= A_BOLD;
      shownFg &= 7;
    }
    pair = PairFor(shownFg, bg);
    if (attribute & kBlink) attrs |= A_BLINK;
  }
  cchar_t cc;
  setcchar(&cc, glyph, attrs, pair, nullptr);
  mvwadd_wch(stdscr, row, column, &cc);
}

void NcursesDisplay::ShowNotice(int rows) {
  lastPage_.clear();
  if (!notice_) {
    erase();
    std::string text = "This program needs a window of at least 80 x " + std::to_string(rows) +
                       " characters; please enlarge it.";
    int y = 0, x = 0;
    for (char ch : text) {
      if (x >= COLS) x = 0, ++y;
      if (y >= LINES) break;
      mvaddch(y, x++, static_cast<chtype>(ch) | (colours_ != Colours::kNone ? COLOR_PAIR(PairFor(7, 0)) : 0));
    }
    curs_set(0);
    cursorVisible_ = 0;
    notice_ = true;
    shadow_.assign(shadow_.size(), kUnknown);
    refresh();
  }
}

void NcursesDisplay::Draw(const pc::Machine& machine) {
  if (!open_) return;
  const int rows = machine.ShownRows();
  if (LINES < rows || COLS < 80) {
    ShowNotice(rows);
    return;
  }
  if (notice_ || rows != shownRows_) {
    erase();
    shadow_.assign(shadow_.size(), kUnknown);
    notice_ = false;
    shownRows_ = rows;
    cursorRow_ = -1;
  }
  const bool mono = machine.profile().monochromeController();
  const uint32_t base = machine.video().ActivePageAddress();
  const size_t pageBytes = static_cast<size_t>(rows) * 160;
  const auto& memory = machine.memory().bytes();
  const uint64_t state = DrawState(machine);
  if (base + pageBytes <= memory.size() && lastPage_.size() == pageBytes && state == lastState_ &&
      std::memcmp(lastPage_.data(), memory.data() + base, pageBytes) == 0)
    return;
  if (base + pageBytes <= memory.size()) {
    lastPage_.assign(memory.begin() + base, memory.begin() + base + static_cast<long>(pageBytes));
    lastState_ = state;
  } else {
    lastPage_.clear();
  }
  bool changed = false;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 80; ++c) {
      pc::ShownCell cell = machine.Shown(r, c);
      uint32_t key = cell.character | (cell.attribute << 8);
      uint32_t& seen = shadow_[static_cast<size_t>(r * 80 + c)];
      if (seen == key) continue;
      PutCell(r, c, cell.character, cell.attribute, mono);
      seen = key;
      changed = true;
    }
  }
  int oldRow = cursorRow_, oldColumn = cursorColumn_, oldVisible = cursorVisible_, oldBlock = cursorBlock_;
  PlaceCursor(machine, rows);
  if (changed || oldRow != cursorRow_ || oldColumn != cursorColumn_ || oldVisible != cursorVisible_ ||
      oldBlock != cursorBlock_) {
    wmove(stdscr, cursorRow_, cursorColumn_);
    wnoutrefresh(stdscr);
    doupdate();
  }
  if (cursorShapes_ && oldBlock != cursorBlock_) Put(cursorBlock_ ? shapeBlock_ : shapeUnderline_);
}

uint64_t NcursesDisplay::DrawState(const pc::Machine& machine) {
  const pc::VideoBios& video = machine.video();
  const pc::MouseDriver& mouse = machine.mouse();
  uint8_t row = 0, column = 0, start = 0, end = 0;
  video.GetCursorPosition(video.QueryMode().page, row, column);
  video.GetCursorShape(start, end);
  uint64_t s = (uint64_t{row} << 56) | (uint64_t{column} << 48) | (uint64_t{start} << 40) | (uint64_t{end} << 32);
  if (mouse.PointerVisible())
    s |= (uint64_t{1} << 31) | (static_cast<uint64_t>(mouse.PointerRow() & 0x7F) << 24) |
         (static_cast<uint64_t>(mouse.PointerColumn() & 0x7F) << 16) |
         ((mouse.ScreenMask() ^ mouse.PointerMask()) & 0xFFFF);
  return s;
}

void NcursesDisplay::PlaceCursor(const pc::Machine& machine, int rows) {
  const pc::VideoBios& video = machine.video();
  uint8_t row = 0, column = 0, start = 0, end = 0;
  video.GetCursorPosition(video.QueryMode().page, row, column);
  video.GetCursorShape(start, end);
  bool visible = video.CursorVisible() && row < rows && column < 80;
  // Three scan lines or more (or a split cursor) is a block: the insert cursor.
  int block = ((end & 0x1F) < (start & 0x1F) || (end & 0x1F) - (start & 0x1F) >= 2) ? 1 : 0;
  cursorRow_ = row < rows ? row : rows - 1;
  cursorColumn_ = column < 80 ? column : 79;
  if (cursorVisible_ != (visible ? 1 : 0)) {  // also when not yet known
    curs_set(visible ? 1 : 0);
    cursorVisible_ = visible ? 1 : 0;
  }
  cursorBlock_ = block;
}

}  // namespace host
