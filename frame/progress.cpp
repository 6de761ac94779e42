/*
 * Shows how far a pass has come as a row of cells that fills from the left. Draw comes first,
 * since it empties the cells and resets LastCell; Advance then turns a count into a cell and fills
 * up to it. A call that lands on a filled cell writes nothing, so frequent calls cost little
 * output.
 */
#include "frame/progress.h"

#include <cmath>

#include "frame/notice.h"
#include "platform/console/console.h"

namespace frame {

int ProgressBar::CellFor(double count, double total) {
  if (total == 0 || !std::isfinite(count) || !std::isfinite(total)) return 0;
  // 1 of 40 gives 1.5 and so cell 2; 1 of 24 gives 2.5 and also cell 2.
  double cell = std::nearbyint(static_cast<double>(kCells) * count / total);  // ties to even
  // Clamped before the cast, as a double beyond the range of int has no defined conversion; -1 and
  // 61 both lie outside the bar, so Advance ignores them.
  if (cell < -1 || cell > kCells + 1) return cell < 0 ? -1 : kCells + 1;
  return static_cast<int>(cell);
}

void ProgressBar::WriteCell(int i, char c) {
  cells_[static_cast<size_t>(i)] = c;
  PrintAt(ProgressRow, kFirstColumn - 1 + i, std::string(1, c));
}

void ProgressBar::Draw(const std::string& label) {
  PrintAt(ProgressRow - 1, 30, label);
  console::ShowCursor(false);
  for (int i = 1; i <= kCells; ++i) WriteCell(i, kEmpty);
  console::ShowCursor(false);
  LastCell = 1;
}

void ProgressBar::Advance(double count, double total) {
  int cell = CellFor(count, total);
  if (cell < 1 || cell > kCells) return;
  if (cells_[static_cast<size_t>(cell)] != kEmpty) return;
  console::ShowCursor(false);
  if (cell > LastCell) {
    for (int i = LastCell; i <= cell; ++i) WriteCell(i, kFilled);
  }
  LastCell = static_cast<int16_t>(cell);
  WriteCell(cell, kFilled);
}

}  // namespace frame
