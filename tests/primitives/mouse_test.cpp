// Mouse services against the emulated driver: no-ops without a driver, pointer masks,
// limits from text cells, presses, and the driver state kept in a text.
#include "primitives/mouse.h"

#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "primitives/video.h"

namespace {

using host::HeadlessPc;

// Runs the mouse services against the emulated driver of a HeadlessPc, which each test builds
// before its first call. HostMove and HostButtons play the user's hand, and the prim calls must
// then report what the driver holds. Reset comes first wherever a working mouse is wanted, because
// showing the pointer has no effect before it. Its status starts at 1, so a result of 0 or -1 must
// have been written by the service.
int16_t Reset() {
  int16_t status = 1;
  prim::MouseReset(status);
  return status;
}

TEST(MouseServices, WithoutADriverEverythingIsANoOp) {
  HeadlessPc pc(7, /*mouse=*/false);
  EXPECT_EQ(Reset(), 0);
  EXPECT_EQ(prim::Video().mousePresent, 0);
  pc.machine().mouse().HostMove(100, 50);
  // The results start at 1, so the zeros expected below prove that each was written; the OR of
  // them is 0 only if every one is.
  int16_t x = 1, y = 1, buttons = 1, status = 1, presses = 1;
  prim::MouseGetPosition(x, y, buttons);
  EXPECT_EQ(x | y | buttons, 0);
  prim::MouseGetPresses(1, status, presses, x, y);
  EXPECT_EQ(status | presses | x | y, 0);
  EXPECT_EQ(prim::MouseDriverStateSize(), 0);
  std::string state(512, '\0');
  EXPECT_EQ(prim::MouseSaveDriverState(state), -1);
  EXPECT_EQ(prim::MouseRestoreDriverState(state), -1);
}

TEST(MouseServices, DriverInstalledButNeverResetStaysSilent) {
  HeadlessPc pc;
  prim::MouseShow();
  // A count of -1 means hidden, so the show before any reset was not passed on to the driver.
  EXPECT_EQ(pc.machine().mouse().Visibility(), -1);
}

TEST(MouseServices, ResetFindsTheMouseAndShowHideCount) {
  HeadlessPc pc;
  EXPECT_EQ(Reset(), -1);
  EXPECT_EQ(prim::Video().mousePresent, -1);
  prim::MouseShow();
  EXPECT_TRUE(pc.machine().mouse().PointerVisible());
  prim::MouseHide();
  prim::MouseHide();
  prim::MouseShow();
  EXPECT_FALSE(pc.machine().mouse().PointerVisible());  // a nested hide needs its own show
  prim::MouseShow();
  EXPECT_TRUE(pc.machine().mouse().PointerVisible());
}

// The screen mask is ANDed with the cell and the pointer mask XORed in, attribute in the high
// byte. A colour clears its bits in the first mask and supplies them in the second: foreground 4
// and background 9 give 9 & 7 = 1, so attribute 0x14.
TEST(MouseSetPointerColors, MasksByArgument) {
  struct Case {
    const char* name;
    int16_t foreground, background;
    uint16_t screenMask, pointerMask;
  } cases[] = {
      {"invert both", -2, -2, 0x77FF, 0x7700},
      {"white on own background", 15, -1, 0xF0FF, 0x0F00},
      {"keep both", -1, -1, 0xFFFF, 0x0000},
      {"fixed colours, background masked to 3 bits", 4, 9, 0x00FF, 0x1400},
      {"foreground above 15 unmasked", 0x93, -1, 0xF0FF, 0x9300},
  };
  HeadlessPc pc;
  Reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prim::MouseSetPointerColors(c.foreground, c.background);
    EXPECT_EQ(pc.machine().mouse().ScreenMask(), c.screenMask);
    EXPECT_EQ(pc.machine().mouse().PointerMask(), c.pointerMask);
  }
}

TEST(MouseSetPointerColors, ShownCellKeepsTheCharacter) {
  HeadlessPc pc;
  Reset();
  prim::MouseShow();
  prim::PrintAtRowColPage0("Q", 3, 5, 0x9E);  // blinking yellow on blue
  // Text column 5, row 3 is pixel (32, 16), because cells are 8 pixels each way and the driver
  // counts from 0.
  pc.machine().mouse().HostMove(4 * 8, 2 * 8);
  prim::MouseSetPointerColors(15, -1);
  EXPECT_EQ(pc.Char(3, 5), 'Q');
  EXPECT_EQ(pc.Attr(3, 5), 0x9F);
  prim::MouseSetPointerColors(-2, -2);
  // 0x9E & 0x77 is 0x16, and XOR 0x77 makes it 0x61; blink and intensity are dropped.
  EXPECT_EQ(pc.Attr(3, 5), (0x9E & 0x77) ^ 0x77);
}

TEST(MouseLimitToRect, CellRectangleToPixels) {
  HeadlessPc pc;
  Reset();
  prim::MouseLimitToRect(5, 20, 10, 60);
  int16_t x, y, buttons;
  // A move far outside stops at the limit, the top left pixel of the last cell: (60 - 1) * 8 = 472
  // and (10 - 1) * 8 = 72.
  pc.machine().mouse().HostMove(5000, 5000);
  prim::MouseGetPosition(x, y, buttons);
  EXPECT_EQ(x, 472);
  EXPECT_EQ(y, 72);
  pc.machine().mouse().HostMove(0, 0);
  prim::MouseGetPosition(x, y, buttons);
  EXPECT_EQ(x, 152);
  EXPECT_EQ(y, 32);

  // The cell numbers are taken as 8-bit values: column 300 counts as 44.
  prim::MouseLimitToRect(1, 1, 50, 300);
  pc.machine().mouse().HostMove(5000, 5000);
  prim::MouseGetPosition(x, y, buttons);
  EXPECT_EQ(x, 43 * 8);
  EXPECT_EQ(y, 49 * 8);
}

TEST(MouseGetPresses, CountsSinceTheLastQueryWithThePressPosition) {
  HeadlessPc pc;
  Reset();
  pc::MouseDriver& driver = pc.machine().mouse();
  driver.HostMove(80, 40);
  driver.HostButtons(1);
  driver.HostButtons(0);
  driver.HostMove(16, 8);
  // This is the second press of button 1 and the first of button 2, so the position reported for
  // button 1 must be the later one.
  driver.HostButtons(1 | 2);
  int16_t status, presses, x, y;
  prim::MouseGetPresses(1, status, presses, x, y);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 8);
  prim::MouseGetPresses(1, status, presses, x, y);
  EXPECT_EQ(presses, 0);
  // The queries for button 1 cleared only its own count.
  prim::MouseGetPresses(2, status, presses, x, y);
  EXPECT_EQ(presses, 1);
  int16_t buttons;
  driver.HostButtons(0xFF);
  prim::MouseGetPosition(x, y, buttons);
  EXPECT_EQ(buttons, 7);
}

TEST(MouseDriverState, SaveRestoreKeepsPressCountsAndShortTextIsRefused) {
  HeadlessPc pc;
  Reset();
  pc::MouseDriver& driver = pc.machine().mouse();
  int16_t size = prim::MouseDriverStateSize();
  ASSERT_GT(size, 0);
  driver.HostMove(200, 100);
  driver.HostButtons(1);
  driver.HostButtons(0);
  std::string saved(static_cast<size_t>(size), ' ');
  ASSERT_EQ(prim::MouseSaveDriverState(saved), 0);

  driver.HostMove(8, 8);
  int16_t status, presses, x, y;
  prim::MouseGetPresses(1, status, presses, x, y);  // clears the count
  std::string shortText(static_cast<size_t>(size - 1), ' ');
  EXPECT_EQ(prim::MouseSaveDriverState(shortText), -1);
  EXPECT_EQ(shortText, std::string(static_cast<size_t>(size - 1), ' '));
  EXPECT_EQ(prim::MouseRestoreDriverState(shortText), -1);
  // The status variable only serves here to receive the buttons.
  prim::MouseGetPosition(x, y, status);
  EXPECT_EQ(x, 8);  // unchanged by the refused restore

  ASSERT_EQ(prim::MouseRestoreDriverState(saved), 0);
  prim::MouseGetPosition(x, y, status);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 100);
  prim::MouseGetPresses(1, status, presses, x, y);
  EXPECT_EQ(presses, 1);
}

}  // namespace
