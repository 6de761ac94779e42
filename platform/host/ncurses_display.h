// The screen side of the terminal host, over ncursesw: the active page of video memory in
// the terminal's top-left 80 x rows cells, each byte as its code page 437 glyph, the DOS
// colours in DOS order (bright foregrounds bold on an eight-colour terminal), blink, the
// monochrome attributes on a monochrome adapter, and the cursor's place, visibility and
// shape. Only cells that changed since the last Draw are handed to ncurses, which sends
// the terminal the difference. A terminal smaller than the screen gets a notice instead.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/machine.h"

struct screen;  // ncurses' SCREEN

namespace host {

// True for a colour terminal on standard output (eight colours or more) unless NO_COLOR
// is set.
bool TerminalHasColours();

class NcursesDisplay {
 public:
  enum class Colours { kNone, kEight, kSixteen };

  // Starts ncurses on standard input and output. `continued`: the terminal already shows
  // what the first Draw will show (the screen handed over by the previous program), so the
  // terminal is not cleared first. `colours`: a colour adapter is shown (else monochrome).
  // False when standard output is no usable terminal.
  bool Open(bool continued, bool colours);
  // Leaves ncurses: the terminal's own screen, cursor and modes come back.
  void Close();
  bool open() const { return open_; }

  // Brings the terminal up to date with the machine's shown screen.
  void Draw(const pc::Machine& machine);
  // The terminal changed size: the next Draw repaints everything.
  void Resized();
  // The terminal was given back to the shell for a while (a stop): set it up again, and
  // the next Draw repaints everything.
  void Resume();
  void Bell();
  // Sends a request of our own to the terminal, after what ncurses has sent.
  void Send(const std::string& bytes);

  Colours colours() const { return colours_; }
  // Bytes that undo what Open set beyond ncurses' own (mouse reporting, Alt as an ESC prefix,
  // cursor shape), followed by ncurses' exit strings: written from a signal handler.
  std::string RestoreSequence() const;

 private:
  void SetUpColours();
  void SwallowStartUp();
  void PutCell(int row, int column, uint8_t character, uint8_t attribute, bool mono);
  void ShowNotice(int rows);
  void PlaceCursor(const pc::Machine& machine, int rows);
  static uint64_t DrawState(const pc::Machine& machine);

  bool open_ = false;
  ::screen* screen_ = nullptr;
  Colours colours_ = Colours::kNone;
  bool cursorShapes_ = false;       // the terminal takes cursor shape requests
  bool altAsEsc_ = false;           // the terminal was asked to send Alt as an ESC prefix
  std::vector<uint32_t> shadow_;    // what each cell shows now; kUnknown when not known
  // The page, pointer and cursor as last drawn: an idle program's many Draws that change
  // nothing cost one comparison.
  std::vector<uint8_t> lastPage_;
  uint64_t lastState_ = 0;
  int shownRows_ = 0;
  bool notice_ = false;
  int cursorVisible_ = -1;
  int cursorBlock_ = -1;
  int cursorRow_ = -1, cursorColumn_ = -1;
  std::string shapeBlock_, shapeUnderline_, shapeReset_;
};

}  // namespace host
