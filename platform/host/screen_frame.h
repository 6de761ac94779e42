// A frame of the terminal: the machine's shown screen taken at one moment (cells with the
// mouse pointer drawn, the row count, the cursor), and the tracker that knows what the
// terminal shows and hands a sink only what a new frame changes. The terminal host takes
// frames on the program's thread and on its presenter's; the ncurses display is the sink.
#pragma once
#include <array>
#include <cstdint>

#include "platform/pc/machine.h"

namespace host {

constexpr int kFrameColumns = 80;
constexpr int kMaxFrameRows = 50;

struct Frame {
  int rows = 25;
  bool mono = false;  // the monochrome attributes, not the colours
  // Character low byte, attribute high byte; rows beyond `rows` are unused.
  std::array<uint16_t, kFrameColumns * kMaxFrameRows> cells{};
  int cursorRow = 0, cursorColumn = 0;  // kept on the screen
  bool cursorVisible = true;
  bool cursorBlock = false;  // three scan lines or more (or split): the insert cursor

  uint16_t Cell(int row, int column) const { return cells[static_cast<size_t>(row * kFrameColumns + column)]; }
};

// Takes the frame the machine shows now. Safe while the program's thread draws: memory and
// pointer are read as single atomic reads (a frame taken in the middle of a change shows
// part of it, and the next frame the rest). Counts no video BIOS query.
void CaptureFrame(const pc::Machine& machine, Frame& frame);

// Where the tracker sends a frame's changes.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void Cell(int row, int column, uint8_t character, uint8_t attribute) = 0;
  // The cursor's place, visibility or shape changed (or the cells did, which moves it).
  virtual void Cursor(int row, int column, bool visible, bool block) = 0;
};

class ScreenTracker {
 public:
  ScreenTracker() { Forget(); }
  // Sends the sink the cells that differ from what is shown, then the cursor when anything
  // was sent or the cursor itself changed. True when anything was sent.
  bool Update(const Frame& frame, ScreenSink& sink);
  // What the terminal shows is not known any more (cleared, resized, covered): the next
  // Update sends every cell and the cursor.
  void Forget();
  int rows() const { return rows_; }

 private:
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  std::array<uint32_t, kFrameColumns * kMaxFrameRows> shown_{};
  int rows_ = 0;
  int cursorRow_ = -1, cursorColumn_ = -1, cursorVisible_ = -1, cursorBlock_ = -1;
};

}  // namespace host
