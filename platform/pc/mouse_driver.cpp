// The mouse driver.
#include "platform/pc/mouse_driver.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pc {

// Keeps the mouse's position, limits, buttons and pointer masks, changed by the program's driver
// calls on one side and by HostMove and HostButtons on the other. Changes to the pointer end in
// Publish, which packs its look into one atomic word. Look unpacks that word, so a thread drawing
// the screen gets a position and masks that belong together without taking a lock. The rest of the
// state has no such protection.
void MouseDriver::SetInstalled(bool installed) {
  installed_ = installed;
  Publish();
}

void MouseDriver::Publish() {
  uint64_t look = (PointerVisible() ? uint64_t{1} << 63 : 0) |
                  (static_cast<uint64_t>(static_cast<uint16_t>(PointerRow())) << 48) |
                  (static_cast<uint64_t>(static_cast<uint16_t>(PointerColumn())) << 32) |
                  (uint64_t{state_.screenMask} << 16) | state_.pointerMask;
  // Relaxed order is enough: the word carries all that Look needs.
  look_.store(look, std::memory_order_relaxed);
}

PointerLook MouseDriver::Look() const {
  uint64_t look = look_.load(std::memory_order_relaxed);
  PointerLook p;
  p.visible = (look >> 63) != 0;
  p.row = static_cast<int>((look >> 48) & 0x7FFF);
  // The row has 15 bits here, so bit 14 is its sign: 7FFFh becomes -1.
  if (p.row & 0x4000) p.row -= 0x8000;
  p.column = static_cast<int16_t>(look >> 32);
  p.screenMask = static_cast<uint16_t>(look >> 16);
  p.pointerMask = static_cast<uint16_t>(look);
  return p;
}

int16_t MouseDriver::Reset(int16_t& buttons) {
  if (!installed_) {
    buttons = 0;
    return 0;
  }
  state_ = State{};
  // The fresh State has lost the limits; the row count is kept outside it and sets them again.
  SetScreenRows(screenRows_);
  state_.x = static_cast<int16_t>((state_.maxX + 1) / 2);
  // Rounded down to the top of a text row: with 25 rows maxY is 199, and 200 / 2 = 100 becomes 96,
  // row 12.
  state_.y = static_cast<int16_t>((state_.maxY + 1) / 2 / 8 * 8);
  buttons = 2;
  // SetScreenRows has already published, but before the pointer was centred.
  Publish();
  return -1;
}

void MouseDriver::Show() {
  // The counter never rises above 0: extra shows do not need extra hides.
  if (state_.visibility < 0) ++state_.visibility;
  Publish();
}

void MouseDriver::Hide() {
  // Hides nest: two of them need two shows.
  --state_.visibility;
  Publish();
}

void MouseDriver::GetPosition(int16_t& x, int16_t& y, int16_t& buttons) const {
  x = state_.x;
  y = state_.y;
  buttons = static_cast<int16_t>(state_.buttons & 7);
}

void MouseDriver::GetPresses(int button, int16_t& status, int16_t& presses, int16_t& x, int16_t& y) {
  status = static_cast<int16_t>(state_.buttons & 7);
  if (button < 0 || button >= kButtons) {
    presses = x = y = 0;
    return;
  }
  presses = state_.presses[button];
  x = state_.pressX[button];
  y = state_.pressY[button];
  // Reading clears the count, so the next call reports only newer presses; the place of the last
  // press stays.
  state_.presses[button] = 0;
}

void MouseDriver::SetHorizontalLimits(int16_t min, int16_t max) {
  // Limits given in reverse are put in order, since std::clamp is undefined when the low bound
  // exceeds the high one.
  state_.minX = std::min(min, max);
  state_.maxX = std::max(min, max);
  Clamp();
}

void MouseDriver::SetVerticalLimits(int16_t min, int16_t max) {
  state_.minY = std::min(min, max);
  state_.maxY = std::max(min, max);
  Clamp();
}

void MouseDriver::SetTextPointer(int16_t type, uint16_t screenMask, uint16_t pointerMask) {
  if (type != 0) return;  // only the software pointer is emulated
  state_.screenMask = screenMask;
  state_.pointerMask = pointerMask;
  Publish();
}

int16_t MouseDriver::StateSize() const { return static_cast<int16_t>(sizeof(State)); }

// The buffer must have room for StateSize() bytes.
void MouseDriver::SaveState(uint8_t* buffer) const { std::memcpy(buffer, &state_, sizeof(State)); }

void MouseDriver::RestoreState(const uint8_t* buffer) {
  std::memcpy(&state_, buffer, sizeof(State));
  // A buffer that was never a saved state must not leave the driver inconsistent.
  state_.visibility = std::min<int16_t>(state_.visibility, 0);
  state_.buttons = static_cast<int16_t>(state_.buttons & 7);
  if (state_.minX > state_.maxX) std::swap(state_.minX, state_.maxX);
  if (state_.minY > state_.maxY) std::swap(state_.minY, state_.maxY);
  // Comes after the swaps, as it needs ordered limits, and publishes the restored look.
  Clamp();
}

void MouseDriver::Clamp() {
  state_.x = std::clamp(state_.x, state_.minX, state_.maxX);
  state_.y = std::clamp(state_.y, state_.minY, state_.maxY);
  Publish();
}

void MouseDriver::HostMove(int x, int y) {
  // Clamped as an int before narrowing: 40000 becomes 32767, where a bare cast would give -25536.
  state_.x = static_cast<int16_t>(std::clamp(x, -32768, 32767));
  state_.y = static_cast<int16_t>(std::clamp(y, -32768, 32767));
  Clamp();
}

void MouseDriver::HostButtons(int mask) {
  mask &= 7;
  for (int b = 0; b < kButtons; ++b) {
    bool was = (state_.buttons >> b) & 1;
    bool now = (mask >> b) & 1;
    // Only the change from up to down counts, so a button held over several reports is one press.
    // The place recorded is the current position, so a move belonging to the press must be
    // delivered first.
    if (now && !was) {
      if (state_.presses[b] < 32767) ++state_.presses[b];
      state_.pressX[b] = state_.x;
      state_.pressY[b] = state_.y;
    }
  }
  // Stored after the loop, which compares against the old buttons.
  state_.buttons = static_cast<int16_t>(mask);
}

void MouseDriver::SetScreenRows(int rows) {
  screenRows_ = rows;
  state_.minX = 0;
  state_.maxX = 639;
  state_.minY = 0;
  // Eight units a character cell: 25 rows give 199, 50 rows 399. Limits set by the program are
  // replaced.
  state_.maxY = static_cast<int16_t>(rows * 8 - 1);
  Clamp();
}

}  // namespace pc
