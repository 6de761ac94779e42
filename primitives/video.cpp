// Video output and the display adapter: detection once, then texts written straight into
// video memory at the page and cell the video services give, with the retrace wait on the
// colour graphics adapter. Nothing but VideoState lasts from one call to the next.
#include "primitives/video.h"

#include <array>

#include "platform/pc/bios_data.h"
#include "platform/pc/per_machine.h"
#include "primitives/mouse.h"

namespace prim {
namespace {

// Detects the display adapter and writes text straight into video memory. Detection leaves the
// video segment and the snow-wait port in VideoState, and the routines that depend on them call
// EnsureDetected first. A print routine turns page, row and column into a segment and an offset,
// and WriteText stores the characters through the poke routines, which wait for a retrace when the
// port is not 0. PrintAtRowColOnDisplay bypasses the detected state and takes its segment and port
// from the display argument.
constexpr uint8_t kMonochromeCrtc = 0xB4;  // low byte of 0040:0063 for port 3B4h
constexpr uint16_t kMonoStatusPort = 0x3BA;
constexpr uint16_t kColourStatusPort = 0x3DA;
constexpr uint8_t kHerculesRetraceBit = 0x80;
constexpr int kHerculesReads = 32768;
constexpr uint8_t kRetraceBit = 0x01;
constexpr uint8_t kSwitchBits1And2 = 0x06;
constexpr uint8_t kDisplayVgaMonoAnalog = 0x07;
constexpr uint8_t kDisplayVgaColourAnalog = 0x08;
constexpr uint8_t kDisplayMcgaMonoAnalog = 0x0B;
constexpr uint8_t kBlank = 0x20;
constexpr uint16_t kDisplayRowBytes = 160;
// A status port that never shows the awaited bit (a wrong port passed by a caller) must not
// hang the program: after this many reads the access goes ahead.
constexpr int kRetracePollLimit = 65536;

// Display argument -1 to -11 (minus an adapter code) to display 1, 2 or 3.
constexpr std::array<int16_t, 11> kDisplayForAdapter = {1, 1, 2, 1, 3, 1, 3, 3, 3, 3, 3};

struct Display {
  uint16_t segment;
  uint16_t waitPort;
};

uint8_t BiosByte(uint16_t offset) { return pc::M().memory().read8(pc::bda::kSegment, offset); }
uint16_t BiosWord(uint16_t offset) { return pc::M().memory().read16(pc::bda::kSegment, offset); }

// Segment 0 stands for "not detected yet"; DetectVideoAdapter sets it to a real segment before it
// returns a fresh result.
void EnsureDetected() {
  if (Video().videoSegment == 0) DetectVideoAdapter();
}

// Looks for a change against the first reading, so it does not matter whether the bit starts high
// or low. If the bit holds still for all 32768 reads, the card is not taken for a Hercules.
bool HerculesRetraceSeen() {
  pc::Machine& m = pc::M();
  uint8_t first = m.In(kMonoStatusPort) & kHerculesRetraceBit;
  for (int i = 0; i < kHerculesReads; ++i)
    if ((m.In(kMonoStatusPort) & kHerculesRetraceBit) != first) return true;
  return false;
}

// Steps 3 to 6 of detection, after the monochrome controller and Hercules tests.
int16_t DetectFromServices(bool monoController) {
  VideoState& vs = Video();
  const pc::VideoBios& bios = pc::M().video();
  // Display codes other than these two fall through to the EGA query, so an answer here does not
  // settle the adapter by itself.
  if (auto dcc = bios.QueryDisplayCombination()) {
    if (dcc->active == kDisplayVgaMonoAnalog) return monoController ? 6 : 11;
    if (dcc->active == kDisplayVgaColourAnalog) return monoController ? 6 : 7;
  }
  if (auto ega = bios.QueryEgaInformation()) {
    bool colour = ega->monochrome == 0;
    // With both switch bits set, a colour answer gives 10, but a monochrome one is left to the
    // tests below. Other settings give 5 for colour or 4 for monochrome at once.
    if ((ega->switches & kSwitchBits1And2) == kSwitchBits1And2) {
      if (colour) return 10;
    } else {
      return colour ? 5 : 4;
    }
  }
  if (monoController) return 1;
  // By now the colour controller is certain. A missing display combination service means code 3,
  // the only result that turns the snow wait on.
  auto dcc = bios.QueryDisplayCombination();
  if (!dcc) {
    vs.snowWaitPort = kColourStatusPort;
    return 3;
  }
  vs.snowWaitPort = 0;
  return dcc->active == kDisplayMcgaMonoAnalog ? 8 : 9;
}

// A retrace already under way is first allowed to end, then the start of the next one is awaited,
// so the access gets a whole interval rather than the rest of one. Port 0 means no wait.
void RetraceWait(uint16_t port) {
  if (port == 0) return;
  pc::Machine& m = pc::M();
  int n = 0;
  while ((m.In(port) & kRetraceBit) != 0 && ++n < kRetracePollLimit) {
  }
  // The second loop gets its own full read limit, whatever the first one used up.
  n = 0;
  while ((m.In(port) & kRetraceBit) == 0 && ++n < kRetracePollLimit) {
  }
}

uint8_t LowByte(int16_t v) { return static_cast<uint8_t>(v & 0xFF); }

// Writes the characters of a text into consecutive cells from seg:off.
void WriteText(const std::string& text, uint16_t seg, uint16_t off, int16_t attribute,
               uint16_t port) {
  uint8_t attr = LowByte(attribute);
  for (unsigned char ch : text) {
    // Writing the character byte alone leaves the cell's attribute on the screen as it was.
    if (attr == kKeepAttribute)
      PokeVideoChar(seg, off, ch, port);
    else
      PokeVideoCell(seg, off, static_cast<uint16_t>(ch | (attr << 8)), port);
    off = static_cast<uint16_t>(off + 2);
  }
}

uint8_t PageNumber(int16_t page) {
  return page == kActivePage ? pc::M().video().QueryMode().page : LowByte(page);
}

// The cursor position counts from 0, as CellOffset expects, so nothing is subtracted here.
uint16_t CursorOffset(uint8_t page) {
  uint8_t row = 0, column = 0;
  pc::M().video().GetCursorPosition(page, row, column);
  return CellOffset(row, column);
}

bool DisplayFor(int16_t display, Display& out) {
  // Adapter code 3 passed as -3 reads entry 2 of the table and becomes display 2, the one with a
  // wait port. Display 0 and other values outside the two ranges are refused.
  if (display >= -11 && display <= -1) display = kDisplayForAdapter[static_cast<size_t>(-display - 1)];
  switch (display) {
    case 1: out = {pc::bda::kMonoSegment, 0}; return true;
    case 2: out = {pc::bda::kColorSegment, kColourStatusPort}; return true;
    case 3: out = {pc::bda::kColorSegment, 0}; return true;
    default: return false;
  }
}

// The cursor of cursorPage marks the top left cell of the block, and it is read once, before the
// first row. The low byte of `rows` gives the row count.
void ArrayRows(const std::vector<std::string>& lines, int firstElement, int16_t rows,
               int16_t start, int16_t width, int16_t attribute, uint16_t seg, uint8_t cursorPage) {
  uint8_t row = 0, column = 0;
  pc::M().video().GetCursorPosition(cursorPage, row, column);
  uint16_t port = Video().snowWaitPort;
  // `start` is a 1-based position in each element; 1 and anything below it mean the first
  // character.
  size_t from = start > 1 ? static_cast<size_t>(start - 1) : 0;
  int count = LowByte(rows);
  for (int i = 0; i < count; ++i) {
    long index = static_cast<long>(firstElement) + i;
    std::string cells;
    // A row whose index falls outside the list stays empty here and is blanked below, so
    // firstElement = -1 gives one blank row before element 0.
    if (index >= 0 && static_cast<size_t>(index) < lines.size()) {
      const std::string& element = lines[static_cast<size_t>(index)];
      if (from < element.size()) cells = element.substr(from, width > 0 ? static_cast<size_t>(width) : 0);
    }
    // Padding to the full width overwrites what stood there before. With a width of 0 or less
    // nothing is written.
    if (width > 0) cells.resize(static_cast<size_t>(width), static_cast<char>(kBlank));
    WriteText(cells, seg, CellOffset(static_cast<uint8_t>(row + i), column), attribute, port);
  }
}

}  // namespace

// The reference lets detection and its callers work on the same state.
VideoState& Video() {
  static pc::PerMachine<VideoState> state;
  return state.Get();
}

void ResetVideoState() { Video() = VideoState{}; }

// The controller port is 3B4h on monochrome and 3D4h on colour adapters, so the low byte is enough
// to tell them apart.
bool MonochromeController() { return BiosByte(pc::bda::kCrtcPort) == kMonochromeCrtc; }

int16_t DetectVideoAdapter() {
  VideoState& vs = Video();
  // A known code ends the call at once, so later calls do not read the status port or query the
  // services again.
  if (vs.adapterCode != 0) return vs.adapterCode;
  vs.videoSegment = pc::bda::kColorSegment;
  bool monoController = MonochromeController();
  int16_t code = 0;
  // The Hercules test reads the monochrome status port and so runs only with that controller.
  // Without a retrace change the code stays 0 and the services decide.
  if (monoController) {
    vs.videoSegment = pc::bda::kMonoSegment;
    if (HerculesRetraceSeen()) code = 2;
  }
  if (code == 0) code = DetectFromServices(monoController);
  vs.adapterCode = code;
  return code;
}

void GetVideoInfo(int16_t& mode, int16_t& activePage, int16_t& pageSize, int16_t& rows,
                  int16_t& columns) {
  const pc::VideoBios& bios = pc::M().video();
  pc::VideoMode vm = bios.QueryMode();
  mode = vm.mode;
  activePage = vm.page;
  columns = vm.columns;
  pageSize = static_cast<int16_t>(BiosWord(pc::bda::kPageSize));
  // The BIOS byte holds the last row number, so 24 means 25 rows and 42 means 43. It is used only
  // when the EGA query answers; otherwise 25 rows are assumed.
  rows = bios.QueryEgaInformation() ? static_cast<int16_t>(BiosByte(pc::bda::kRowsMinus1) + 1) : 25;
}

// The page size in bytes divided by 16 is the distance between pages in paragraphs: with 4096
// bytes, page 2 of B800h starts at B800h + 2 * 100h = BA00h.
uint16_t PageSegment(int16_t page) {
  EnsureDetected();
  uint8_t n = PageNumber(page);
  uint16_t paragraphs = static_cast<uint16_t>(BiosWord(pc::bda::kPageSize) / 16);
  return static_cast<uint16_t>(Video().videoSegment + n * paragraphs);
}

// Row and column count from 0, unlike in ScreenPage::Offset: row 1, column 2 in 80 columns gives
// 160 + 4 = 164.
uint16_t CellOffset(int row, int column) {
  uint8_t rowBytes = static_cast<uint8_t>(2 * pc::M().video().QueryMode().columns);
  uint16_t rowStart = static_cast<uint16_t>(static_cast<uint8_t>(row) * rowBytes);
  return static_cast<uint16_t>(rowStart + 2 * column);
}

// The page is resolved once, so segment and cursor belong to the same page. An empty text skips
// only the writing, so each MouseHide still gets its MouseShow.
void PrintAtCursor(const std::string& text, int16_t attribute) {
  EnsureDetected();
  MouseHide();
  uint8_t page = PageNumber(kActivePage);
  if (!text.empty())
    WriteText(text, PageSegment(page), CursorOffset(page), attribute, Video().snowWaitPort);
  MouseShow();
}

void PrintAtCursorOnPage(const std::string& text, int16_t attribute, int16_t page) {
  EnsureDetected();
  uint8_t n = PageNumber(page);
  if (text.empty()) return;
  WriteText(text, PageSegment(n), CursorOffset(n), attribute, Video().snowWaitPort);
}

void PrintAtCursorPage0(const std::string& text, int16_t attribute) {
  EnsureDetected();
  if (text.empty()) return;
  // The position comes from the active page's cursor, while the text goes to the start segment,
  // which is page 0.
  uint16_t off = CursorOffset(PageNumber(kActivePage));
  WriteText(text, Video().videoSegment, off, attribute, Video().snowWaitPort);
}

void PrintAtRowColPage0(const std::string& text, int16_t row, int16_t column, int16_t attribute) {
  EnsureDetected();
  if (text.empty()) return;
  // Callers count rows and columns from 1, CellOffset from 0.
  WriteText(text, Video().videoSegment, CellOffset(row - 1, column - 1), attribute,
            Video().snowWaitPort);
}

// Needs no detection, since the display argument supplies segment and port. Rows are a fixed 160
// bytes here, whereas CellOffset asks for the current mode's columns.
void PrintAtRowColOnDisplay(const std::string& text, int16_t attribute, int16_t display,
                            int16_t row, int16_t column) {
  Display d{};
  if (text.empty() || !DisplayFor(display, d)) return;
  uint16_t rowStart = static_cast<uint16_t>(static_cast<uint8_t>(row - 1) * kDisplayRowBytes);
  WriteText(text, d.segment, static_cast<uint16_t>(rowStart + 2 * (column - 1)), attribute,
            d.waitPort);
}

void PrintArrayRowsOnPage(const std::vector<std::string>& lines, int firstElement, int16_t rows,
                          int16_t start, int16_t width, int16_t attribute, int16_t page) {
  EnsureDetected();
  uint8_t n = PageNumber(page);
  ArrayRows(lines, firstElement, rows, start, width, attribute, PageSegment(n), n);
}

void PrintArrayRowsPage0(const std::vector<std::string>& lines, int firstElement, int16_t rows,
                         int16_t start, int16_t width, int16_t attribute) {
  EnsureDetected();
  // Page 0 supplies both the cursor and the segment, even when another page is active.
  ArrayRows(lines, firstElement, rows, start, width, attribute, Video().videoSegment, 0);
}

// Foreground 16 to 31 means blinking, and that bit moves to bit 7: foreground 30 on background 1
// gives 128 + 14 + 16 = 158.
int16_t AttrFromColors(int16_t foreground, int16_t background) {
  return static_cast<int16_t>((foreground & 16) * 8 + (foreground & 15) + (background & 7) * 16);
}

// The reverse of AttrFromColors: 158 splits into 14 + 16 = 30 and 16 / 16 = 1.
void ColorsFromAttr(int16_t attribute, int16_t& foreground, int16_t& background) {
  foreground = static_cast<int16_t>((attribute & 15) + (attribute & 128) / 8);
  background = static_cast<int16_t>((attribute & 112) / 16);
}

void PokeVideoChar(uint16_t segment, uint16_t offset, uint8_t character, uint16_t snowWaitPort) {
  RetraceWait(snowWaitPort);
  pc::M().memory().write8(segment, offset, character);
}

void PokeVideoCell(uint16_t segment, uint16_t offset, uint16_t cell, uint16_t snowWaitPort) {
  RetraceWait(snowWaitPort);
  pc::M().memory().write16(segment, offset, cell);
}

uint8_t PeekVideoChar(uint16_t segment, uint16_t offset, uint16_t snowWaitPort) {
  RetraceWait(snowWaitPort);
  return pc::M().memory().read8(segment, offset);
}

uint16_t PeekVideoCell(uint16_t segment, uint16_t offset, uint16_t snowWaitPort) {
  RetraceWait(snowWaitPort);
  return pc::M().memory().read16(segment, offset);
}

// `backward` matters when the runs overlap. Moving three cells one column to the right must start
// with the last; going forward, the first write would replace the second cell before it is read.
void CopyVideoCells(uint16_t fromSegment, uint16_t fromOffset, uint16_t toSegment,
                    uint16_t toOffset, uint16_t count, bool backward, uint16_t snowWaitPort) {
  pc::Memory& mem = pc::M().memory();
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t step = static_cast<uint16_t>(2 * (backward ? count - 1 - i : i));
    // One wait covers both the read and the write of a cell.
    RetraceWait(snowWaitPort);
    uint16_t cell = mem.read16(fromSegment, static_cast<uint16_t>(fromOffset + step));
    mem.write16(toSegment, static_cast<uint16_t>(toOffset + step), cell);
  }
}

// The wait is repeated for each cell, and a count of 0 writes nothing.
void FillVideoCells(uint16_t segment, uint16_t offset, uint16_t cell, uint16_t count,
                    uint16_t snowWaitPort) {
  for (uint16_t i = 0; i < count; ++i)
    PokeVideoCell(segment, static_cast<uint16_t>(offset + 2 * i), cell, snowWaitPort);
}

}  // namespace prim
