// The screen side of the terminal host.
#include "platform/host/ncurses_display.h"

#include <langinfo.h>
#include <clocale>
#include <curses.h>
#include <term.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <cwchar>

#include "platform/dos/fd_io.h"
#include "platform/pc/cp437.h"

namespace host {
namespace {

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

// The code page's line drawing and other glyphs that the terminal's own line-drawing set
// has, by the set's letter (ncurses' acs_map): a terminal whose locale cannot show them
// draws them so. Double and mixed lines become single ones, the shades its checkerboard.
struct AcsGlyph {
  char32_t unicode;
  char letter;
};
constexpr AcsGlyph kAcsGlyphs[] = {
    {U'─', 'q'}, {U'═', 'q'}, {U'│', 'x'}, {U'║', 'x'},
    {U'┌', 'l'}, {U'╔', 'l'}, {U'╒', 'l'}, {U'╓', 'l'},
    {U'┐', 'k'}, {U'╗', 'k'}, {U'╕', 'k'}, {U'╖', 'k'},
    {U'└', 'm'}, {U'╚', 'm'}, {U'╘', 'm'}, {U'╙', 'm'},
    {U'┘', 'j'}, {U'╝', 'j'}, {U'╛', 'j'}, {U'╜', 'j'},
    {U'├', 't'}, {U'╠', 't'}, {U'╞', 't'}, {U'╟', 't'},
    {U'┤', 'u'}, {U'╣', 'u'}, {U'╡', 'u'}, {U'╢', 'u'},
    {U'┬', 'w'}, {U'╦', 'w'}, {U'╤', 'w'}, {U'╥', 'w'},
    {U'┴', 'v'}, {U'╩', 'v'}, {U'╧', 'v'}, {U'╨', 'v'},
    {U'┼', 'n'}, {U'╬', 'n'}, {U'╪', 'n'}, {U'╫', 'n'},
    {U'░', 'a'}, {U'▒', 'a'}, {U'▓', 'a'}, {U'█', '0'}, {U'■', '0'},
    {U'♦', '`'}, {U'°', 'f'}, {U'±', 'g'}, {U'·', '~'}, {U'∙', '~'}, {U'≤', 'y'}, {U'≥', 'z'},
    {U'π', '{'}, {U'£', '}'}, {U'↑', '-'}, {U'↓', '.'}, {U'←', ','}, {U'→', '+'},
    {U'▲', '-'}, {U'▼', '.'}, {U'◄', ','}, {U'►', '+'},
};

std::string Cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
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
  refusal_.clear();
  if (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO)) return false;
  ChooseLocale();
  if (!ChooseTerminalType() || !OpenMemoryFile() || !StartCurses()) return false;
  SetModes();
  SetUpGlyphs();
  AskAltAsEscPrefix();
  if (colours) SetUpColours();
  SetUpCursorShapes();
  if (continued) ContinueScreen();
  Put(kMouseOn);
  if (altAsEsc_) Put(continued ? kAltAsEscAgain : kAltAsEscOn);
  Emit();
  tracker_.Forget();
  notice_ = false;
  return true;
}

void NcursesDisplay::ChooseLocale() {
  // The glyphs go out as UTF-8 where the user's locale is a UTF-8 one; any other locale
  // is kept, and shows what it can (SetUpGlyphs).
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool NcursesDisplay::ChooseTerminalType() {
  // A terminal type this system does not know: the common one nearly every terminal
  // answers to. One that cannot place the cursor cannot show a screen at all.
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    setenv("TERM", "xterm", 1);
    return true;
  }
  const bool addressable = !Cap("cup").empty();
  del_curterm(cur_term);
  if (!addressable) {
    const char* term = std::getenv("TERM");
    refusal_ = std::string("This program needs a terminal that can place the cursor, of at least 80 x 25 characters; ") +
               "TERM=" + (term ? term : "") + " cannot.";
  }
  return addressable;
}

bool NcursesDisplay::OpenMemoryFile() {
  // ncurses writes into a memory file; Emit passes it on.
  outFd_ = memfd_create("velm-terminal", MFD_CLOEXEC);
  out_ = outFd_ >= 0 ? fdopen(outFd_, "w") : nullptr;
  if (out_ == nullptr) {
    if (outFd_ >= 0) close(outFd_);
    outFd_ = -1;
    return false;
  }
  setvbuf(out_, nullptr, _IONBF, 0);
  return true;
}

bool NcursesDisplay::StartCurses() {
  screen_ = newterm(nullptr, out_, stdin);
  if (screen_ == nullptr) {
    std::fclose(out_);
    out_ = nullptr;
    outFd_ = -1;
    return false;
  }
  open_ = true;
  SizeFromTerminal();
  return true;
}

void NcursesDisplay::SetModes() {
  // The terminal's modes are ours to set (the host does); these are ncurses' view of them.
  raw();
  noecho();
  nonl();
  typeahead(-1);  // a frame is never cut short by keys typed meanwhile
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
}

void NcursesDisplay::SetUpGlyphs() {
  for (int b = 0; b < 256; ++b) {
    const char32_t c = pc::Cp437ToUnicode(static_cast<uint8_t>(b));
    glyphs_[static_cast<size_t>(b)] = utf8_ || c < 0x80 ? Glyph{static_cast<wchar_t>(c), A_NORMAL} : LocalGlyph(c);
  }
}

NcursesDisplay::Glyph NcursesDisplay::LocalGlyph(char32_t c) {
  // What the locale itself can show (a Latin-1 one its accented letters), else the
  // terminal's line-drawing set, else a question mark.
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  if (std::wcrtomb(bytes, static_cast<wchar_t>(c), &state) != static_cast<size_t>(-1))
    return Glyph{static_cast<wchar_t>(c), A_NORMAL};
  for (const AcsGlyph& g : kAcsGlyphs) {
    if (g.unicode != c) continue;
    const chtype acs = acs_map[static_cast<unsigned char>(g.letter)];
    return Glyph{static_cast<wchar_t>(acs & A_CHARTEXT), static_cast<uint32_t>(acs & A_ATTRIBUTES)};
  }
  return Glyph{L'?', A_NORMAL};
}

void NcursesDisplay::AskAltAsEscPrefix() {
  // Terminals with xterm's 8-bit input switch are asked for Alt as an ESC prefix instead:
  // an Alt key sent as a character above 127 could not be told from typed text.
  altAsEsc_ = Cap("smm").find("?1034h") != std::string::npos;
}

void NcursesDisplay::SetUpCursorShapes() {
  cursorOn_ = Cap("cnorm");
  cursorOff_ = Cap("civis");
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
}

void NcursesDisplay::ContinueScreen() {
  // Nothing is cleared: the cells are sent over what the terminal shows already. The
  // terminal is in the alternate screen since the first program of the chain: ncurses'
  // start-up strings (which would switch to it again, clearing it) go nowhere, and the
  // cursor is put where ncurses then believes it is.
  clearok(curscr, FALSE);
  clearok(newscr, FALSE);
  clearok(stdscr, FALSE);
  wmove(stdscr, 0, 0);
  wnoutrefresh(stdscr);
  doupdate();
  Emit(false);
  Put("\x1b[H");
}

void NcursesDisplay::SizeFromTerminal() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
}

void NcursesDisplay::Put(const std::string& bytes) {
  if (outFd_ >= 0 && !bytes.empty()) dos::WriteAll(outFd_, bytes.data(), bytes.size());
}

void NcursesDisplay::Emit(bool send) {
  if (outFd_ < 0) return;
  off_t size = lseek(outFd_, 0, SEEK_CUR);
  if (size <= 0) return;
  pending_.resize(static_cast<size_t>(size));
  ssize_t got = pread(outFd_, pending_.data(), pending_.size(), 0);
  if (ftruncate(outFd_, 0) != 0 || lseek(outFd_, 0, SEEK_SET) != 0) return;
  if (!send || got <= 0) return;
  ++writes_;
  dos::WriteAll(STDOUT_FILENO, pending_.data(), static_cast<size_t>(got));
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
  Put(cursorOn_);
  endwin();
  Emit();
  delscreen(screen_);
  screen_ = nullptr;
  std::fclose(out_);
  out_ = nullptr;
  outFd_ = -1;
  open_ = false;
}

void NcursesDisplay::Resized() {
  if (!open_) return;
  SizeFromTerminal();
  tracker_.Forget();
  cursorVisible_ = cursorBlock_ = -1;
  notice_ = false;  // laid out again for the new width
  clearok(curscr, TRUE);
}

void NcursesDisplay::Send(const std::string& bytes) {
  if (!open_) return;
  Put(bytes);
  Emit();
}

void NcursesDisplay::Resume() {
  if (!open_) return;
  Put(Cap("smcup"));
  Put(kMouseOn);
  if (altAsEsc_) Put(kAltAsEscOn);
  Resized();
  Emit();
}

void NcursesDisplay::Bell() {
  if (!open_) return;
  beep();
  Emit();
}

bool NcursesDisplay::Fits(int rows) const { return LINES >= rows && COLS >= kFrameColumns; }

void NcursesDisplay::Cell(int row, int column, uint8_t character, uint8_t attribute) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  const Glyph& shown = glyphs_[character];
  wchar_t glyph[2] = {shown.character, 0};
  const int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
  if (mono_ || colours_ == Colours::kNone) {
    // Monochrome text: 00h (and its intense and blinking forms) hidden, 70h reverse,
    // foreground 1 underlined, 08h intense.
    if ((fg & 7) == 0 && bg == 0) {
      glyph[0] = L' ';
    } else {
      attrs |= shown.attributes;
      if ((fg & 7) == 0 && bg == 7) attrs |= A_REVERSE;
      else if ((fg & 7) == 1) attrs |= A_UNDERLINE;
      if (!mono_ && bg != 0 && (fg & 7) != 0) attrs |= A_REVERSE;  // colour on a plain terminal
      if (attribute & kIntense) attrs |= A_BOLD;
      if (attribute & kBlink) attrs |= A_BLINK;
    }
  } else {
    int shownFg = fg;
    if (fg == 0 && bg == 0)
      glyph[0] = L' ';  // black on black: nothing to see, nor to copy from the terminal
    else
      attrs |= shown.attributes;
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

void NcursesDisplay::Cursor(int row, int column, bool visible, bool block) {
  cursorRow_ = row;
  cursorColumn_ = column;
  const int wasVisible = cursorVisible_, wasBlock = cursorBlock_;
  cursorVisible_ = visible ? 1 : 0;
  cursorBlock_ = block ? 1 : 0;
  wmove(stdscr, cursorRow_, cursorColumn_);
  wnoutrefresh(stdscr);
  doupdate();  // the first one switches to the alternate screen: the cursor requests follow
  if (wasVisible != cursorVisible_) Put(visible ? cursorOn_ : cursorOff_);
  if (cursorShapes_ && wasBlock != cursorBlock_) Put(block ? shapeBlock_ : shapeUnderline_);
}

bool NcursesDisplay::ShowNotice(int rows) {
  if (notice_) return false;
  erase();
  std::string text = "This program needs a window of at least 80 x " + std::to_string(rows) +
                     " characters; please enlarge it. Ctrl-C ends the program.";
  int y = 0, x = 0;
  for (char ch : text) {
    if (x >= COLS) x = 0, ++y;
    if (y >= LINES) break;
    mvaddch(y, x++, static_cast<chtype>(ch) | (colours_ != Colours::kNone ? COLOR_PAIR(PairFor(7, 0)) : 0));
  }
  refresh();
  Put(cursorOff_);
  notice_ = true;
  tracker_.Forget();
  cursorVisible_ = 0;
  Emit();
  return true;
}

bool NcursesDisplay::Draw(const Frame& frame) {
  if (!open_) return false;
  if (!Fits(frame.rows)) return ShowNotice(frame.rows);
  if (notice_ || frame.rows != tracker_.rows()) {
    erase();
    tracker_.Forget();
    if (notice_) cursorVisible_ = 0;
    notice_ = false;
  }
  mono_ = frame.mono;
  // The tracker ends with the cursor, which sends the frame to ncurses.
  if (!tracker_.Update(frame, *this)) return false;
  Emit();
  return true;
}

}  // namespace host
