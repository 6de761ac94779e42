// The BIOS printer service.
#include "platform/pc/printer_bios.h"

namespace pc {

// A printer other than 0 reports a time-out even when forcedStatus is set, and printing counts the
// character before returning that same status.
uint8_t PrinterBios::Status(int printer) const {
  if (printer != 0) return kTimeOut | kIoError;
  if (forcedStatus >= 0) return static_cast<uint8_t>(forcedStatus);
  if (ready && ready()) return kNotBusy | kSelected;
  return kTimeOut | kIoError;
}

uint8_t PrinterBios::PrintCharacter(int printer, uint8_t) {
  ++charactersSent;
  return Status(printer);
}

}  // namespace pc
