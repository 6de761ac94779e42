// The video BIOS of the emulated PC.
#include "platform/pc/video_bios.h"

#include "platform/pc/bios_data.h"

namespace pc {
namespace {

// Keeps the text-mode state in the BIOS data area and reads it back from there, so a program that
// writes those cells changes what the queries return. The machine profile decides the mode, the
// video segment, the allowed row counts and which queries have an answer. Page size and page
// number together give a page's address, so a change of rows goes back to page 0 and clears video
// memory.
constexpr uint8_t kCursorHiddenBit = 0x20;

uint16_t PageSizeFor(int rows) {
  // The BIOS rounds a page up to whole 256-byte units (25 rows: 4000 bytes -> 4096).
  int bytes = rows * 160;
  // Adding 255 before dividing rounds up: 43 rows take 6880 bytes and get 6912, 50 rows take 8000
  // and get 8192.
  return static_cast<uint16_t>((bytes + 255) / 256 * 256);
}

}  // namespace

VideoBios::VideoBios(Memory& memory, const MachineProfile& profile)
    : memory_(memory), profile_(profile) {
  Reset();
}

void VideoBios::Reset() {
  using namespace bda;
  bool mono = profile_.monochromeController();
  memory_.write8(kSegment, kVideoMode, mono ? 7 : 3);
  memory_.write16(kSegment, kColumns, 80);
  memory_.write16(kSegment, kPageSize, PageSizeFor(25));
  memory_.write16(kSegment, kPageStart, 0);
  memory_.write8(kSegment, kActivePage, 0);
  memory_.write16(kSegment, kCrtcPort, profile_.crtcPort);
  // Rows() answers 25 by itself when the EGA service is absent, so the 0 stored here is not taken
  // for a one-row screen.
  memory_.write8(kSegment, kRowsMinus1, profile_.egaInformation ? 24 : 0);
  memory_.write16(kSegment, kCharHeight, profile_.vga ? 16 : (profile_.egaInformation ? 14 : 8));
  memory_.write8(kSegment, kEgaSwitches, profile_.egaSwitches);
  for (uint8_t p = 0; p < kPages; ++p) SetCursorPosition(p, 0, 0);
  if (mono)
    SetCursorShape(11, 12);
  else
    SetCursorShape(6, 7);
  ClearAll();
}

void VideoBios::ClearAll() {
  uint32_t base = Memory::Linear(VideoSegment(), 0);
  for (uint32_t i = 0; i < bda::kVideoBytes; i += 2) {
    // A cell is a character byte followed by its attribute, hence the step of two; 07h is light
    // grey on black.
    memory_.writeLinear8(base + i, ' ');
    memory_.writeLinear8(base + i + 1, 0x07);
  }
}

VideoMode VideoBios::QueryMode() const {
  using namespace bda;
  // queries_ is mutable so that const queries can count; the two optional queries count before
  // their profile test, so an empty answer counts too.
  ++queries_;
  return {memory_.read8(kSegment, kVideoMode), static_cast<uint8_t>(memory_.read16(kSegment, kColumns)),
          memory_.read8(kSegment, kActivePage)};
}

void VideoBios::SetActivePage(uint8_t page) {
  if (page >= kPages) return;
  memory_.write8(bda::kSegment, bda::kActivePage, page);
  // With 4096-byte pages, page 2 starts at offset 8192.
  memory_.write16(bda::kSegment, bda::kPageStart, static_cast<uint16_t>(page * PageSize()));
}

void VideoBios::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  if (page >= kPages) return;
  // Each page has one word with the row in the high byte: row 5, column 10 on page 1 stores 050Ah
  // at kCursorPos + 2.
  memory_.write16(bda::kSegment, static_cast<uint16_t>(bda::kCursorPos + 2 * page),
                  static_cast<uint16_t>((row << 8) | column));
}

void VideoBios::GetCursorPosition(uint8_t page, uint8_t& row, uint8_t& column) const {
  // A bad page reads page 0, where the setter ignores it, so both outputs are filled in either
  // case.
  if (page >= kPages) page = 0;
  uint16_t w = memory_.read16(bda::kSegment, static_cast<uint16_t>(bda::kCursorPos + 2 * page));
  row = static_cast<uint8_t>(w >> 8);
  column = static_cast<uint8_t>(w);
}

void VideoBios::SetCursorShape(uint8_t startLine, uint8_t endLine) {
  memory_.write16(bda::kSegment, bda::kCursorShape, static_cast<uint16_t>((startLine << 8) | endLine));
}

void VideoBios::GetCursorShape(uint8_t& startLine, uint8_t& endLine) const {
  uint16_t w = memory_.read16(bda::kSegment, bda::kCursorShape);
  startLine = static_cast<uint8_t>(w >> 8);
  endLine = static_cast<uint8_t>(w);
}

bool VideoBios::CursorVisible() const {
  uint8_t s, e;
  GetCursorShape(s, e);
  return (s & kCursorHiddenBit) == 0;
}

std::optional<EgaInformation> VideoBios::QueryEgaInformation() const {
  ++queries_;
  if (!profile_.egaInformation) return std::nullopt;
  return EgaInformation{profile_.egaMonochrome, 3, 0, profile_.egaSwitches};
}

std::optional<DisplayCombination> VideoBios::QueryDisplayCombination() const {
  ++queries_;
  if (!profile_.displayCombination) return std::nullopt;
  return DisplayCombination{profile_.activeDisplayCode, 0};
}

bool VideoBios::SetRows(int rows) {
  bool ok = rows == 25 || (rows == 43 && profile_.rowSwitch) || (rows == 50 && profile_.vga);
  if (!ok) return false;
  if (!profile_.egaInformation) return true;  // 25 rows on an adapter without the switch
  memory_.write8(bda::kSegment, bda::kRowsMinus1, static_cast<uint8_t>(rows - 1));
  memory_.write16(bda::kSegment, bda::kPageSize, PageSizeFor(rows));
  // 25 rows bring back the character height Reset chose; 43 and 50 rows need 8-line characters.
  memory_.write16(bda::kSegment, bda::kCharHeight, rows == 25 ? (profile_.vga ? 16 : 14) : 8);
  // Page 0 starts at offset 0 whatever the page size, so no page start worked out from the former
  // size remains.
  SetActivePage(0);
  for (uint8_t p = 0; p < kPages; ++p) SetCursorPosition(p, 0, 0);
  ClearAll();
  return true;
}

int VideoBios::Rows() const {
  if (!profile_.egaInformation) return 25;
  return memory_.read8(bda::kSegment, bda::kRowsMinus1) + 1;
}

uint16_t VideoBios::PageSize() const { return memory_.read16(bda::kSegment, bda::kPageSize); }

uint16_t VideoBios::VideoSegment() const {
  return profile_.monochromeController() ? bda::kMonoSegment : bda::kColorSegment;
}

uint32_t VideoBios::ActivePageAddress() const {
  // Uses the stored page size, so page 1 lies 4096 bytes into the segment at 25 rows and 8192 at
  // 50.
  return Memory::Linear(VideoSegment(), 0) +
         static_cast<uint32_t>(memory_.read8(bda::kSegment, bda::kActivePage)) * PageSize();
}

}  // namespace pc
