// The BIOS printer service (interrupt 17h) for the parallel ports: print a character and
// read the status. Readiness comes from whoever owns the printer destination (the DOS
// layer); the characters a program sends through the BIOS are not forwarded, since the only
// caller is the readiness probe and its test characters would stand in front of every report.
#pragma once
#include <cstdint>
#include <functional>

namespace pc {

class PrinterBios {
 public:
  static constexpr uint8_t kTimeOut = 0x01;
  static constexpr uint8_t kIoError = 0x08;
  static constexpr uint8_t kSelected = 0x10;
  static constexpr uint8_t kOutOfPaper = 0x20;
  static constexpr uint8_t kAcknowledge = 0x40;
  static constexpr uint8_t kNotBusy = 0x80;

  // Status of printer 0, 1, 2 (function 2).
  uint8_t Status(int printer) const;
  // Prints one character (function 0) and returns the status.
  uint8_t PrintCharacter(int printer, uint8_t character);

  // Asked for the first printer's readiness; unset means no printer.
  std::function<bool()> ready;
  // A fixed status for tests, used instead of `ready` when set (>= 0).
  int forcedStatus = -1;
  int charactersSent = 0;
};

}  // namespace pc
