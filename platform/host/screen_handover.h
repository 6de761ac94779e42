// The screen handed from one program of a chain to the next, as a PC keeps it across a
// program start: the memory a program start keeps (the interrupt vectors and the BIOS data
// area with the row count and the cursor, and the adapter's video memory), the mouse
// driver's state, the adapter, and the terminal modes the first program found. It travels
// in an inherited memory file named by VELM_SCREEN_FD.
//
// Layout (host byte order; the reader is the same build):
//   offset  size   meaning
//   0       8      magic "VELMSCR2"
//   8       4      adapter code of the machine profile
//   12      4      1 when the mouse driver is installed
//   16      4      size of the mouse driver state that follows the header
//   20      4      1 when the terminal modes below are valid
//   24      ...    struct termios of the terminal as the first program found it
//   header  n      mouse driver state (function 16h form)
//   then    1280   memory 0000:0000 to 0050:0000 (interrupt vectors, BIOS data area)
//   then    32 KiB video memory from the adapter's segment (B000h or B800h) on
#pragma once
#include <termios.h>

#include <cstdint>
#include <vector>

#include "platform/pc/machine.h"

namespace host {

constexpr const char* kScreenFdVariable = "VELM_SCREEN_FD";

struct ScreenHandOver {
  int adapterCode = 0;
  bool mouseInstalled = false;
  std::vector<uint8_t> mouseState;
  bool hasShellModes = false;
  termios shellModes{};
  std::vector<uint8_t> lowMemory;    // from 0000:0000
  std::vector<uint8_t> videoMemory;  // from the adapter's segment
};

// The bytes of each memory part carried.
constexpr uint32_t kHandOverLowBytes = 0x500;
constexpr uint32_t kHandOverVideoBytes = 0x8000;

// Writes the machine's state to a new inheritable memory file and names it in the
// environment. Returns the file descriptor, or -1.
int WriteScreenHandOver(const pc::Machine& machine, const termios* shellModes);
// Reads the hand-over named in the environment, if any, then closes it and clears the
// variable. False when there is none or it is not one of ours.
bool TakeScreenHandOver(ScreenHandOver& out);
// Puts the handed-over state into a fresh machine of the same adapter.
void ApplyScreenHandOver(const ScreenHandOver& handOver, pc::Machine& machine);

}  // namespace host
