// The pull-down menu over the main menu's four menus, driven by keys and the mouse.
#include "programs/menu/pulldown.h"

#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "platform/pc/bios_data.h"
#include "primitives/mouse.h"
#include "primitives/video.h"
#include "programs/menu/velmmenr.h"

namespace {

using host::HeadlessPc;

// Queues keystrokes and mouse events on a headless PC, lets menu::PullDown consume them, then
// checks the chosen menu, item, exit key and screen cells. The script has to be queued before the
// call, because a modal call runs until something in it ends the menu. PullDown takes the menu
// number, item number, exit key and call mode by reference, so the fixture's fields carry both the
// start position and the result. Call mode 0 runs modally, 1 polls once and leaves the box drawn,
// and 5 takes the box down.
constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79;

widgets::ScreenSettings ColourSettings(bool mouse) {
  widgets::ScreenSettings ss{};
  ss.AdapterCode = 7;
  ss.BarColor = 48, ss.FrameColor = 49, ss.ItemColor = 48, ss.InactiveColor = 52;
  ss.HighlightColor = 31, ss.ExtraColor1 = 64, ss.ExtraColor2 = 30, ss.CursorLines = 12;
  ss.MousePresent = mouse ? -1 : 0;
  return ss;
}

// Rows are item numbers and columns are menus, so text[2][3] is item 2 of menu 3. The table is
// copied so that a test can overwrite entries without touching MenuTable.
struct Menu {
  menu::MenuGrid text;
  menu::InactiveGrid inactive;
  Menu() {
    text.assign(17, std::vector<std::string>(4));
    inactive.assign(17, std::vector<int16_t>(4, 0));
    for (size_t r = 0; r < 17; ++r)
      for (size_t m = 0; m < 4; ++m) text[r][m] = menu::MenuTable[r][m];
  }
};

class PullDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prim::ResetVideoState();
    int16_t status;
    prim::MouseReset(status);
  }
  // Runs the menu modally from (menuNo, itemNo) over the script already queued.
  void RunModal(int16_t menuNo, int16_t itemNo, bool mouse = false) {
    menuNo_ = menuNo;
    itemNo_ = itemNo;
    // Set again before each run, since PullDown writes to it: a poll turns 1 into 3.
    callMode_ = 0;
    menu::PullDown(menu_.text, menu_.inactive, menuNo_, itemNo_, exitKey_, callMode_,
                   ColourSettings(mouse));
  }
  HeadlessPc pc_;
  Menu menu_;
  int16_t menuNo_ = 0, itemNo_ = 0, callMode_ = 0;
  std::string exitKey_;
};

TEST_F(PullDownTest, BarShowsTheTitlesAtTheirColumnsAndTheScreenComesBack) {
  pc_.host().Esc();
  std::string before = pc_.RowText(1);
  RunModal(0, 1);
  EXPECT_EQ(exitKey_, "\x1B");
  EXPECT_EQ(pc_.RowText(1), before);  // restored after a modal end
  EXPECT_EQ(pc_.RowText(3), std::string(80, ' '));
}

TEST_F(PullDownTest, BoxesOfTheFourMenus) {
  struct Case {
    int16_t menu;
    int boxLeft, width, items;
  } cases[] = {{0, 1, 15, 1}, {1, 13, 19, 5}, {2, 22, 18, 3}, {3, 36, 16, 3}};
  // Items start on row 3, below the top edge on row 2. Menu 1 has five, on rows 3 to 7, so its
  // bottom edge is on row 8; its right edge is at column 13 + 19 + 3 = 35.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    menuNo_ = c.menu, itemNo_ = 1, callMode_ = 1;
    pc_.host().Key('q');  // one harmless poll
    menu::PullDown(menu_.text, menu_.inactive, menuNo_, itemNo_, exitKey_, callMode_, ColourSettings(false));
    EXPECT_EQ(callMode_, 3);
    EXPECT_EQ(pc_.Char(2, c.boxLeft), 213);
    EXPECT_EQ(pc_.Char(2, c.boxLeft + c.width + 3), 184);
    EXPECT_EQ(pc_.Char(c.items + 3, c.boxLeft), 192);
    EXPECT_EQ(pc_.Attr(3, c.boxLeft + 1), 31);   // first item highlighted
    EXPECT_EQ(pc_.Attr(1, c.boxLeft), 11);       // title in the bar's bright colour
    // Closes the box left open by the poll, so the next case starts without it.
    callMode_ = 5;
    menu::PullDown(menu_.text, menu_.inactive, menuNo_, itemNo_, exitKey_, callMode_, ColourSettings(false));
    EXPECT_EQ(pc_.Char(2, c.boxLeft), ' ');
  }
}

TEST_F(PullDownTest, KeysMoveAndWrap) {
  struct Case {
    const char* name;
    int16_t menu, item;
    std::vector<uint8_t> scans;
    int16_t wantMenu, wantItem;
  } cases[] = {
      {"Right on the last menu wraps to menu 0", 3, 2, {kRight}, 0, 1},
      {"Left on menu 0 goes to the last", 0, 1, {kLeft}, 3, 1},
      {"Down on the last item wraps to the first", 1, 5, {kDown}, 1, 1},
      {"Up on the first wraps to the last", 1, 1, {kUp}, 1, 5},
      {"End then Home", 1, 2, {kEnd, kHome}, 1, 1},
      {"End", 2, 1, {kEnd}, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Changing menus puts the selection back on item 1: Right from menu 3, item 2 ends at menu 0,
    // item 1.
    for (uint8_t s : c.scans) pc_.host().Extended(s);
    pc_.host().Enter();
    RunModal(c.menu, c.item);
    EXPECT_EQ(exitKey_, "\r");
    EXPECT_EQ(menuNo_, c.wantMenu);
    EXPECT_EQ(itemNo_, c.wantItem);
  }
}

// The search starts after the current item, wraps round and ignores case. From item 1, successive
// V's reach 3, 5 and 1 again, while x matches nothing and leaves the selection alone.
TEST_F(PullDownTest, FirstLetterSearchInReports) {
  struct Case {
    std::string keys;
    int16_t wantItem;
  } cases[] = {{"v", 3}, {"vv", 5}, {"VVV", 1}, {"x", 1}, {"m", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    pc_.host().Text(c.keys).Enter();
    RunModal(1, 1);
    EXPECT_EQ(itemNo_, c.wantItem);
  }
}

TEST_F(PullDownTest, SeparatorsAndInactiveItemsAreSkipped) {
  menu_.text[2][3] = "-";
  menu_.inactive[3][3] = -1;  // "Purge History"
  pc_.host().Extended(kDown);
  menuNo_ = 3, itemNo_ = 1, callMode_ = 1;  // one poll, the box stays drawn
  menu::PullDown(menu_.text, menu_.inactive, menuNo_, itemNo_, exitKey_, callMode_, ColourSettings(false));
  EXPECT_EQ(itemNo_, 1);  // 2 is a separator, 3 inactive: back round to 1
  // Item n is drawn on row n + 2, so the separator is on row 4, where it joins the box's left edge
  // at column 36.
  EXPECT_EQ(pc_.Char(4, 36), 195);
  EXPECT_EQ(pc_.Attr(5, 38), 52);  // the inactive item's colour
}

TEST_F(PullDownTest, AltLetterSelectsWhenAltIsReleased) {
  // Alt+V in REPORTS: V's scan code 2Fh arrives as an extended key while Alt is held.
  pc_.host().Flags(pc::bda::kAlt, true).Extended(0x2F).Flags(pc::bda::kAlt, false);
  // No Enter is queued: releasing Alt ends the call and yields the "\r" itself.
  RunModal(1, 1);
  EXPECT_EQ(exitKey_, "\r");
  EXPECT_EQ(itemNo_, 3);
  EXPECT_STREQ(menu::ProgramFor(menuNo_, itemNo_), "VELMRPT3");
}

TEST_F(PullDownTest, MousePressOnTheBarAndReleaseOnAnItem) {
  // Press on MASTER FILES (column 23), drag down to Categories (row 4), release.
  pc_.host().Mouse(1, 24, 1).Mouse(3, 25, 1).Mouse(4, 25, 1).Mouse(4, 25, 0);
  // The drag ends on row 4, which is item 2; the release there counts as Enter.
  RunModal(0, 1, true);
  EXPECT_EQ(exitKey_, "\r");
  EXPECT_EQ(menuNo_, 2);
  EXPECT_EQ(itemNo_, 2);
  EXPECT_STREQ(menu::ProgramFor(menuNo_, itemNo_), "VELMCATG");
}

TEST_F(PullDownTest, MouseEndsWithEsc) {
  struct Case {
    const char* name;
    std::vector<std::array<int, 3>> events;  // row, column, buttons
  } cases[] = {
      {"release outside bar and box", {{1, 24, 1}, {12, 70, 1}, {12, 70, 0}}},
      {"right button", {{10, 10, 2}, {10, 10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& e : c.events) pc_.host().Mouse(e[0], e[1], e[2]);
    RunModal(0, 1, true);
    EXPECT_EQ(exitKey_, "\x1B");
  }
}

TEST_F(PullDownTest, ReleaseOnTheBarKeepsTheBoxOpenWithItsFirstItem) {
  // Column 15 lies under menu 1, whose box starts at 13 and the next at 22. The release does not
  // end the call, so Enter is needed to finish it.
  pc_.host().Mouse(1, 15, 1).Mouse(1, 15, 0).Enter();
  RunModal(0, 1, true);
  EXPECT_EQ(menuNo_, 1);
  EXPECT_EQ(itemNo_, 1);
}

TEST_F(PullDownTest, MenuOneWithNoItemOpensWithItsFirstItem) {
  pc_.host().Enter();
  // Item 0 is not a selectable row, so the menu moves to item 1 before Enter is read.
  RunModal(1, 0);
  EXPECT_EQ(itemNo_, 1);
  EXPECT_EQ(menu::ProgramFor(1, 0), nullptr);
}

}  // namespace
