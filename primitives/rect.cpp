// Screen rectangles: boxes, attribute painting, blanking, saving and restoring the cells
// under a widget, and scrolling. Every access to video memory goes through the cell
// primitives (one retrace wait each when the snow-wait port is set); the geometry is taken
// from the video services on every call.
#include "primitives/rect.h"

#include <algorithm>

#include "primitives/mouse.h"
#include "primitives/screen_page.h"
#include "primitives/video.h"

namespace prim {
namespace {

// Turns 1-based inclusive rectangles into per-cell reads and writes on a ScreenPage that each
// public routine opens afresh, so no state is kept between calls. Drawing, painting, saving and
// restoring walk the whole rectangle and rely on the page to drop off-screen cells. Scrolling
// clips first, because a CopyCells run that leaves the screen is dropped whole. The routines that
// hide the mouse pointer show it again before they return, and the buffer checks come before the
// hiding.
constexpr uint8_t kBlank = 32;

bool Inverted(int top, int left, int bottom, int right) { return top > bottom || left > right; }

// Only the attribute's low byte decides, so -1 keeps the existing colours just as 255 does.
void PutBoxCell(const ScreenPage& page, int row, int column, uint8_t character,
                int16_t attribute) {
  if (IsKeepAttribute(attribute)) {
    page.PokeChar(row, column, character);
  } else {
    page.PokeCell(row, column, MakeCell(character, attribute));
  }
}

void DrawBox(const ScreenPage& page, int top, int left, int bottom, int right, int16_t style,
             int16_t attribute) {
  if (Inverted(top, left, bottom, right)) return;
  const BoxChars c = BoxCharsOf(style);
  auto put = [&](int row, int column, char character) {
    PutBoxCell(page, row, column, static_cast<uint8_t>(character), attribute);
  };
  auto edgeRow = [&](int row, char first, char last) {
    put(row, left, first);
    for (int column = left + 1; column < right; ++column) put(row, column, c.horizontal);
    // In a one-column box the right corner would land on the left one and replace it.
    if (right > left) put(row, right, last);
  };
  edgeRow(top, c.topLeft, c.topRight);
  for (int row = top + 1; row < bottom; ++row) {
    put(row, left, c.vertical);
    if (right > left) put(row, right, c.vertical);
  }
  // A one-row box stops here, otherwise the bottom corners would overwrite the top edge.
  if (bottom > top) edgeRow(bottom, c.bottomLeft, c.bottomRight);
}

void PaintAttrs(const ScreenPage& page, int top, int left, int bottom, int right,
                int16_t attribute) {
  if (Inverted(top, left, bottom, right)) return;
  // There is no keep-attribute test here, so 255 really is painted.
  const auto attr = static_cast<uint8_t>(attribute & 0xFF);
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) page.PokeAttr(row, column, attr);
}

// Copies rows of the rectangle from the buffer, row i starting at i x pitch.
void CopyIn(const ScreenPage& page, int top, int left, int bottom, int right, size_t pitch,
            std::span<const SavedCell> buffer) {
  const size_t width = static_cast<size_t>(right - left + 1);
  for (int row = top; row <= bottom; ++row) {
    const size_t start = static_cast<size_t>(row - top) * pitch;
    for (size_t i = 0; i < width; ++i)
      page.PokeCell(row, left + static_cast<int>(i), buffer[start + i]);
  }
}

// Call only after Inverted has said no: a negative height or width would wrap to a huge size_t.
size_t CellsOf(int top, int left, int bottom, int right) {
  return static_cast<size_t>(bottom - top + 1) * static_cast<size_t>(right - left + 1);
}

// The on-screen part of a rectangle; false when nothing of it is on the screen.
bool ClipToScreen(const ScreenPage& page, int& top, int& left, int& bottom, int& right) {
  if (!page.valid()) return false;
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, page.rows());
  right = std::min(right, page.columns());
  return !Inverted(top, left, bottom, right);
}

// Writes characters only, which is why vacated cells keep the colours they had before the scroll.
void BlankCells(const ScreenPage& page, int row, int firstColumn, int lastColumn) {
  for (int column = firstColumn; column <= lastColumn; ++column)
    page.PokeChar(row, column, kBlank);
}

}  // namespace

void DrawBoxOnPage(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
                   int16_t attribute, int16_t page) {
  DrawBox(ScreenPage::Open(page), top, left, bottom, right, style, attribute);
}

void DrawBoxPage0(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
                  int16_t attribute) {
  DrawBox(ScreenPage::Open(0), top, left, bottom, right, style, attribute);
}

void PaintAttrRect(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute) {
  MouseHide();
  PaintAttrs(ScreenPage::Open(kActivePage), top, left, bottom, right, attribute);
  MouseShow();
}

void PaintAttrRectOnPage(int16_t top, int16_t left, int16_t bottom, int16_t right,
                         int16_t attribute, int16_t page) {
  PaintAttrs(ScreenPage::Open(page), top, left, bottom, right, attribute);
}

void PaintAttrRectPage0(int16_t top, int16_t left, int16_t bottom, int16_t right,
                        int16_t attribute) {
  PaintAttrs(ScreenPage::Open(0), top, left, bottom, right, attribute);
}

void ClearRectPage0(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute) {
  if (Inverted(top, left, bottom, right)) return;
  const ScreenPage page = ScreenPage::Open(0);
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      PutBoxCell(page, row, column, kBlank, attribute);
}

bool SaveRect(int16_t top, int16_t left, int16_t bottom, int16_t right,
              std::span<SavedCell> buffer) {
  // The inverted test must come first, since it guards the arithmetic in CellsOf.
  if (Inverted(top, left, bottom, right) || buffer.size() < CellsOf(top, left, bottom, right))
    return false;
  MouseHide();
  const ScreenPage page = ScreenPage::Open(kActivePage);
  size_t i = 0;
  // The index advances for off-screen cells too, so RestoreRect with the same corners puts each
  // cell back where it came from.
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column, ++i)
      page.PeekCell(row, column, buffer[i]);
  MouseShow();
  return true;
}

// Treats the buffer as an image exactly as wide as the rectangle; all refusals are left to
// RestoreRectPitch.
bool RestoreRect(int16_t top, int16_t left, int16_t bottom, int16_t right,
                 std::span<const SavedCell> buffer) {
  return RestoreRectPitch(top, left, bottom, right, static_cast<int16_t>(right - left + 1),
                          buffer);
}

bool RestoreRectPitch(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t pitch,
                      std::span<const SavedCell> buffer) {
  // A negative pitch has to be refused before the casts to size_t below.
  if (Inverted(top, left, bottom, right) || pitch < 0) return false;
  const auto rows = static_cast<size_t>(bottom - top + 1);
  const auto width = static_cast<size_t>(right - left + 1);
  // The last row needs only its width, not a full pitch: 3 rows of 10 cells at pitch 80 need 2 x
  // 80 + 10 = 170 cells. Pitch 0 is accepted and repeats the first row on every line.
  const size_t needed = (rows - 1) * static_cast<size_t>(pitch) + width;
  if (buffer.size() < needed) return false;
  MouseHide();
  CopyIn(ScreenPage::Open(kActivePage), top, left, bottom, right, static_cast<size_t>(pitch),
         buffer);
  MouseShow();
  return true;
}

uint16_t RectCellCount(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  // Each factor wraps at 256, so a height of 256 counts as 0. The product is at most 255 x 255 =
  // 65025 and fits the result.
  const auto rows = static_cast<uint8_t>(bottom - top + 1);
  const auto columns = static_cast<uint8_t>(right - left + 1);
  return static_cast<uint16_t>(rows * columns);
}

void ScrollRectUp(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                  int16_t page) {
  if (n <= 0) return;
  const ScreenPage p = ScreenPage::Open(page);
  int t = top, l = left, b = bottom, r = right;
  if (!ClipToScreen(p, t, l, b, r)) return;
  // Rows that survive, counted after clipping. Without the floor of 0, a large n would make the
  // blanking below start above the rectangle.
  const int moved = std::max(0, b - t + 1 - n);
  // Top row first, so each source is read before it is overwritten. With rows 5 to 10 and n = 2,
  // row 7 goes to 5 and finally 10 to 8, then rows 9 and 10 are blanked.
  for (int i = 0; i < moved; ++i) p.CopyCells(t + i + n, l, t + i, l, r - l + 1, false);
  for (int row = t + moved; row <= b; ++row) BlankCells(p, row, l, r);
}

void ScrollRectDown(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                    int16_t page) {
  if (n <= 0) return;
  const ScreenPage p = ScreenPage::Open(page);
  int t = top, l = left, b = bottom, r = right;
  if (!ClipToScreen(p, t, l, b, r)) return;
  const int moved = std::max(0, b - t + 1 - n);
  // Bottom row first, the mirror of scrolling up: with rows 5 to 10 and n = 2, row 8 goes to 10
  // and finally 5 to 7, leaving 6 and 5 to blank.
  for (int i = 0; i < moved; ++i) p.CopyCells(b - i - n, l, b - i, l, r - l + 1, false);
  for (int row = b - moved; row >= t; --row) BlankCells(p, row, l, r);
}

void ScrollRectLeft(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                    int16_t page) {
  if (n <= 0) return;
  const ScreenPage p = ScreenPage::Open(page);
  int t = top, l = left, b = bottom, r = right;
  if (!ClipToScreen(p, t, l, b, r)) return;
  const int moved = std::max(0, r - l + 1 - n);
  for (int row = t; row <= b; ++row) {
    // The runs overlap within one row, and copying first cell first is right for a move to the
    // left. Columns 1 to 10 with n = 3 copy 4 to 10 onto 1 to 7, then blank 8 to 10.
    if (moved > 0) p.CopyCells(row, l + n, row, l, moved, false);
    BlankCells(p, row, l + moved, r);
  }
}

void ScrollRectRight(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                     int16_t page) {
  if (n <= 0) return;
  const ScreenPage p = ScreenPage::Open(page);
  int t = top, l = left, b = bottom, r = right;
  if (!ClipToScreen(p, t, l, b, r)) return;
  const int moved = std::max(0, r - l + 1 - n);
  for (int row = t; row <= b; ++row) {
    // Copies the last cell first, because a forward copy would overwrite source cells not yet
    // read. Columns 1 to 10 with n = 3 copy 1 to 7 onto 4 to 10, then blank 1 to 3.
    if (moved > 0) p.CopyCells(row, l, row, r - moved + 1, moved, true);
    BlankCells(p, row, l, r - moved);
  }
}

}  // namespace prim
