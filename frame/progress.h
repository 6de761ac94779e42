// The progress bar of the report passes, the purge and the reorganiser: 60 cells of one
// character at columns 8 to 67 of a bar row, the pass label one row above it at column 30.
// An empty cell holds "."; a filled one character 175.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace frame {

class ProgressBar {
 public:
  static constexpr int kCells = 60;
  static constexpr int kFirstColumn = 8;  // cell i stands at column 7 + i
  static constexpr char kEmpty = '.';
  static constexpr char kFilled = static_cast<char>(175);

  explicit ProgressBar(int16_t progressRow = 20) : ProgressRow(progressRow) { cells_.fill(kEmpty); }

  // The label at row ProgressRow - 1, column 30 (no line end), then every cell emptied and
  // written with the cursor hidden; LastCell := 1.
  void Draw(const std::string& label);
  // cell := 60 * count / total, to the nearest integer (halves to the even one). A cell from
  // 1 to 60 that still holds "." is filled, together with every cell from LastCell up to it;
  // LastCell := cell. Cells outside 1 to 60 (and a total of 0) change nothing.
  void Advance(double count, double total);

  // The cell's character (1-based), as last written.
  char Cell(int i) const { return cells_[static_cast<size_t>(i)]; }
  // The cell an advance with this count and total aims at (may lie outside 1 to 60).
  static int CellFor(double count, double total);

  int16_t ProgressRow;
  int16_t LastCell = 1;

 private:
  void WriteCell(int i, char c);
  std::array<char, kCells + 1> cells_{};  // element 0 unused
};

}  // namespace frame
