// The screen settings record that every program fills at start-up and that the menus, pick
// lists and forms read: the display adapter code, the attribute set (colour or monochrome),
// the cursor size and whether a mouse answered the reset. Ten 16-bit integers in this order.
// Also the two monochrome tests every layer above asks.
#pragma once
#include <cstdint>

namespace widgets {

struct ScreenSettings {
  int16_t AdapterCode = 0;     // 1 to 11 from the adapter detection
  int16_t BarColor = 0;        // the menu bar
  int16_t FrameColor = 0;      // box frames
  int16_t ItemColor = 0;       // active item text
  int16_t InactiveColor = 0;   // inactive items
  int16_t HighlightColor = 0;  // the current item
  int16_t ExtraColor1 = 0;     // read by no routine
  int16_t ExtraColor2 = 0;     // read by no routine
  int16_t CursorLines = 0;     // 7 on adapters 3 to 5, else 12; read by no routine
  int16_t MousePresent = 0;    // -1 driver and mouse present, 0 none
};

// True when "/B" (upper case) stands anywhere in the console's command line.
bool MonochromeRequested();
// The monochrome look of the form boxes and the form programs' screens: "/B" or a display
// on the monochrome controller (prim::MonochromeController).
bool MonochromeLook();

}  // namespace widgets
