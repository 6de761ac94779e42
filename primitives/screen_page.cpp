// The page view of the rectangle and image routines: page arithmetic and bounds.
#include "primitives/screen_page.h"

#include "primitives/video.h"

namespace prim {
namespace {

// Text-mode video memory: the monochrome and colour adapters' 64 KiB from B000:0000.
constexpr uint32_t kVideoMemoryStart = 0xB0000;
constexpr uint32_t kVideoMemoryEnd = 0xC0000;

}  // namespace

// Page -1 has the low byte 255, so -1 and 255 both lead to the active page, and page 258 counts as
// page 2.
ScreenPage ScreenPage::Open(int16_t page) {
  const int16_t which = (page & 0xFF) == 0xFF ? kActivePage : static_cast<int16_t>(page & 0xFF);
  ScreenPage p;
  p.segment_ = PageSegment(which);
  int16_t mode = 0, active = 0, pageSize = 0, rows = 0, columns = 0;
  GetVideoInfo(mode, active, pageSize, rows, columns);
  p.rows_ = rows;
  p.columns_ = columns;
  // Read only after PageSegment, which runs the detection that sets this port.
  p.wait_ = Video().snowWaitPort;
  // A segment counts 16-byte paragraphs, so B800h becomes the linear address B8000h. A page of 25
  // rows and 80 columns takes 4000 bytes and ends at B8FA0h.
  const uint32_t start = static_cast<uint32_t>(p.segment_) << 4;
  const uint32_t bytes = static_cast<uint32_t>(rows > 0 ? rows : 0) *
                         static_cast<uint32_t>(columns > 0 ? columns : 0) * 2;
  // The limit of 10000h bytes keeps each cell offset of a valid page within 16 bits.
  p.valid_ = rows > 0 && columns > 0 && start >= kVideoMemoryStart &&
             start + bytes <= kVideoMemoryEnd && bytes <= 0x10000;
  return p;
}

// Row 2, column 3 of an 80-column page gives 160 + 4 = 164. Callers test OnScreen first, so
// neither factor is negative here.
uint16_t ScreenPage::Offset(int row, int column) const {
  return static_cast<uint16_t>((row - 1) * 2 * columns_ + 2 * (column - 1));
}

void ScreenPage::PokeChar(int row, int column, uint8_t character) const {
  if (OnScreen(row, column)) PokeVideoChar(segment_, Offset(row, column), character, wait_);
}

void ScreenPage::PokeAttr(int row, int column, uint8_t attribute) const {
  // The attribute byte is stored alone, as a one-byte store at the cell's second byte.
  if (OnScreen(row, column))
    PokeVideoChar(segment_, static_cast<uint16_t>(Offset(row, column) + 1), attribute, wait_);
}

void ScreenPage::PokeCell(int row, int column, uint16_t cell) const {
  if (OnScreen(row, column)) PokeVideoCell(segment_, Offset(row, column), cell, wait_);
}

void ScreenPage::PeekCell(int row, int column, uint16_t& cell) const {
  if (OnScreen(row, column)) cell = PeekVideoCell(segment_, Offset(row, column), wait_);
}

void ScreenPage::CopyCells(int fromRow, int fromColumn, int toRow, int toColumn, int count,
                           bool backward) const {
  // Both runs stay in one row, so testing the first and last cell covers the cells between.
  if (count <= 0 || !OnScreen(fromRow, fromColumn) || !OnScreen(toRow, toColumn) ||
      !OnScreen(fromRow, fromColumn + count - 1) || !OnScreen(toRow, toColumn + count - 1))
    return;
  CopyVideoCells(segment_, Offset(fromRow, fromColumn), segment_, Offset(toRow, toColumn),
                 static_cast<uint16_t>(count), backward, wait_);
}

}  // namespace prim
