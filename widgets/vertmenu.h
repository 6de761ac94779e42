// VertMenu: the vertical menu of the whole system, a double-line box with a drop shadow drawn
// at the text cursor over the lines of a text array, with a highlight bar moved by keys and
// the mouse. When the lines do not fit above the lowest row the caller allows, the box
// scrolls and its right border becomes a scroll column with arrows and a thumb.
//
// The CallMode protocol, shared with the other widgets (the caller owns the variable):
//   0 modal: open, poll until Enter, Esc or F4; Enter and Esc put the screen back; F4 keeps
//     the box and sets 4.
//   1 open: open, set 3, poll once; Enter or Esc leave the box drawn and set 4.
//   2 redraw: the caller changed texts; rewrite the visible lines, bar and thumb, set 3, poll.
//   3 poll once, nothing drawn first.
//   4 ended but drawn: taken as 1 on entry (the box is opened again).
//   5 close: put the saved screen back, no poll (as 3 when nothing is saved).
// Only one menu is open at a time: the working state is kept here between calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/screen_settings.h"

namespace widgets {

// Call modes.
constexpr int16_t kCallModal = 0;
constexpr int16_t kCallOpen = 1;
constexpr int16_t kCallRedraw = 2;
constexpr int16_t kCallPoll = 3;
constexpr int16_t kCallEnded = 4;
constexpr int16_t kCallClose = 5;

// A line that is exactly this is a separator; it is drawn as TextWidth characters 196.
inline constexpr const char* kSeparatorLine = "-";
constexpr uint8_t kSeparatorChar = 196;

// The ExitKey of F4, which ends every call mode.
inline constexpr const char* kF4ExitKey = "F4";

// `MenuLines` is 1-based: element 0 is not used; the menu holds elements 1 up to the last
// non-empty one. `ExitKey` gets the key of this call: "" (no key, polled modes), character 13
// (Enter or a double click), character 27 (Esc or the right button), kF4ExitKey, or the key as the
// console's key read gives it (one character, or character 0 and the scan code).
// `LowestRow` 0 means the last screen row but one; it is written back clamped.
// A box that would not fit on the screen (beyond column 80 or the last row, or without an
// item row) is not opened: nothing is drawn and ExitKey is "".
void VertMenu(std::vector<std::string>& MenuLines, int16_t& CurrentLine, int16_t TextWidth,
              int16_t& LowestRow, std::string& ExitKey, int16_t& CallMode,
              const ScreenSettings& Settings);

// True while a saved screen is held (the box is drawn and not yet closed).
bool VertMenuHoldsScreen();

}  // namespace widgets
