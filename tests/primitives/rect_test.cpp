// Boxes, attribute painting, blanking, saving and restoring, and scrolling, read back from
// the headless screen.
#include "primitives/rect.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/host/headless_host.h"
#include "primitives/mouse.h"
#include "primitives/video.h"

namespace {

// Exercises the rectangle routines on emulated colour text memory and reads the cells back.
// Rectangles are given as top, left, bottom, right, counted from 1 and inclusive. The fixture
// fills page 0 with a known pattern; a test then draws, compares the cells that should change and
// calls ExpectPatternOutside for those that should not. Tests on another page fill that page
// themselves first. The last test builds its own machine for another adapter and counts port reads
// instead.
constexpr uint16_t kColourSegment = 0xB800;

// The test library builds a new fixture for each test, so no test sees cells, modes or pages left
// by another.
class RectTest : public ::testing::Test {
 protected:
  RectTest() {
    prim::ResetVideoState();
    FillPattern(0);
  }

  // Every cell of page `page` gets a character and attribute of its own, so a cell written
  // by mistake shows.
  void FillPattern(int page) {
    // The pattern covers 25 rows of 80, which is 4000 of the 4096 bytes between one page and the
    // next.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) Poke(page, row, column, PatternCell(row, column));
  }
  static uint16_t PatternCell(int row, int column) {
    // Characters stay within A to Z, so they can't be mistaken for blanks or box characters, and
    // attributes within 0x10 to 0x6F. Neighbouring cells differ in both, so a shift by one row or
    // column shows. Cell (1, 1) gives 8, hence 'I', and attribute 0x14.
    const auto character = static_cast<uint8_t>('A' + (row * 7 + column) % 26);
    const auto attribute = static_cast<uint8_t>(0x10 + (row * 3 + column) % 0x60);
    return static_cast<uint16_t>(character | attribute << 8);
  }
  static uint16_t Cell(uint8_t character, uint8_t attribute) {
    return static_cast<uint16_t>(character | attribute << 8);
  }
  // Segments count in units of 16 bytes, so 0x100 is one page of 4096 bytes; page 1 starts at
  // 0xB900.
  static uint16_t PageSeg(int page) { return static_cast<uint16_t>(kColourSegment + page * 0x100); }
  void Poke(int page, int row, int column, uint16_t cell) {
    pc.machine().memory().write16(PageSeg(page), Offset(row, column), cell);
  }
  uint16_t Peek(int page, int row, int column) {
    return pc.machine().memory().read16(PageSeg(page), Offset(row, column));
  }
  // A row takes 160 bytes, two for each cell: row 2, column 3 is at 160 + 4 = 164.
  static uint16_t Offset(int row, int column) {
    return static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2);
  }
  // Expects every cell of page `page` outside rows top..bottom, columns left..right to hold
  // the pattern still.
  void ExpectPatternOutside(int page, int top, int left, int bottom, int right) {
    // Bounds of 0, 0, 0, 0 exclude no cell, as rows and columns start at 1; callers pass them to
    // check the whole page. The assertion leaves only this helper at the first mismatch, and the
    // calling test goes on.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        if (row >= top && row <= bottom && column >= left && column <= right) continue;
        ASSERT_EQ(Peek(page, row, column), PatternCell(row, column))
            << "row " << row << " column " << column;
      }
  }

  // Being a member, the machine is built before the constructor body runs, which resets the video
  // state and writes to its memory.
  host::HeadlessPc pc;
};

struct BoxCase {
  const char* name;
  int16_t style;
  uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};

// Styles 1 to 4 choose a set of line characters; the other styles listed are drawn as a character
// taken from their low byte, so 0x1B0 gives 0xB0. A box of 3 x 3 is the smallest with an inner
// cell, and that cell must stay as it was.
TEST_F(RectTest, BoxOutlinesByStyleLeaveTheInnerCell) {
  const BoxCase cases[] = {
      {"single", 1, 0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
      {"double", 2, 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
      {"double horizontal", 3, 0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
      {"double vertical", 4, 0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
      {"solid frame", 219, 219, 219, 219, 219, 219, 219},
      {"low byte of another value", 0x1B0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The pattern is laid anew for each case, or the frame of the case before would hide a cell
    // that was not drawn.
    FillPattern(0);
    prim::DrawBoxOnPage(5, 10, 7, 12, c.style, 0x1E, prim::kActivePage);
    EXPECT_EQ(Peek(0, 5, 10), Cell(c.topLeft, 0x1E));
    EXPECT_EQ(Peek(0, 5, 11), Cell(c.horizontal, 0x1E));
    EXPECT_EQ(Peek(0, 5, 12), Cell(c.topRight, 0x1E));
    EXPECT_EQ(Peek(0, 6, 10), Cell(c.vertical, 0x1E));
    EXPECT_EQ(Peek(0, 6, 11), PatternCell(6, 11)) << "inner cell";
    EXPECT_EQ(Peek(0, 6, 12), Cell(c.vertical, 0x1E));
    EXPECT_EQ(Peek(0, 7, 10), Cell(c.bottomLeft, 0x1E));
    EXPECT_EQ(Peek(0, 7, 11), Cell(c.horizontal, 0x1E));
    EXPECT_EQ(Peek(0, 7, 12), Cell(c.bottomRight, 0x1E));
    ExpectPatternOutside(0, 5, 10, 7, 12);
  }
}

TEST_F(RectTest, BoxOfBlanksErasesAnOutlineAndKeepAttributeKeepsEveryAttribute) {
  prim::DrawBoxOnPage(2, 3, 6, 20, prim::kBoxDouble, 0x4F, prim::kActivePage);
  // Style 32 is outside the line styles and so draws the blank character, which makes the same
  // call an eraser. The attribute 0x4F from the first box must survive it.
  prim::DrawBoxOnPage(2, 3, 6, 20, 32, prim::kKeepAttribute, prim::kActivePage);
  EXPECT_EQ(pc.RowText(2, 3, 20), std::string(18, ' '));
  EXPECT_EQ(pc.RowText(6, 3, 20), std::string(18, ' '));
  EXPECT_EQ(pc.Char(4, 3), ' ');
  EXPECT_EQ(pc.Char(4, 20), ' ');
  EXPECT_EQ(pc.Attr(2, 3), 0x4F) << "the erasing box kept the attribute";
  // The inside was touched by neither box and still holds the pattern from the constructor.
  EXPECT_EQ(pc.Char(4, 4), PatternCell(4, 4) & 0xFF);

  FillPattern(0);
  prim::DrawBoxPage0(1, 1, 25, 80, prim::kBoxSingle, -1);  // only the low byte counts
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(pc.Attr(row, column), PatternCell(row, column) >> 8);
  EXPECT_EQ(pc.Char(1, 1), 0xDA);
  EXPECT_EQ(pc.Char(25, 80), 0xD9);
}

// Pages 0 and 1 carry the same pattern and page 1 is active, so a write to the wrong page shows up
// on the other one. The page argument counts by its low byte, where 255 selects the active page.
TEST_F(RectTest, PagesFollowTheArgumentAndPage0IgnoresTheActivePage) {
  FillPattern(1);
  pc.machine().video().SetActivePage(1);
  prim::DrawBoxOnPage(1, 1, 3, 3, prim::kBoxSingle, 0x07, 255);  // low byte 255: active page
  EXPECT_EQ(Peek(1, 1, 1), Cell(0xDA, 0x07));
  prim::DrawBoxPage0(1, 1, 3, 3, prim::kBoxDouble, 0x07);
  EXPECT_EQ(Peek(0, 1, 1), Cell(0xC9, 0x07));
  EXPECT_EQ(Peek(1, 1, 1), Cell(0xDA, 0x07));
  prim::PaintAttrRectOnPage(10, 10, 10, 10, 0x5A, 0x100);  // low byte 0: page 0
  EXPECT_EQ(Peek(0, 10, 10) >> 8, 0x5A);
  EXPECT_EQ(Peek(1, 10, 10), PatternCell(10, 10));
  prim::PaintAttrRect(12, 12, 12, 12, 0x3C);  // the active page
  EXPECT_EQ(Peek(1, 12, 12) >> 8, 0x3C);
  EXPECT_EQ(Peek(0, 12, 12), PatternCell(12, 12));
}

// For the box routines a low byte of 255 means keep the attribute; the painting routine has no
// such case and stores 255 as it is.
TEST_F(RectTest, PaintingWritesAttribute255AndLeavesCharacters) {
  prim::PaintAttrRect(3, 5, 4, 8, 255);
  prim::PaintAttrRectPage0(10, 1, 10, 80, 0x70);
  for (int row = 3; row <= 4; ++row)
    for (int column = 5; column <= 8; ++column) {
      EXPECT_EQ(pc.Attr(row, column), 255);
      EXPECT_EQ(pc.Char(row, column), PatternCell(row, column) & 0xFF);
    }
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(pc.Attr(10, column), 0x70);
}

TEST_F(RectTest, ClearingWritesBlanksWithOrWithoutTheAttribute) {
  prim::ClearRectPage0(2, 2, 3, 5, 0x17);
  prim::ClearRectPage0(5, 2, 5, 5, prim::kKeepAttribute);
  EXPECT_EQ(pc.RowText(2, 2, 5), "    ");
  EXPECT_EQ(pc.Attr(3, 5), 0x17);
  EXPECT_EQ(pc.RowText(5, 2, 5), "    ");
  EXPECT_EQ(pc.Attr(5, 3), PatternCell(5, 3) >> 8);
  FillPattern(0);
  prim::ClearRectPage0(2, 2, 3, 5, 0x17);
  prim::ClearRectPage0(5, 2, 5, 5, prim::kKeepAttribute);
  // Rows 1, 4 and 6 border the two cleared blocks, so a rectangle one row too tall in either
  // direction is caught here.
  for (int row : {1, 4, 6})
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(Peek(0, row, column), PatternCell(row, column));
}

TEST_F(RectTest, SaveThenRestoreGivesBackCharactersAndAttributes) {
  ASSERT_EQ(prim::RectCellCount(8, 20, 17, 59), 400);
  std::vector<prim::SavedCell> saved(400);
  ASSERT_TRUE(prim::SaveRect(8, 20, 17, 59, saved));
  EXPECT_EQ(saved[0], PatternCell(8, 20));
  // The buffer holds the rectangle row by row, 40 cells to a row, so index 41 is the second row's
  // second cell.
  EXPECT_EQ(saved[41], PatternCell(9, 21));
  EXPECT_EQ(saved[399], PatternCell(17, 59));
  // Wiping the screen first means that the pattern found afterwards can only have come from the
  // buffer; the two cells just outside must stay wiped.
  prim::ClearRectPage0(1, 1, 25, 80, 0x00);
  ASSERT_TRUE(prim::RestoreRect(8, 20, 17, 59, saved));
  for (int row = 8; row <= 17; ++row)
    for (int column = 20; column <= 59; ++column)
      ASSERT_EQ(Peek(0, row, column), PatternCell(row, column));
  EXPECT_EQ(Peek(0, 7, 20), Cell(' ', 0));
  EXPECT_EQ(Peek(0, 8, 60), Cell(' ', 0));
}

TEST_F(RectTest, RestoreWithPitchReadsRowsOfALargerImage) {
  std::vector<prim::SavedCell> saved(12);
  ASSERT_TRUE(prim::SaveRect(4, 4, 6, 7, saved));
  FillPattern(0);
  prim::ClearRectPage0(4, 4, 6, 7, 0x00);
  // With the pitch equal to the width the rows lie end to end, as SaveRect stored them.
  ASSERT_TRUE(prim::RestoreRectPitch(4, 4, 6, 7, 4, saved));  // pitch = width
  for (int row = 4; row <= 6; ++row)
    for (int column = 4; column <= 7; ++column)
      ASSERT_EQ(Peek(0, row, column), PatternCell(row, column));

  // A 5-cell-wide image; the 2 x 2 rectangle starts at its cell (1, 1), 0-based.
  std::vector<prim::SavedCell> image(15);
  for (size_t i = 0; i < image.size(); ++i) image[i] = Cell(static_cast<uint8_t>('a' + i), 0x20);
  // Cell (1, 1) of the image has index 1 * 5 + 1 = 6, the letter 'g'. The next row starts one
  // pitch later at index 11, the letter 'l'.
  ASSERT_TRUE(prim::RestoreRectPitch(20, 30, 21, 31, 5, std::span(image).subspan(6)));
  EXPECT_EQ(pc.RowText(20, 30, 31), "gh");
  EXPECT_EQ(pc.RowText(21, 30, 31), "lm");
}

TEST_F(RectTest, BuffersTooSmallAreRefusedAndNothingIsTouched) {
  // The rectangle has 10 x 40 = 400 cells, so 399 is the largest size that must be refused. The
  // filler value shows that no part was saved before the refusal.
  std::vector<prim::SavedCell> small(399, 0xABCD);
  EXPECT_FALSE(prim::SaveRect(8, 20, 17, 59, small));
  EXPECT_EQ(small.front(), 0xABCD);
  EXPECT_EQ(small.back(), 0xABCD);
  EXPECT_FALSE(prim::RestoreRect(8, 20, 17, 59, small));
  // Three rows 10 apart end at cell 2 x 10 + 4; one cell short.
  std::vector<prim::SavedCell> image(23);
  EXPECT_FALSE(prim::RestoreRectPitch(1, 1, 3, 4, 10, image));
  // A pitch of -1 needs a refusal of its own: by the same sum, 2 x -1 + 4 = 2 cells would seem to
  // fit.
  EXPECT_FALSE(prim::RestoreRectPitch(1, 1, 3, 4, -1, image));
  ExpectPatternOutside(0, 0, 0, 0, 0);
}

TEST_F(RectTest, InvertedRectanglesDoNothing) {
  // The buffer could hold a full screen, so the refusals below can't be put down to its size.
  std::vector<prim::SavedCell> buffer(2000, 0x1111);
  prim::DrawBoxOnPage(10, 10, 8, 20, prim::kBoxSingle, 0x07, prim::kActivePage);
  prim::DrawBoxPage0(10, 20, 12, 10, prim::kBoxSingle, 0x07);
  prim::PaintAttrRect(10, 10, 9, 10, 0x07);
  prim::ClearRectPage0(10, 11, 10, 10, 0x07);
  EXPECT_FALSE(prim::SaveRect(10, 10, 9, 10, buffer));
  EXPECT_FALSE(prim::RestoreRect(10, 10, 9, 10, buffer));
  prim::ScrollRectUp(10, 10, 9, 20, 1, prim::kActivePage);
  prim::ScrollRectRight(10, 20, 12, 10, 1, prim::kActivePage);
  EXPECT_EQ(buffer[0], 0x1111);
  ExpectPatternOutside(0, 0, 0, 0, 0);
}

TEST_F(RectTest, RectanglesReachingOffTheScreenAreClipped) {
  FillPattern(1);
  // Page 0 ends at 25 * 160 = 4000 and page 1 starts at 4096. A write running past row 25 lands in
  // this gap or on page 1, so both are compared at the end.
  std::vector<uint8_t> gap;  // the bytes after row 25 of page 0, up to page 1
  for (uint16_t off = 4000; off < 4096; ++off)
    gap.push_back(pc.machine().memory().read8(kColourSegment, off));
  prim::DrawBoxOnPage(24, 79, 27, 84, prim::kBoxSingle, 0x07, prim::kActivePage);
  EXPECT_EQ(Peek(0, 24, 79), Cell(0xDA, 0x07));
  // The bottom edge would be on row 27, so row 25 shows a piece of the side and not a corner.
  EXPECT_EQ(Peek(0, 25, 79), Cell(0xB3, 0x07));
  prim::PaintAttrRect(0, 0, 30, 90, 0x11);
  prim::ClearRectPage0(-5, -5, 40, 100, 0x22);
  prim::ScrollRectDown(20, 70, 40, 90, 2, prim::kActivePage);
  // The rectangle is 4 rows of 12 columns, but only rows 24 and 25 and columns 75 to 80 are on the
  // screen. Clipping doesn't pack the buffer: index 11 still stands for column 86 of the first
  // row.
  std::vector<prim::SavedCell> buffer(4 * 12, 0x3333);
  EXPECT_TRUE(prim::SaveRect(24, 75, 27, 86, buffer));
  EXPECT_EQ(buffer[0], Cell(' ', 0x22));
  EXPECT_EQ(buffer[11], 0x3333) << "off-screen cells leave the buffer as it was";
  EXPECT_EQ(buffer[47], 0x3333);
  // The untouched 0x3333 cells are in the buffer when it is restored, and they must not reach
  // memory either.
  EXPECT_TRUE(prim::RestoreRect(24, 75, 27, 86, buffer));
  for (uint16_t off = 4000; off < 4096; ++off)
    ASSERT_EQ(pc.machine().memory().read8(kColourSegment, off), gap[off - 4000]) << off;
  ExpectPatternOutside(1, 0, 0, 0, 0);
}

TEST_F(RectTest, TheScreenReachesRow50InA50RowMode) {
  // The rows must be raised first, since rows beyond the current screen are clipped away.
  ASSERT_TRUE(pc.machine().SetRows(50));
  prim::DrawBoxOnPage(48, 1, 50, 3, prim::kBoxSingle, 0x07, prim::kActivePage);
  EXPECT_EQ(pc.Char(50, 1), 0xC0);
  EXPECT_EQ(pc.Char(50, 3), 0xD9);
  std::vector<prim::SavedCell> saved(3);
  ASSERT_TRUE(prim::SaveRect(50, 1, 50, 3, saved));
  EXPECT_EQ(saved[1], Cell(0xC4, 0x07));
}

TEST_F(RectTest, ScrollUpByOneKeepsTheVacatedRowsAttributes) {
  prim::ScrollRectUp(2, 1, 24, 80, 1, prim::kActivePage);
  for (int row = 2; row <= 23; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(Peek(0, row, column), PatternCell(row + 1, column));
  // Row 24 has moved to row 23, characters and attributes both, but its old attributes also stay
  // behind under the blanks.
  for (int column = 1; column <= 80; ++column)
    ASSERT_EQ(Peek(0, 24, column), Cell(' ', PatternCell(24, column) >> 8));
  ExpectPatternOutside(0, 2, 1, 24, 80);
}

// The scroll routines share one signature, top, left, bottom, right, distance and page, so a
// function pointer lets one loop run all four directions.
struct ScrollCase {
  const char* name;
  void (*scroll)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t);
  int16_t n;
  const char* rows[3];  // rows 1 to 3, columns 1 to 4, after the scroll
};

// A distance of 0 changes nothing, and one equal to or above the height or width blanks the whole
// rectangle. The value 32767 is the largest int16_t, so sums made with it must not wrap.
TEST_F(RectTest, ScrollsMoveByNAndBlankTheVacatedCells) {
  const ScrollCase cases[] = {
      {"up 1", prim::ScrollRectUp, 1, {"efgh", "ijkl", "    "}},
      {"down 2", prim::ScrollRectDown, 2, {"    ", "    ", "abcd"}},
      {"left 1", prim::ScrollRectLeft, 1, {"bcd ", "fgh ", "jkl "}},
      {"right 3", prim::ScrollRectRight, 3, {"   a", "   e", "   i"}},
      {"right 1", prim::ScrollRectRight, 1, {" abc", " efg", " ijk"}},
      {"up by the height", prim::ScrollRectUp, 3, {"    ", "    ", "    "}},
      {"down beyond the height", prim::ScrollRectDown, 200, {"    ", "    ", "    "}},
      {"left beyond the width", prim::ScrollRectLeft, 5, {"    ", "    ", "    "}},
      {"right beyond the width", prim::ScrollRectRight, 32767, {"    ", "    ", "    "}},
      {"up 0", prim::ScrollRectUp, 0, {"abcd", "efgh", "ijkl"}},
      {"down 0", prim::ScrollRectDown, 0, {"abcd", "efgh", "ijkl"}},
      {"left 0", prim::ScrollRectLeft, 0, {"abcd", "efgh", "ijkl"}},
      {"right 0", prim::ScrollRectRight, 0, {"abcd", "efgh", "ijkl"}},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    FillPattern(0);
    // The block holds "abcd", "efgh" and "ijkl", and each cell has an attribute that tells its
    // place: row 2, column 3 is 'g' with 2 * 16 + 3 = 35.
    for (int row = 1; row <= 3; ++row)
      for (int column = 1; column <= 4; ++column)
        Poke(0, row, column,
             Cell(static_cast<uint8_t>('a' + (row - 1) * 4 + column - 1),
                  static_cast<uint8_t>(row * 16 + column)));
    c.scroll(1, 1, 3, 4, c.n, prim::kActivePage);
    for (int row = 1; row <= 3; ++row) {
      EXPECT_EQ(pc.RowText(row, 1, 4), c.rows[row - 1]) << "row " << row;
      for (int column = 1; column <= 4; ++column) {
        // The block held letters only, so a blank can only be a vacated cell. Its attribute must
        // be the one first stored at that place.
        if (pc.Char(row, column) == ' ') {
          EXPECT_EQ(pc.Attr(row, column), row * 16 + column) << "blanked cell kept its attribute";
        }
      }
    }
    ExpectPatternOutside(0, 1, 1, 3, 4);
  }
}

TEST_F(RectTest, ScrollsTakeTheirPage) {
  FillPattern(2);
  // Moving by the full width of 80 blanks all of page 2, while page 0 must keep its pattern.
  prim::ScrollRectLeft(1, 1, 25, 80, 80, 2);
  EXPECT_EQ(Peek(2, 1, 1), Cell(' ', PatternCell(1, 1) >> 8));
  EXPECT_EQ(Peek(2, 25, 80), Cell(' ', PatternCell(25, 80) >> 8));
  ExpectPatternOutside(0, 0, 0, 0, 0);
}

// The height and the width are each cut to a byte before they are multiplied, so 256 rows count as
// 0. The product itself is not cut: 255 * 255 = 65025 is more than an int16_t can hold.
TEST_F(RectTest, CellCountTakesBothFactorsAsBytes) {
  EXPECT_EQ(prim::RectCellCount(1, 1, 25, 80), 2000);
  EXPECT_EQ(prim::RectCellCount(5, 10, 7, 12), 9);
  EXPECT_EQ(prim::RectCellCount(1, 1, 255, 255), 65025);
  EXPECT_EQ(prim::RectCellCount(1, 1, 256, 1), 0);
}

TEST_F(RectTest, RoutinesThatHideThePointerShowItAgain) {
  int16_t status = 0;
  // The reset is needed for the show to take effect; otherwise the pointer would be hidden from
  // the start.
  prim::MouseReset(status);
  ASSERT_EQ(status, -1);
  prim::MouseShow();
  ASSERT_TRUE(pc.machine().mouse().PointerVisible());
  std::vector<prim::SavedCell> buffer(4);
  prim::PaintAttrRect(1, 1, 2, 2, 0x07);
  prim::SaveRect(1, 1, 2, 2, buffer);
  prim::RestoreRect(1, 1, 2, 2, buffer);
  prim::RestoreRectPitch(1, 1, 2, 2, 2, buffer);
  // A routine that hid the pointer without showing it again would leave the count below 0.
  EXPECT_EQ(pc.machine().mouse().Visibility(), 0);
}

TEST(RectSnowTest, TheColourGraphicsAdapterWaitsForARetraceOnEveryAccess) {
  host::HeadlessPc pc(3);
  // The video state must be reset for the new machine, as the drawing routines choose by adapter
  // whether to wait.
  prim::ResetVideoState();
  ASSERT_EQ(prim::DetectVideoAdapter(), 3);
  // Each wait reads the status port at least twice and, with its toggling retrace bit,
  // at most four times.
  struct Case {
    const char* name;
    // Lambdas that capture nothing convert to plain function pointers, so each builds whatever
    // buffer it needs inside.
    void (*run)();
    uint32_t accesses;
  };
  const Case cases[] = {
      {"paint 2 x 4", [] { prim::PaintAttrRect(1, 1, 2, 4, 0x70); }, 8},
      {"save 3 x 4",
       [] {
         std::vector<prim::SavedCell> b(12);
         prim::SaveRect(1, 1, 3, 4, b);
       },
       12},
      {"box 3 x 3", [] { prim::DrawBoxPage0(1, 1, 3, 3, prim::kBoxSingle, 7); }, 8},
      {"scroll 3 x 4 up 1", [] { prim::ScrollRectUp(1, 1, 3, 4, 1, prim::kActivePage); }, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter runs on for the life of the machine, so each case is measured as a difference.
    // Painting 8 cells must take 16 to 32 reads.
    const uint32_t before = pc.machine().PortReads();
    c.run();
    const uint32_t reads = pc.machine().PortReads() - before;
    EXPECT_GE(reads, 2 * c.accesses);
    EXPECT_LE(reads, 4 * c.accesses);
  }
}

}  // namespace
