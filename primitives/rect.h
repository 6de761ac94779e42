// Screen rectangles: box outlines in four line styles or any character, painting one
// attribute over a rectangle (shadows, highlight bars), blanking, saving the cells under a
// widget and putting them back, and scrolling a rectangle's contents in four directions.
// All write straight into video memory through the cell primitives of video.h; none moves
// the text cursor. Rectangles are top, left, bottom, right, 1-based and inclusive.
#pragma once
#include <cstdint>
#include <span>

namespace prim {

// Box styles; any other value draws all six parts with the value's low byte.
constexpr int16_t kBoxSingle = 1;
constexpr int16_t kBoxDouble = 2;
constexpr int16_t kBoxDoubleHorizontal = 3;  // double horizontal, single vertical lines
constexpr int16_t kBoxDoubleVertical = 4;    // single horizontal, double vertical lines

// The six line characters of a box (code page 437), for the widgets that draw their frames
// a row at a time.
struct BoxChars {
  char topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};
// The characters of a style; any other value gives its low byte for all six.
constexpr BoxChars BoxCharsOf(int16_t style) {
  constexpr BoxChars kStyles[] = {
      {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'},  // 1 single
      {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'},  // 2 double
      {'\xD5', '\xCD', '\xB8', '\xB3', '\xD4', '\xBE'},  // 3 double horizontal, single vertical
      {'\xD6', '\xC4', '\xB7', '\xBA', '\xD3', '\xBD'},  // 4 single horizontal, double vertical
  };
  if (style >= kBoxSingle && style <= kBoxDoubleVertical) return kStyles[style - 1];
  const char c = static_cast<char>(style & 0xFF);
  return {c, c, c, c, c, c};
}

// A saved cell: character in the low byte, attribute in the high byte, as in video memory.
// A saved-cell buffer holds a rectangle's cells row by row, top row first, each row left to
// right, with no gaps and no header: RectCellCount cells.
using SavedCell = uint16_t;

// Page arguments: -1 (or any value whose low byte is 255) is the active page, any other
// value is taken by its low byte. Attribute 255 (kKeepAttribute) on the routines that write
// characters writes the characters only.
//
// Every routine ignores a rectangle with top below bottom or left right of right, and never
// writes a cell outside the screen (rows and columns of the current mode) or outside video
// memory: the parts of a rectangle that lie off the screen are skipped.

// The outline of the rectangle; the interior is untouched. Boxes are meant to be at least
// 3 x 3; a box of one row draws its top edge only, one of one column its left-hand corners
// and verticals.
void DrawBoxOnPage(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
                   int16_t attribute, int16_t page);
void DrawBoxPage0(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
                  int16_t attribute);

// Gives every cell the attribute, characters untouched; 255 is written like any other value.
// PaintAttrRect works on the active page with the mouse pointer hidden meanwhile; the other
// two leave the pointer alone.
void PaintAttrRect(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute);
void PaintAttrRectOnPage(int16_t top, int16_t left, int16_t bottom, int16_t right,
                         int16_t attribute, int16_t page);
void PaintAttrRectPage0(int16_t top, int16_t left, int16_t bottom, int16_t right,
                        int16_t attribute);

// A blank (character 32) with the attribute into every cell of page 0; with 255 the blanks
// only.
void ClearRectPage0(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute);

// Copies the rectangle's cells of the active page into `buffer` (mouse pointer hidden
// meanwhile). A buffer smaller than the rectangle is refused: false, nothing copied. Cells
// of the rectangle that lie off the screen leave their buffer cells as they were.
bool SaveRect(int16_t top, int16_t left, int16_t bottom, int16_t right,
              std::span<SavedCell> buffer);
// Copies the cells back into the rectangle of the active page (mouse pointer hidden
// meanwhile); a buffer smaller than the rectangle is refused: false, nothing written.
bool RestoreRect(int16_t top, int16_t left, int16_t bottom, int16_t right,
                 std::span<const SavedCell> buffer);
// The same from a larger image whose rows start `pitch` cells apart; `buffer` starts at the
// first cell to copy. Refused (false) when the image does not hold every row or pitch < 0.
bool RestoreRectPitch(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t pitch,
                      std::span<const SavedCell> buffer);

// (bottom - top + 1) x (right - left + 1), both factors taken as 8-bit values.
uint16_t RectCellCount(int16_t top, int16_t left, int16_t bottom, int16_t right);

// Moves the rectangle's contents by n rows or columns on a page; the n vacated rows or
// columns get blank characters and keep their attributes. n = 0 (or below) does nothing; n
// at least the rectangle's height (width) blanks it all. A rectangle that reaches off the
// screen is scrolled only in its on-screen part.
void ScrollRectUp(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                  int16_t page);
void ScrollRectDown(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                    int16_t page);
void ScrollRectLeft(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                    int16_t page);
void ScrollRectRight(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t n,
                     int16_t page);

}  // namespace prim
