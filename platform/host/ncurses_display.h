// The screen side of the terminal host, over ncursesw: the active page of video memory in
// the terminal's top-left 80 x rows cells, each byte as its code page 437 glyph (in a
// locale that is not UTF-8, what the locale can show, the line drawing in the terminal's
// own line-drawing set), the DOS colours in DOS order (bright foregrounds bold on an
// eight-colour terminal), blink, the monochrome attributes on a monochrome adapter, and the
// cursor's place, visibility and shape. Only cells that changed since the last Draw are
// handed to ncurses, which works out the difference. ncurses writes into a memory file of
// ours: what a Draw (or any other call) produces, our own requests included, reaches the
// terminal in one write(). A terminal smaller than the screen gets a notice instead. Not
// thread-safe: one caller at a time.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host/screen_frame.h"

struct screen;  // ncurses' SCREEN

namespace host {

// True for a colour terminal on standard output (eight colours or more) unless NO_COLOR
// is set.
bool TerminalHasColours();

class NcursesDisplay : private ScreenSink {
 public:
  enum class Colours { kNone, kEight, kSixteen };

  // Starts ncurses on standard input and output. `continued`: the terminal already shows
  // what the first Draw will show (the screen handed over by the previous program), so the
  // terminal is not cleared first. `colours`: a colour adapter is shown (else monochrome).
  // False when standard output is no usable terminal (one that cannot place the cursor
  // says why in refusal()).
  bool Open(bool continued, bool colours);
  // Leaves ncurses: the terminal's own screen, cursor and modes come back.
  void Close();
  bool open() const { return open_; }
  // Why Open refused a terminal it found (one that cannot place the cursor); empty when
  // it did not, or found none.
  const std::string& refusal() const { return refusal_; }

  // Brings the terminal up to date with a frame of the machine's shown screen; true when
  // anything was sent.
  bool Draw(const Frame& frame);
  // True when the terminal holds `rows` x 80 (else the notice is shown in their place).
  bool Fits(int rows) const;
  // The terminal changed size: the next Draw repaints everything.
  void Resized();
  // The terminal was given back to the shell for a while (a stop): set it up again, and
  // the next Draw repaints everything.
  void Resume();
  void Bell();
  // Sends a request of our own to the terminal, after what ncurses has sent.
  void Send(const std::string& bytes);
  // write() calls made to the terminal so far.
  uint64_t writes() const { return writes_; }

  Colours colours() const { return colours_; }
  // Bytes that undo what Open set beyond ncurses' own (mouse reporting, Alt as an ESC prefix,
  // cursor shape), followed by ncurses' exit strings: written from a signal handler.
  std::string RestoreSequence() const;

 private:
  // The steps of Open, in order.
  void ChooseLocale();
  bool ChooseTerminalType();
  bool OpenMemoryFile();
  bool StartCurses();
  void SetModes();
  void SetUpGlyphs();
  void AskAltAsEscPrefix();
  void SetUpColours();
  void SetUpCursorShapes();
  void ContinueScreen();
  struct Glyph {
    wchar_t character;
    uint32_t attributes;  // ncurses' attributes: the line-drawing set's, or none
  };
  // How a character outside ASCII shows in a locale that is not UTF-8.
  static Glyph LocalGlyph(char32_t c);
  void SizeFromTerminal();
  void Cell(int row, int column, uint8_t character, uint8_t attribute) override;
  void Cursor(int row, int column, bool visible, bool block) override;
  bool ShowNotice(int rows);
  // Our own bytes, after what ncurses has produced so far.
  void Put(const std::string& bytes);
  // What ncurses and we produced since the last time: to the terminal in one write(), or
  // (`send` false) nowhere.
  void Emit(bool send = true);

  bool open_ = false;
  ::screen* screen_ = nullptr;
  int outFd_ = -1;          // the memory file ncurses writes into
  std::FILE* out_ = nullptr;
  std::string pending_;     // read back from it, to go out
  uint64_t writes_ = 0;
  Colours colours_ = Colours::kNone;
  bool cursorShapes_ = false;  // the terminal takes cursor shape requests
  bool altAsEsc_ = false;      // the terminal was asked to send Alt as an ESC prefix
  bool utf8_ = true;            // the locale's characters are UTF-8
  std::array<Glyph, 256> glyphs_{};  // each byte of video memory as it is shown
  std::string refusal_;        // why Open refused the terminal, for the user
  ScreenTracker tracker_;
  bool mono_ = false;          // of the frame being drawn
  bool notice_ = false;
  int cursorVisible_ = -1;     // as last sent; -1 not known
  int cursorBlock_ = -1;
  int cursorRow_ = 0, cursorColumn_ = 0;
  std::string shapeBlock_, shapeUnderline_, shapeReset_, cursorOn_, cursorOff_;
};

}  // namespace host
