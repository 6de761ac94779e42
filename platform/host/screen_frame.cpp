// Frames of the terminal and the tracking of what it shows.
#include "platform/host/screen_frame.h"

#include <algorithm>

#include "platform/pc/bios_data.h"

namespace host {
namespace {

// Turns the machine's video memory, mouse pointer and cursor into a Frame, and reduces each new
// Frame to the cells and cursor changes a sink must draw. CaptureFrame only reads the machine and
// fills the caller's frame. Update compares that frame with the tracker's record of what was last
// sent, and brings the record up to date as it sends. The record holds only while nothing else
// changes the terminal; after that Forget has to come before the next Update.
constexpr uint8_t kCursorHiddenBit = 0x20;
constexpr uint8_t kScanLineBits = 0x1F;

}  // namespace

void CaptureFrame(const pc::Machine& machine, Frame& frame) {
  const pc::Memory& memory = machine.memory();
  const pc::VideoBios& video = machine.video();
  // The upper bound also keeps the copy below within its buffer and the frame's cell array.
  frame.rows = std::clamp(video.Rows(), 1, kMaxFrameRows);
  frame.mono = machine.profile().monochromeController();
  const uint8_t page = memory.read8(pc::bda::kSegment, pc::bda::kActivePage);
  const uint32_t base = video.ActivePageAddress();
  const uint32_t cells = static_cast<uint32_t>(frame.rows * kFrameColumns);
  uint8_t bytes[kFrameColumns * kMaxFrameRows * 2];
  memory.CopyOut(base, bytes, cells * 2);
  for (uint32_t i = 0; i < cells; ++i) frame.cells[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  const pc::PointerLook pointer = machine.mouse().Look();
  if (pointer.visible && pointer.row >= 0 && pointer.row < frame.rows && pointer.column >= 0 &&
      pointer.column < kFrameColumns) {
    // The pointer goes into the frame alone, not into video memory, so once it moves on, the old
    // cell differs from the record and is sent again.
    uint16_t& cell = frame.cells[static_cast<size_t>(pointer.row * kFrameColumns + pointer.column)];
    cell = pointer.Cell(cell);
  }
  uint8_t row = 0, column = 0, start = 0, end = 0;
  video.GetCursorPosition(page, row, column);
  video.GetCursorShape(start, end);
  frame.cursorVisible = (start & kCursorHiddenBit) == 0 && row < frame.rows && column < kFrameColumns;
  frame.cursorRow = std::min<int>(row, frame.rows - 1);
  frame.cursorColumn = std::min<int>(column, kFrameColumns - 1);
  frame.cursorBlock = (end & kScanLineBits) < (start & kScanLineBits) || (end & kScanLineBits) - (start & kScanLineBits) >= 2;
}

void ScreenTracker::Forget() {
  // Cells have 16 bits, so no frame's cell can equal this 32-bit mark.
  shown_.fill(kUnknown);
  rows_ = 0;
  cursorRow_ = cursorColumn_ = cursorVisible_ = cursorBlock_ = -1;
}

bool ScreenTracker::Update(const Frame& frame, ScreenSink& sink) {
  if (frame.rows != rows_) {
    shown_.fill(kUnknown);
    rows_ = frame.rows;
  }
  bool sent = false;
  const size_t cells = static_cast<size_t>(frame.rows * kFrameColumns);
  for (size_t i = 0; i < cells; ++i) {
    const uint32_t cell = frame.cells[i];
    if (shown_[i] == cell) continue;
    shown_[i] = cell;
    // Index 85 is row 1, column 5.
    sink.Cell(static_cast<int>(i / kFrameColumns), static_cast<int>(i % kFrameColumns), static_cast<uint8_t>(cell),
              static_cast<uint8_t>(cell >> 8));
    sent = true;
  }
  const int visible = frame.cursorVisible ? 1 : 0, block = frame.cursorBlock ? 1 : 0;
  if (sent || frame.cursorRow != cursorRow_ || frame.cursorColumn != cursorColumn_ || visible != cursorVisible_ ||
      block != cursorBlock_) {
    cursorRow_ = frame.cursorRow;
    cursorColumn_ = frame.cursorColumn;
    cursorVisible_ = visible;
    cursorBlock_ = block;
    sink.Cursor(cursorRow_, cursorColumn_, frame.cursorVisible, frame.cursorBlock);
    sent = true;
  }
  return sent;
}

}  // namespace host
