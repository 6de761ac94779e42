// The video BIOS of the emulated PC (interrupt 10h services the system uses): mode query,
// cursor position and shape per page, active page, the row switch (25, 43, 50) and the EGA
// information and display-combination queries. Its state lives in the BIOS data area, so a
// caller that reads 0040:004C or 0040:0084 sees what these services set.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/pc/machine_profile.h"
#include "platform/pc/memory.h"

namespace pc {

struct VideoMode {
  uint8_t mode;     // 3 colour text, 7 monochrome text
  uint8_t columns;  // 80
  uint8_t page;     // active display page
};

struct EgaInformation {
  uint8_t monochrome;  // BH: 0 colour mode, 1 monochrome mode
  uint8_t memory;      // BL: 3 = 256 KiB
  uint8_t features;    // CH
  uint8_t switches;    // CL: configuration switch settings
};

struct DisplayCombination {
  uint8_t active;     // BL: active display code
  uint8_t alternate;  // BH
};

class VideoBios {
 public:
  static constexpr int kPages = 8;

  VideoBios(Memory& memory, const MachineProfile& profile);

  // Sets text mode 80 x 25 (3 or 7 by the controller), clears every page, cursor home.
  void Reset();

  VideoMode QueryMode() const;
  void SetActivePage(uint8_t page);

  // Cursor per page, 0-based row and column as the BIOS keeps them.
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);
  void GetCursorPosition(uint8_t page, uint8_t& row, uint8_t& column) const;
  // Scan lines; a start line with bit 5 set hides the cursor.
  void SetCursorShape(uint8_t startLine, uint8_t endLine);
  void GetCursorShape(uint8_t& startLine, uint8_t& endLine) const;
  bool CursorVisible() const;

  std::optional<EgaInformation> QueryEgaInformation() const;
  std::optional<DisplayCombination> QueryDisplayCombination() const;

  // The row switch: 25 always; 43 on EGA and VGA; 50 on VGA. Clears the screen, cursor home.
  // Returns false (nothing changed) for a count the adapter cannot show.
  bool SetRows(int rows);
  // Rows shown: 25 without the EGA information service, else 0040:0084 + 1.
  int Rows() const;
  int Columns() const { return 80; }
  uint16_t PageSize() const;

  // The segment of text-mode video memory this adapter decodes.
  uint16_t VideoSegment() const;
  // Linear address of the first cell of the active page.
  uint32_t ActivePageAddress() const;

  const MachineProfile& profile() const { return profile_; }
  // Mode, EGA-information and display-combination queries answered so far.
  uint32_t QueryCount() const { return queries_; }

 private:
  void ClearAll();
  Memory& memory_;
  const MachineProfile& profile_;
  mutable uint32_t queries_ = 0;
};

}  // namespace pc
