// End-to-end sessions in a pseudo-terminal, read back through libvterm.
#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <cstring>

namespace e2e {

// Callbacks for libvterm, which passes back as user the session given at registration. Returning 1
// tells it the event was handled. Positions become 1-based here, so its (0, 0) is row 1, column 1
// of the session.
struct VTermGlue {
  static int MoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* s = static_cast<PtySession*>(user);
    s->cursorRow_ = pos.row + 1;
    s->cursorColumn_ = pos.col + 1;
    (void)visible;
    return 1;
  }
  static int SetProp(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<PtySession*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: s->cursorVisible_ = val->boolean; break;
      case VTERM_PROP_CURSORSHAPE: s->cursorShape_ = val->number; break;
      case VTERM_PROP_MOUSE: s->mouse_ = val->number; break;
      case VTERM_PROP_ALTSCREEN: s->altScreen_ = val->boolean; break;
      default: break;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }
  // When the program asks the terminal something, such as where the cursor is, libvterm's answer
  // goes to the master side and reaches the program as if typed.
  static void Reply(const char* bytes, size_t len, void* user) {
    auto* s = static_cast<PtySession*>(user);
    ssize_t ignored = write(s->master_, bytes, len);
    (void)ignored;
  }
};

namespace {
// Filled by position, so the order must stay that of libvterm's struct; a null entry is an event
// not listened to. libvterm keeps the pointer, so the table must outlive the sessions.
const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, VTermGlue::MoveCursor, VTermGlue::SetProp, VTermGlue::Bell, nullptr, nullptr, nullptr,
};

// One number for three kinds of colour: -1 for the default, the palette index, or 1000 plus the
// RGB value, which keeps clear of the indexes. Red 1, green 2, blue 3 gives 1000 + 66051 = 67051.
// The default is tested first because such a colour also carries an index or RGB value.
int Colour(const VTermColor& c, bool fg) {
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return 1000 + (c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue);
}

// The top bits go in the lead byte and six bits in each byte after it. U+00BB gives 0xC0 | 2 and
// 0x80 | 0x3B, the bytes C2 BB.
void AppendUtf8(std::string& s, uint32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}
}  // namespace

std::string ProgramDir() { return VELM_E2E_PROGRAM_DIR; }

PtySession::PtySession(const std::string& program, const std::vector<std::string>& args, Options options) {
  vt_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, VTermGlue::Reply, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // The reset follows the callbacks so that the starting cursor state it announces reaches the
  // session.
  vterm_screen_reset(screen_, 1);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.columns);
  // The size goes in with the fork, so the program finds the emulator's rows and columns from its
  // first moment.
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    setenv("TERM", options.term.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("NO_COLOR");
    unsetenv("VELM_SCREEN_FD");
    // The caller's variables come last and so win over the settings above.
    for (const auto& [k, v] : options.env) setenv(k.c_str(), v.c_str(), 1);
    // From here a relative program path is looked up in the new directory. The child leaves by
    // _exit, which runs no exit handlers and flushes no buffers copied from the test process.
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Without blocking, a full input queue shows up in Type as EAGAIN instead of hanging the test.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  // A status_ below 0 means the exit was not yet collected by WaitExit. After that the number may
  // belong to another process and must not be killed.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (vt_) vterm_free(vt_);
}

void PtySession::Resize(int rows, int columns) {
  // The emulator changes first: TIOCSWINSZ signals the program, and what it redraws must be read
  // at the new size.
  vterm_set_size(vt_, rows, columns);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &ws);
}

void PtySession::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EAGAIN) {
        // A program stuck writing to a full terminal reads no input. Taking its output here lets
        // both sides move on.
        ReadSome(5);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// False means nothing came in time, or the read failed or ended, as when the program has closed
// its terminal. Bytes that did come go both to output_ and into the emulator's screen.
bool PtySession::ReadSome(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[65536];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  output_.append(buf, static_cast<size_t>(n));
  vterm_input_write(vt_, buf, static_cast<size_t>(n));
  vterm_screen_flush_damage(screen_);
  return true;
}

// The condition is tested before the first read, so one that already holds succeeds even with no
// time left. Waits are cut to 50 ms so that conditions not tied to output, as in WaitStopped, are
// looked at again.
bool PtySession::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    ReadSome(static_cast<int>(std::min<long long>(left, 50)));
  }
  return true;
}

// The text must begin exactly at the column. The comparison counts bytes of UTF-8, not cells, and
// cells without a glyph count as blanks.
bool PtySession::WaitForText(int row, int column, std::string_view utf8, int timeoutMs) {
  return WaitUntil(
      [&] {
        std::string r;
        for (int c = column; c <= 80; ++c) AppendUtf8(r, Cell(row, c).glyph ? Cell(row, c).glyph : ' ');
        return r.compare(0, utf8.size(), utf8) == 0;
      },
      timeoutMs);
}

// Reads for the whole time even when nothing arrives, so it also serves as a pause between keys.
void PtySession::Drain(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) ReadSome(10);
}

CellLook PtySession::Cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  CellLook l;
  l.glyph = cell.chars[0];
  l.fg = Colour(cell.fg, true);
  l.bg = Colour(cell.bg, false);
  l.bold = cell.attrs.bold;
  l.underline = cell.attrs.underline != 0;
  l.blink = cell.attrs.blink;
  l.reverse = cell.attrs.reverse;
  return l;
}

// The row is padded with blanks to full width. A glyph beyond ASCII takes several bytes, so an
// offset in the string is not a column.
std::string PtySession::RowText(int row) const {
  std::string r;
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  for (int c = 1; c <= cols; ++c) {
    CellLook l = Cell(row, c);
    AppendUtf8(r, l.glyph ? l.glyph : ' ');
  }
  return r;
}

std::string PtySession::ScreenText() const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  std::string all;
  for (int r = 1; r <= rows; ++r) all += RowText(r) + "\n";
  return all;
}

// On Linux the master side reports the modes the program has set on its own side.
termios PtySession::Modes() const {
  termios t{};
  tcgetattr(master_, &t);
  return t;
}

void PtySession::Signal(int sig) { kill(pid_, sig); }

// WUNTRACED makes waitpid report a stop as well as an end, and WNOHANG lets output be read between
// looks.
bool PtySession::WaitStopped(int timeoutMs) {
  return WaitUntil(
      [&] {
        int st = 0;
        return waitpid(pid_, &st, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(st);
      },
      timeoutMs);
}

// Gives the raw wait status, not the exit code: an exit with 3 comes back as 768 and needs
// WEXITSTATUS. -1 means time ran out. The status is kept, since a process can be collected once; a
// later call returns the same.
int PtySession::WaitExit(int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (status_ < 0) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      status_ = st;
      break;
    }
    if (std::chrono::steady_clock::now() >= end) return -1;
    // Output is read while waiting, or a program with much to write could block and never exit.
    ReadSome(10);
  }
  Drain(50);  // what it wrote last
  return status_;
}

}  // namespace e2e
