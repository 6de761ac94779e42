// Which display adapter the emulated video BIOS answers as, and whether a mouse driver is
// installed. Tests pick any of the eleven adapters by its code; real use picks a colour VGA
// on a colour terminal and a VGA at the monochrome port otherwise.
#pragma once
#include <cstdint>

namespace pc {

struct MachineProfile {
  const char* name;
  int expectedAdapterCode;      // what adapter detection must find on this machine
  uint16_t crtcPort;            // 0040:0063: 3B4h monochrome controller, 3D4h colour
  bool herculesRetrace;         // port 3BAh bit 7 toggles between reads
  bool displayCombination;      // video function 1Ah answers
  uint8_t activeDisplayCode;    // its active display code
  bool egaInformation;          // video function 12h/10h answers
  uint8_t egaMonochrome;        // BH of that answer: 0 colour mode, 1 monochrome mode
  uint8_t egaSwitches;          // CL of that answer: configuration switch bits
  bool rowSwitch;               // 43 and 50 rows can be set (EGA: 43 only, VGA: both)
  bool vga;                     // 50 rows available
  bool mouse = true;            // a mouse driver is installed

  bool monochromeController() const { return (crtcPort & 0xFF) == 0xB4; }
};

// The profile whose adapter detection gives `adapterCode` (1 to 11); code 7 otherwise.
const MachineProfile& ProfileForAdapter(int adapterCode);

// The profile for real use: colour VGA (7), or VGA at the monochrome port (6).
const MachineProfile& ProfileForTerminal(bool colour);

}  // namespace pc
