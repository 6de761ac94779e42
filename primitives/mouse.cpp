// Mouse services over the interrupt 33h driver. Every operation but MouseReset first tests
// the mouse-present flag of VideoState and does nothing (or gives zeros) without a mouse.
#include "primitives/mouse.h"

#include "platform/dos/files.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/machine.h"
#include "primitives/video.h"

namespace prim {
namespace {

// Bits 0 to 2 of the driver's button word are the left, right and middle buttons.
constexpr uint8_t kButtonBits = 0x07;

// The driver ANDs the cell under the pointer with the screen mask, then XORs it with the pointer
// mask. Ones in the low byte here and zeros there let the character show through.
constexpr uint16_t kKeepCharacterScreenMask = 0x00FF;
constexpr uint8_t kKeepForeground = 0x0F;
constexpr uint8_t kKeepBackground = 0xF0;
constexpr uint8_t kForegroundBits = 0x07;
constexpr uint8_t kBackgroundBits = 0x70;
constexpr int16_t kKeep = -1;
constexpr int16_t kInvert = -2;

bool Present() { return Video().mousePresent != 0; }

pc::MouseDriver& Driver() { return pc::M().mouse(); }

// Cell height for the limits: 7 pixels only on a colour controller with the EGA service,
// more than 43 rows and DOS 10 or later; 8 otherwise.
uint8_t CellHeight() {
  pc::Machine& m = pc::M();
  // The BIOS holds the row count less one, so a 50-row screen reads as 49 and passes the test,
  // while 43 rows read as 42 and do not.
  bool tall = !MonochromeController() && m.video().QueryEgaInformation() &&
              m.memory().read8(pc::bda::kSegment, pc::bda::kRowsMinus1) > 42 &&
              dos::kMajorVersion >= 10;
  return tall ? 7 : 8;
}

// Turns a 1-based cell into the driver's 0-based coordinate. The cell index is cut to 8 bits
// before the multiplication: column 80 at width 8 gives 79 * 8 = 632, but cell 0 wraps to 255 and
// gives 2040.
int16_t Product8(int16_t cellNumber, uint8_t size) {
  return static_cast<int16_t>(static_cast<uint8_t>(cellNumber - 1) * size);
}

// False without a mouse as well as for a short text, so save and restore answer -1 in both cases.
// A longer text is accepted.
bool StateTextFits(size_t length) {
  return Present() && static_cast<long>(length) >= Driver().StateSize();
}

}  // namespace

void MouseReset(int16_t& status) {
  status = 0;
  // A zero segment in the interrupt table means that no driver is installed, so the interrupt must
  // not be called; the status then stays 0.
  if (pc::M().memory().read16(0, pc::bda::kIvtMouseSegment) != 0) {
    int16_t buttons = 0;
    status = Driver().Reset(buttons);
  }
  // This flag is what Present() tests, so the other operations depend on a reset having run first.
  Video().mousePresent = status;
}

void MouseShow() {
  if (Present()) Driver().Show();
}

void MouseHide() {
  if (Present()) Driver().Hide();
}

void MouseGetPosition(int16_t& x, int16_t& y, int16_t& buttons) {
  x = y = buttons = 0;
  if (!Present()) return;
  Driver().GetPosition(x, y, buttons);
  buttons = static_cast<int16_t>(buttons & kButtonBits);
}

void MouseGetPresses(int16_t button, int16_t& status, int16_t& presses, int16_t& x, int16_t& y) {
  status = presses = x = y = 0;
  if (!Present()) return;
  // Callers number the buttons from 1, the driver from 0.
  Driver().GetPresses(button - 1, status, presses, x, y);
}

void MouseLimitToRect(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  if (!Present()) return;
  // The driver's horizontal range is 640 units in 80-column and 40-column text alike, so a cell of
  // a 40-column screen is 16 units wide.
  uint8_t width = pc::M().video().QueryMode().columns == 80 ? 8 : 16;
  uint8_t height = CellHeight();
  Driver().SetHorizontalLimits(Product8(left, width), Product8(right, width));
  Driver().SetVerticalLimits(Product8(top, height), Product8(bottom, height));
}

void MouseSetPointerColors(int16_t foreground, int16_t background) {
  if (!Present()) return;
  // Screen bits decide what survives of the cell's attribute, pointer bits what is then flipped.
  // Keep sets only screen bits, invert sets both, and a plain colour leaves the screen bits 0 so
  // that the XOR yields that colour. Foreground -2 with background 1 gives masks 07FF and 1700
  // hex.
  uint8_t screenAttr = 0, pointerAttr = 0;
  if (foreground == kKeep) {
    screenAttr |= kKeepForeground;
  } else if (foreground == kInvert) {
    screenAttr |= kForegroundBits;
    pointerAttr |= kForegroundBits;
  } else {
    pointerAttr |= static_cast<uint8_t>(foreground & 0xFF);
  }
  if (background == kKeep) {
    screenAttr |= kKeepBackground;
  } else if (background == kInvert) {
    screenAttr |= kBackgroundBits;
    pointerAttr |= kBackgroundBits;
  } else {
    // Three bits only, so the pointer colour never sets the blink bit.
    pointerAttr |= static_cast<uint8_t>((background & 7) * 16);
  }
  uint16_t screenMask = static_cast<uint16_t>(kKeepCharacterScreenMask | (screenAttr << 8));
  uint16_t pointerMask = static_cast<uint16_t>(pointerAttr << 8);
  Driver().SetTextPointer(0, screenMask, pointerMask);
}

int16_t MouseDriverStateSize() { return Present() ? Driver().StateSize() : 0; }

int16_t MouseSaveDriverState(std::string& state) {
  if (!StateTextFits(state.size())) return -1;
  // The driver writes into the text's own characters and the text is not resized, so the caller
  // must first make it at least MouseDriverStateSize() long.
  Driver().SaveState(reinterpret_cast<uint8_t*>(state.data()));
  return 0;
}

int16_t MouseRestoreDriverState(const std::string& state) {
  if (!StateTextFits(state.size())) return -1;
  Driver().RestoreState(reinterpret_cast<const uint8_t*>(state.data()));
  return 0;
}

}  // namespace prim
