// End-to-end sessions: a real executable started in a pseudo-terminal, keys typed into it,
// and the screen it draws read back through a terminal emulator (libvterm), so a test sees
// what a user would. Rows and columns are 1-based as on the system's screens.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

struct CellLook {
  char32_t glyph = 0;
  int fg = -1;  // terminal colour index, -1 the default colour
  int bg = -1;
  bool bold = false, underline = false, blink = false, reverse = false;
};

class PtySession {
 public:
  struct Options {
    int rows = 25;
    int columns = 80;
    std::string term = "xterm-256color";
    std::map<std::string, std::string> env;  // added to (or replacing in) the environment
    std::string workingDirectory;            // where the program runs; empty: here
  };

  // Starts `program` with `args` in a new pseudo-terminal of the given size.
  PtySession(const std::string& program, const std::vector<std::string>& args, Options options);
  PtySession(const std::string& program, const std::vector<std::string>& args = {})
      : PtySession(program, args, Options{}) {}
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Changes the terminal's size as a window resize does (the program gets SIGWINCH).
  void Resize(int rows, int columns);
  // Sends bytes as typed at the keyboard.
  void Type(std::string_view bytes);
  // Reads the program's output until `done` holds; false when `timeoutMs` passed first.
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
  // Waits until the row shows `text` from column `column` on.
  bool WaitForText(int row, int column, std::string_view utf8, int timeoutMs = 5000);
  // Reads whatever comes for `ms` milliseconds.
  void Drain(int ms);

  CellLook Cell(int row, int column) const;
  std::string RowText(int row) const;  // UTF-8, trailing blanks kept
  std::string ScreenText() const;      // every row, for a failure message
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // 1 block, 2 underline
  bool MouseReporting() const { return mouse_ != 0; }
  bool AltScreen() const { return altScreen_; }
  int Bells() const { return bells_; }
  // Every byte the program sent.
  const std::string& Output() const { return output_; }
  size_t OutputSize() const { return output_.size(); }

  // The terminal modes the program left (read through the master side).
  termios Modes() const;
  void Signal(int sig);
  // True once the program is stopped (by SIGTSTP, say), within the time.
  bool WaitStopped(int timeoutMs = 5000);
  // Waits for the program to end; its exit status as waitpid gives it, -1 on a timeout.
  int WaitExit(int timeoutMs = 5000);
  pid_t pid() const { return pid_; }

 private:
  bool ReadSome(int timeoutMs);

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  int cursorRow_ = 1, cursorColumn_ = 1;
  bool cursorVisible_ = true;
  int cursorShape_ = 1;
  int mouse_ = 0;
  bool altScreen_ = false;
  int bells_ = 0;
  friend struct VTermGlue;
};

// The directory of the test programs.
std::string ProgramDir();

}  // namespace e2e
