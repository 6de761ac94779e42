// Video output and the display adapter: adapter detection (once), the address of text-mode
// video memory and the snow-wait port, and the routines that write texts with colour
// attributes straight into video memory without moving the text cursor. Every screen routine
// of the primitives, widgets and forms draws through the cell primitives declared here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace prim {

// The screen routines' shared record; all zero when the program starts.
struct VideoState {
  uint16_t videoSegment = 0;  // 0 until detected, then B000h or B800h
  uint16_t snowWaitPort = 0;  // 3DAh for adapter code 3, else 0
  int16_t adapterCode = 0;    // 0 until detected, then 1 to 11
  int16_t mousePresent = 0;   // -1 or 0, written by MouseReset
};

// The record of the running program. A new machine is a new program: the record starts
// at zero again when pc::M() is a machine it has not seen (each test's fresh HeadlessPc).
VideoState& Video();
// Back to the start-of-program state.
void ResetVideoState();

constexpr int16_t kActivePage = -1;
constexpr int16_t kKeepAttribute = 255;

int16_t DetectVideoAdapter();
// True when the BIOS data area names the monochrome CRT controller (port 3B4h at 0040:0063):
// the monochrome adapters and a VGA on a monochrome display.
bool MonochromeController();
void GetVideoInfo(int16_t& mode, int16_t& activePage, int16_t& pageSize, int16_t& rows,
                  int16_t& columns);

void PrintAtCursor(const std::string& text, int16_t attribute);
void PrintAtCursorOnPage(const std::string& text, int16_t attribute, int16_t page);
void PrintAtCursorPage0(const std::string& text, int16_t attribute);
void PrintAtRowColPage0(const std::string& text, int16_t row, int16_t column, int16_t attribute);
void PrintAtRowColOnDisplay(const std::string& text, int16_t attribute, int16_t display,
                            int16_t row, int16_t column);
// Elements are 1-based as the system's arrays: `firstElement` indexes `lines` directly
// (element 0 unused by callers that follow that convention).
void PrintArrayRowsOnPage(const std::vector<std::string>& lines, int firstElement, int16_t rows,
                          int16_t start, int16_t width, int16_t attribute, int16_t page);
void PrintArrayRowsPage0(const std::vector<std::string>& lines, int firstElement, int16_t rows,
                         int16_t start, int16_t width, int16_t attribute);

int16_t AttrFromColors(int16_t foreground, int16_t background);
void ColorsFromAttr(int16_t attribute, int16_t& foreground, int16_t& background);

// Cell primitives: a video address is segment:offset; each access waits for a retrace first
// when `snowWaitPort` is non-zero.
void PokeVideoChar(uint16_t segment, uint16_t offset, uint8_t character, uint16_t snowWaitPort);
void PokeVideoCell(uint16_t segment, uint16_t offset, uint16_t cell, uint16_t snowWaitPort);
uint8_t PeekVideoChar(uint16_t segment, uint16_t offset, uint16_t snowWaitPort);
uint16_t PeekVideoCell(uint16_t segment, uint16_t offset, uint16_t snowWaitPort);
// Copies `count` cells; `backward` starts from the last cell (for overlapping moves).
void CopyVideoCells(uint16_t fromSegment, uint16_t fromOffset, uint16_t toSegment,
                    uint16_t toOffset, uint16_t count, bool backward, uint16_t snowWaitPort);
void FillVideoCells(uint16_t segment, uint16_t offset, uint16_t cell, uint16_t count,
                    uint16_t snowWaitPort);

// Page arithmetic: the segment of page `page` (kActivePage = the active page), computed from
// the video services on every call. Detects the adapter first when needed.
uint16_t PageSegment(int16_t page);
// Byte offset of the 0-based cell (row, column) on a page, by the mode's column count.
uint16_t CellOffset(int row, int column);

}  // namespace prim
