// Adapter detection against the eleven machines, page arithmetic, the attribute rules and
// the retrace wait, checked on emulated video memory.
#include "primitives/video.h"

#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "platform/pc/bios_data.h"
#include "primitives/mouse.h"

namespace {

using host::HeadlessPc;
using prim::Video;

// Row and column count from 0 here, while Char, Attr and RowText count from 1. A row is 80 cells
// of two bytes, so row 3, column 4 lies at 3 * 160 + 4 * 2 = 488. The low byte is the character,
// the high byte its attribute.
uint16_t CellAt(uint16_t segment, int row, int column) {
  return pc::M().memory().read16(segment, static_cast<uint16_t>(row * 160 + column * 2));
}

struct DetectionCase {
  int adapter;
  uint16_t segment;
  uint16_t snowWaitPort;
};

TEST(DetectVideoAdapter, EachMachineGivesItsCodeAndSecondCallTouchesNoHardware) {
  const DetectionCase cases[] = {
      {1, 0xB000, 0}, {2, 0xB000, 0}, {3, 0xB800, 0x3DA}, {4, 0xB000, 0},
      {5, 0xB800, 0}, {6, 0xB000, 0}, {7, 0xB800, 0},     {8, 0xB800, 0},
      {9, 0xB800, 0}, {10, 0xB800, 0}, {11, 0xB800, 0},
  };
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.adapter);
    HeadlessPc pc(c.adapter);
    // Code 0 means not yet detected. Each new machine has to start there, or the detection of the
    // previous pass would be taken over unchanged.
    EXPECT_EQ(Video().adapterCode, 0);
    EXPECT_EQ(prim::DetectVideoAdapter(), c.adapter);
    EXPECT_EQ(Video().videoSegment, c.segment);
    EXPECT_EQ(Video().snowWaitPort, c.snowWaitPort);

    // Both counters are taken after the first detection, so equality below proves that the second
    // call answered from the stored code.
    uint32_t ports = pc.machine().PortReads();
    uint32_t queries = pc.machine().video().QueryCount();
    // Even a changed controller byte does not make a later call look again.
    pc.machine().memory().write8(pc::bda::kSegment, pc::bda::kCrtcPort, 0x55);
    EXPECT_EQ(prim::DetectVideoAdapter(), c.adapter);
    EXPECT_EQ(pc.machine().PortReads(), ports);
    EXPECT_EQ(pc.machine().video().QueryCount(), queries);
  }
}

TEST(MonochromeController, TrueOnTheMachinesAtTheMonochromePortAndReadAfreshEachCall) {
  for (int adapter = 1; adapter <= 11; ++adapter) {
    SCOPED_TRACE(adapter);
    HeadlessPc pc(adapter);
    const bool mono = prim::MonochromeController();
    EXPECT_EQ(mono, adapter == 1 || adapter == 2 || adapter == 4 || adapter == 6);
    // The low byte of the controller port tells the two apart: 3B4h is monochrome, 3D4h is colour.
    // Writing the opposite one must turn the answer round, which a remembered result would not do.
    pc.machine().memory().write8(pc::bda::kSegment, pc::bda::kCrtcPort, mono ? 0xD4 : 0xB4);
    EXPECT_NE(prim::MonochromeController(), mono) << "read afresh from 0040:0063";
  }
}

TEST(DetectVideoAdapter, MonochromeRetraceThatNeverChangesIsSampled32769Times) {
  HeadlessPc plain(1);
  EXPECT_EQ(prim::DetectVideoAdapter(), 1);
  // One first sample to compare with, then 32768 more that all equal it before the search gives
  // up.
  EXPECT_EQ(plain.machine().PortReads(), 1u + 32768u);
}

TEST(DetectVideoAdapter, HerculesStopsAtTheFirstChange) {
  HeadlessPc hercules(2);
  EXPECT_EQ(prim::DetectVideoAdapter(), 2);
  // The second sample already differs from the first, so the loop ends there.
  EXPECT_EQ(hercules.machine().PortReads(), 2u);
}

TEST(GetVideoInfo, FollowsTheRowSwitchAndTheBiosData) {
  HeadlessPc pc(7);
  int16_t mode, page, pageSize, rows, columns;
  prim::GetVideoInfo(mode, page, pageSize, rows, columns);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(pageSize, 4096);
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(columns, 80);
  // 50 rows need 50 * 160 = 8000 bytes and the page size is given as 8192; 25 rows need 4000 and
  // give 4096.
  ASSERT_TRUE(pc.machine().SetRows(50));
  prim::GetVideoInfo(mode, page, pageSize, rows, columns);
  EXPECT_EQ(rows, 50);
  EXPECT_EQ(pageSize, 8192);

  HeadlessPc cga(3);  // no EGA information service: always 25 rows
  // If this byte were used, the answer would be 42 + 1 = 43 rows.
  cga.machine().memory().write8(pc::bda::kSegment, pc::bda::kRowsMinus1, 42);
  prim::GetVideoInfo(mode, page, pageSize, rows, columns);
  EXPECT_EQ(rows, 25);
}

TEST(PrintAtCursor, WritesAtTheCursorAndContinuesOnTheNextRow) {
  HeadlessPc pc;
  // The cursor is set from 0, so column 77 is screen column 78. Three letters fit in columns 78 to
  // 80 and the other two wrap to the start of the next row.
  pc.machine().video().SetCursorPosition(0, 2, 77);
  prim::PrintAtCursor("ABCDE", 0x1E);
  EXPECT_EQ(pc.RowText(3, 78, 80), "ABC");
  EXPECT_EQ(pc.RowText(4, 1, 2), "DE");
  EXPECT_EQ(pc.Attr(4, 2), 0x1E);
  uint8_t row, column;
  pc.machine().video().GetCursorPosition(0, row, column);
  EXPECT_EQ(row, 2);  // the cursor does not move
  EXPECT_EQ(column, 77);
}

TEST(PrintAtCursor, KeepAttributeLeavesAttributesAndZeroWritesBlackOnBlack) {
  HeadlessPc pc;
  prim::PrintAtRowColPage0("xyz", 1, 1, 0x4F);
  prim::PrintAtRowColPage0("ab", 1, 1, prim::kKeepAttribute);
  EXPECT_EQ(pc.RowText(1, 1, 3), "abz");
  EXPECT_EQ(pc.Attr(1, 1), 0x4F);
  EXPECT_EQ(pc.Attr(1, 2), 0x4F);
  prim::PrintAtRowColPage0("c", 1, 3, 0x1FF);  // only the low byte counts: keep
  EXPECT_EQ(pc.Attr(1, 3), 0x4F);
  // Zero is an attribute like others, not a sign for "none given"; a test for zero as "keep" would
  // leave 4Fh here.
  prim::PrintAtRowColPage0("d", 1, 1, 0);
  EXPECT_EQ(pc.Char(1, 1), 'd');
  EXPECT_EQ(pc.Attr(1, 1), 0);
}

TEST(PrintAtCursor, EmptyTextWritesNothingAndKeepsThePointerBalanced) {
  HeadlessPc pc;
  int16_t status;
  // After reset and show the pointer's counter stands at 0, which is visible. Printing has to hide
  // and show in pairs: one hide too many, in the empty or the one-letter print, would leave the
  // counter below 0 at the end.
  prim::MouseReset(status);
  prim::MouseShow();
  ASSERT_EQ(pc.machine().mouse().Visibility(), 0);
  uint16_t before = CellAt(0xB800, 0, 0);
  prim::PrintAtCursor("", 0x70);
  EXPECT_EQ(CellAt(0xB800, 0, 0), before);
  prim::PrintAtCursor("x", 0x70);
  EXPECT_EQ(pc.machine().mouse().Visibility(), 0);
}

TEST(PageArithmetic, PageNStartsNTimesPageSizeOver16ParagraphsOn) {
  HeadlessPc pc;
  pc.machine().video().SetCursorPosition(1, 0, 0);
  prim::PrintAtCursorOnPage("P1", 0x07, 1);
  // 4096 / 16 = 256 paragraphs, so page 1 starts at segment B900h.
  EXPECT_EQ(CellAt(0xB800 + 4096 / 16, 0, 0) & 0xFF, 'P');

  ASSERT_TRUE(pc.machine().SetRows(43));  // 6880 bytes a page, kept as 6912
  pc.machine().video().SetCursorPosition(2, 3, 4);
  prim::PrintAtCursorOnPage("Q", 0x07, 2);
  // 6912 / 16 = 432 paragraphs a page, so page 2 starts at B800h + 864 = BB60h. Using the bare
  // 6880 bytes would land 4 paragraphs too early.
  EXPECT_EQ(CellAt(static_cast<uint16_t>(0xB800 + 2 * (6912 / 16)), 3, 4) & 0xFF, 'Q');
  EXPECT_EQ(prim::PageSegment(0x102), 0xB800 + 2 * (6912 / 16));  // low byte of the page
}

TEST(PageArithmetic, ActivePageAndPage0Variants) {
  HeadlessPc pc;
  pc::VideoBios& bios = pc.machine().video();
  bios.SetActivePage(1);
  bios.SetCursorPosition(1, 4, 9);
  prim::PrintAtCursorOnPage("A", 0x07, prim::kActivePage);
  EXPECT_EQ(pc.Char(5, 10), 'A');  // the shown page is page 1
  // The text goes to the memory of page 0 but at the cursor of the shown page 1, row 4 and column
  // 9. The array call below uses page 0's own cursor instead.
  prim::PrintAtCursorPage0("B", 0x07);
  EXPECT_EQ(CellAt(0xB800, 4, 9) & 0xFF, 'B');
  prim::PrintArrayRowsPage0({"", "row"}, 1, 1, 1, 3, 0x07);  // at the page-0 cursor: 0, 0
  EXPECT_EQ(CellAt(0xB800, 0, 0) & 0xFF, 'r');
}

TEST(PrintArrayRows, CutsPadsAndBlanksEachRow) {
  HeadlessPc pc;
  pc.machine().video().SetCursorPosition(0, 9, 4);
  pc.machine().memory().write16(0xB800, 12 * 160 + 4 * 2, 0x4141);
  std::vector<std::string> lines = {"unused", "abcdefgh", "ab", "x"};
  // From element 1 on, three rows, each taking 4 characters from the 2nd: "abcdefgh" gives "bcde",
  // "ab" gives "b" and three blanks, "x" gives blanks. The fifth column read below lies outside
  // the width.
  prim::PrintArrayRowsOnPage(lines, 1, 3, 2, 4, 0x1F, prim::kActivePage);
  EXPECT_EQ(pc.RowText(10, 5, 9), "bcde ");
  EXPECT_EQ(pc.RowText(11, 5, 9), "b    ");  // padded to the width
  EXPECT_EQ(pc.RowText(12, 5, 9), "     ");  // start beyond the element: blanks
  EXPECT_EQ(pc.Attr(12, 8), 0x1F);
  EXPECT_EQ(pc.Char(13, 5), 'A');  // only `rows` rows
}

TEST(PrintAtRowColOnDisplay, DisplayTableSelectsMemoryAndWait) {
  HeadlessPc pc;  // adapter 7; the display argument alone decides
  pc::Machine& m = pc.machine();
  uint32_t reads = m.PortReads();
  // The sign of the display chooses the wait: -3 writes to B800h with it, 3 writes to the same
  // memory without reading a port.
  prim::PrintAtRowColOnDisplay("ab", 0x1E, -3, 2, 3);  // adapter 3: B800h with the wait
  EXPECT_EQ(CellAt(0xB800, 1, 2), 0x1E61);
  EXPECT_GE(m.PortReads() - reads, 4u);  // at least two status reads for each store
  EXPECT_EQ(Video().adapterCode, 0);     // no detection

  prim::PrintAtRowColOnDisplay("m", 0x07, -4, 1, 1);  // adapter 4: B000h
  EXPECT_EQ(m.memory().read8(0xB000, 0), 'm');
  reads = m.PortReads();
  prim::PrintAtRowColOnDisplay("c", 0x07, 3, 1, 1);
  EXPECT_EQ(m.PortReads(), reads);
  EXPECT_EQ(CellAt(0xB800, 0, 0) & 0xFF, 'c');

  // These numbers are not in the display table, so nothing may be written to either memory, not
  // even for 4, whose negative is valid.
  for (int16_t display : {0, 4, -12}) {
    prim::PrintAtRowColOnDisplay("Z", 0x07, display, 1, 1);
    EXPECT_NE(m.memory().read8(0xB000, 0), 'Z');
    EXPECT_NE(m.memory().read8(0xB800, 0), 'Z');
  }
}

TEST(RetraceWait, OnlyTheColourGraphicsAdapterWaitsAndOncePerAccess) {
  HeadlessPc cga(3);
  // Detection sets the port to wait on, so it must come before the print; its own port reads stay
  // out of the count taken next.
  prim::DetectVideoAdapter();
  uint32_t reads = cga.machine().PortReads();
  prim::PrintAtCursor("abc", 0x07);
  uint32_t waited = cga.machine().PortReads() - reads;
  EXPECT_GE(waited, 3u * 2u);
  // A wait takes two or three status reads. Waiting twice per character would take at least 3 * 4
  // = 12 reads and break this limit of 9.
  EXPECT_LE(waited, 3u * 3u);

  HeadlessPc vga(7);
  prim::DetectVideoAdapter();
  reads = vga.machine().PortReads();
  prim::PrintAtCursor("abc", 0x07);
  EXPECT_EQ(vga.machine().PortReads(), reads);
}

TEST(Colors, AttributeAndColourNumbersConvertBothWays) {
  struct Case {
    // Foregrounds from 16 up set the blink bit: 20 on 1 is 4 + 1 * 16 + 128 = 148.
    int16_t foreground, background, attribute;
  } cases[] = {{20, 1, 148}, {7, 0, 0x07}, {15, 7, 0x7F}, {31, 7, 0xFF}, {16, 0, 0x80}};
  for (const Case& c : cases) {
    EXPECT_EQ(prim::AttrFromColors(c.foreground, c.background), c.attribute);
    int16_t fg, bg;
    prim::ColorsFromAttr(c.attribute, fg, bg);
    EXPECT_EQ(fg, c.foreground);
    EXPECT_EQ(bg, c.background);
  }
}

TEST(CellPrimitives, CopyBothWaysAndFill) {
  HeadlessPc pc;
  pc::Memory& mem = pc.machine().memory();
  for (uint16_t i = 0; i < 4; ++i) mem.write16(0xB800, static_cast<uint16_t>(2 * i), static_cast<uint16_t>(0x0700 + 'a' + i));
  // Overlapping move one cell right needs the backward direction.
  prim::CopyVideoCells(0xB800, 0, 0xB800, 2, 3, true, 0);
  // Copied forward, the first cell would be read again after being overwritten, and the row would
  // become "aaaa".
  EXPECT_EQ(pc.RowText(1, 1, 4), "aabc");
  prim::CopyVideoCells(0xB800, 2, 0xB800, 0, 3, false, 0);
  EXPECT_EQ(pc.RowText(1, 1, 4), "abcc");
  // A count of zero must write no cell at all, rather than run on through a wrapped counter.
  prim::FillVideoCells(0xB800, 0, 0x1F2A, 0, 0);
  EXPECT_EQ(pc.Char(1, 1), 'a');
  prim::FillVideoCells(0xB800, 2, 0x1F2A, 2, 0);
  EXPECT_EQ(pc.RowText(1, 1, 4), "a**c");
  // The cell reads the same with a wait port as without one; the port changes the timing, not the
  // result.
  EXPECT_EQ(prim::PeekVideoCell(0xB800, 2, 0x3DA), 0x1F2A);
  // Poking a character replaces the low byte and leaves the attribute 1Fh of the fill.
  prim::PokeVideoChar(0xB800, 2, '#', 0x3DA);
  EXPECT_EQ(prim::PeekVideoChar(0xB800, 2, 0), '#');
  EXPECT_EQ(pc.Attr(1, 2), 0x1F);
}

}  // namespace
