// The mouse driver of the emulated PC (interrupt 33h functions 0, 1, 2, 3, 5, 7, 8, 0Ah,
// 15h, 16h, 17h) in text mode: virtual pixel coordinates of 8 x 8 per cell, press counters
// and the position of the last press per button, limits, the visibility counter (shown when
// it is 0, hidden below), and the text pointer's screen and pointer masks. The pointer is
// drawn on the shown screen only, never into video memory. The host feeds it moves and
// button changes.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

namespace pc {

// The pointer as the shown screen draws it, readable from the terminal's presenter while
// the program moves it.
struct PointerLook {
  bool visible = false;
  int row = 0, column = 0;
  uint16_t screenMask = 0, pointerMask = 0;
  // The shown cell for the cell (character low byte, attribute high byte) under the pointer.
  uint16_t Cell(uint16_t cell) const { return static_cast<uint16_t>((cell & screenMask) ^ pointerMask); }
};

class MouseDriver {
 public:
  static constexpr int kButtons = 3;

  MouseDriver() { Publish(); }

  // The machine's interrupt 33h vector points at a driver.
  bool installed() const { return installed_; }
  void SetInstalled(bool installed);

  // Function 0: resets; returns -1 with a mouse, 0 without. `buttons` gets 2.
  int16_t Reset(int16_t& buttons);
  void Show();   // function 1
  void Hide();   // function 2
  // Function 3.
  void GetPosition(int16_t& x, int16_t& y, int16_t& buttons) const;
  // Function 5 for button 0 left, 1 right, 2 middle: the count is reset by the query.
  void GetPresses(int button, int16_t& status, int16_t& presses, int16_t& x, int16_t& y);
  void SetHorizontalLimits(int16_t min, int16_t max);  // function 7
  void SetVerticalLimits(int16_t min, int16_t max);    // function 8
  // Function 0Ah: type 0 software pointer with screen and pointer masks.
  void SetTextPointer(int16_t type, uint16_t screenMask, uint16_t pointerMask);
  int16_t StateSize() const;                             // function 15h
  void SaveState(uint8_t* buffer) const;                 // function 16h
  void RestoreState(const uint8_t* buffer);              // function 17h

  // Host side.
  void HostMove(int x, int y);
  void HostButtons(int mask);
  // Sets the full-screen limits for a screen of `rows` rows.
  void SetScreenRows(int rows);

  bool PointerVisible() const { return installed_ && state_.visibility >= 0; }
  int PointerRow() const { return state_.y / 8; }
  int PointerColumn() const { return state_.x / 8; }
  int Visibility() const { return state_.visibility; }
  uint16_t ScreenMask() const { return state_.screenMask; }
  uint16_t PointerMask() const { return state_.pointerMask; }
  int Buttons() const { return state_.buttons; }
  PointerLook Look() const;

 private:
  struct State {
    int16_t x = 320, y = 96;
    int16_t buttons = 0;
    int16_t visibility = -1;
    int16_t minX = 0, maxX = 639, minY = 0, maxY = 199;
    uint16_t screenMask = 0x77FF, pointerMask = 0x7700;
    int16_t presses[kButtons] = {0, 0, 0};
    int16_t pressX[kButtons] = {0, 0, 0};
    int16_t pressY[kButtons] = {0, 0, 0};
  };
  void Clamp();
  void Publish();  // after every change of what the pointer looks like or where it is
  State state_;
  bool installed_ = false;
  int screenRows_ = 25;
  std::atomic<uint64_t> look_{0};
};

}  // namespace pc
