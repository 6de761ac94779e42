// The eleven display adapters, one row each, as adapter detection tells them apart.
#include "platform/pc/machine_profile.h"

#include <array>
#include <cstddef>

namespace pc {
namespace {

// Holds the constant table of adapters and hands out references into it, so callers share the rows
// and copy nothing. The rows stand in order of their codes, code n at index n - 1, and both
// lookups depend on that order. No row names the mouse field, so each takes its default, true.
constexpr uint16_t kMono = 0x3B4;
constexpr uint16_t kColour = 0x3D4;

// name, code, controller, hercules, dcc, display code, ega, ega mono, switches, rows, vga
const std::array<MachineProfile, 11> kProfiles = {{
    {"monochrome adapter", 1, kMono, false, false, 0x00, false, 0, 0x00, false, false},
    {"Hercules", 2, kMono, true, false, 0x00, false, 0, 0x00, false, false},
    {"colour graphics adapter", 3, kColour, false, false, 0x00, false, 0, 0x00, false, false},
    {"EGA, monochrome mode", 4, kMono, false, false, 0x00, true, 1, 0x0B, true, false},
    {"EGA, colour mode", 5, kColour, false, false, 0x00, true, 0, 0x09, true, false},
    {"VGA at the monochrome port", 6, kMono, false, true, 0x07, true, 1, 0x09, true, true},
    {"VGA, colour analog display", 7, kColour, false, true, 0x08, true, 0, 0x09, true, true},
    {"MCGA, monochrome analog display", 8, kColour, false, true, 0x0B, false, 0, 0x00, false, false},
    {"MCGA, colour analog display", 9, kColour, false, true, 0x0C, false, 0, 0x00, false, false},
    {"EGA, colour mode, switches 1 and 2", 10, kColour, false, false, 0x00, true, 0, 0x06, true, false},
    {"VGA, monochrome analog on colour", 11, kColour, false, true, 0x07, true, 0, 0x09, true, true},
}};

}  // namespace

const MachineProfile& ProfileForAdapter(int adapterCode) {
  // The range check comes before the subtraction: code 0 would otherwise turn into a huge unsigned
  // index. Index 6 is code 7.
  if (adapterCode < 1 || adapterCode > 11) return kProfiles[6];
  return kProfiles[static_cast<std::size_t>(adapterCode - 1)];
}

const MachineProfile& ProfileForTerminal(bool colour) {
  // Index 5 is code 6, with its controller at 3B4h; index 6 has 3D4h.
  return colour ? kProfiles[6] : kProfiles[5];
}

}  // namespace pc
