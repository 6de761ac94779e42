// One page of text-mode video memory as the rectangle and image routines see it on a call:
// its segment, the rows and columns of the current mode and the snow-wait port. Cells are
// addressed by 1-based row and column; an access to a cell off the screen, or on a page that
// does not lie inside video memory, is dropped (reads leave their target as it was).
#pragma once
#include <cstdint>

namespace prim {

constexpr uint16_t MakeCell(uint8_t character, int16_t attribute) {
  return static_cast<uint16_t>(character | ((attribute & 0xFF) << 8));
}
constexpr bool IsKeepAttribute(int16_t attribute) { return (attribute & 0xFF) == 0xFF; }

class ScreenPage {
 public:
  // `page`: -1 or a low byte of 255 is the active page, else the low byte counts. Detects the
  // adapter first when the video segment is still 0.
  static ScreenPage Open(int16_t page);

  bool valid() const { return valid_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  bool OnScreen(int row, int column) const {
    return valid_ && row >= 1 && row <= rows_ && column >= 1 && column <= columns_;
  }

  void PokeChar(int row, int column, uint8_t character) const;
  void PokeAttr(int row, int column, uint8_t attribute) const;
  void PokeCell(int row, int column, uint16_t cell) const;
  void PeekCell(int row, int column, uint16_t& cell) const;
  // Copies `count` cells of one row; both runs must lie on the screen, else nothing is
  // copied. `backward` copies the last cell first.
  void CopyCells(int fromRow, int fromColumn, int toRow, int toColumn, int count,
                 bool backward) const;

 private:
  uint16_t Offset(int row, int column) const;

  uint16_t segment_ = 0;
  uint16_t wait_ = 0;
  int rows_ = 0;
  int columns_ = 0;
  bool valid_ = false;
};

}  // namespace prim
