// The pull-down menu.
#include "programs/menu/pulldown.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/pc/machine.h"
#include "primitives/dosfile.h"
#include "primitives/keyboard.h"
#include "primitives/keys.h"
#include "primitives/mouse.h"
#include "primitives/rect.h"
#include "primitives/video.h"

namespace menu {
namespace {

namespace keys = prim::keys;

// Draws a menu bar with one drop-down box and turns keys and mouse input into a chosen menu and
// item. PullDown wraps its arguments in a Call, draws as the call mode asks, then polls: PollOnce
// reads a key, lets PollMouse replace it, and passes the result to LetterSearch or ExtendedKey.
// The steps share the state s, which remembers what is painted and the cells beneath it, so a
// later call can carry on. SetUp must come before the first Draw; CloseAll puts the saved cells
// back.
constexpr int16_t kShadowAttribute = 8;

// The scan code of a key is its position here; Alt+1 to Alt+0 come as 120 to 129.
const std::string kAltLetterTable = "1234567890     QWERTYUIOP    ASDFGHJKL     ZXCVBNM";

// shownMenu and shownItem hold what is on the screen, the caller's menuNo and itemNo what is
// wanted; Follow repaints when they differ. The int16_t flags use -1 for true. A boxWidth of 0
// stands for no open box, a boxLeft of 0 for no title painted yet.
struct PullDownState {
  bool buffersExist = false;
  std::vector<prim::SavedCell> barBuffer;
  std::vector<prim::SavedCell> boxBuffer;
  bool boxSaved = false;
  int16_t saveTop = 0, saveLeft = 0, saveBottom = 0, saveRight = 0;
  int16_t lastMenu = 0, lastItem = 0;
  int16_t boxWidth = 0, boxLeft = 0, boxRight = 0, titleEnd = 0, titleColor = 0;
  int16_t hasActiveItem = 0, shownMenu = 0, shownItem = 0, rowHeight = 8;
  int16_t lastRow = 0, lastColumn = 0, mouseTracking = 0;
  int16_t altSeen = 0, altLetterUsed = 0;
};

PullDownState s;

// The call's arguments, for the steps below.
struct Call {
  const MenuGrid& text;
  const InactiveGrid& inactive;
  // These references write straight to the caller's variables. Item and Inactive read through
  // menuNo, so once it changes they answer for the new menu, while s.lastItem and the box describe
  // the old one until OpenMenu has run.
  int16_t& menuNo;
  int16_t& itemNo;
  std::string& exitKey;
  int16_t& callMode;
  const widgets::ScreenSettings& settings;

  int16_t Rows() const { return static_cast<int16_t>(text.size()) - 1; }
  const std::string& Item(int k) const {
    static const std::string empty;
    if (k < 1 || k >= static_cast<int>(text.size()) || menuNo < 0 ||
        menuNo >= static_cast<int>(text[k].size()))
      return empty;
    return text[k][menuNo];
  }
  // A cell absent from the grid counts as active, so the grid may be smaller than the text.
  bool Inactive(int k) const {
    if (k < 1 || k >= static_cast<int>(inactive.size()) || menuNo < 0 ||
        menuNo >= static_cast<int>(inactive[k].size()))
      return false;
    return inactive[k][menuNo] != 0;
  }
  bool Selectable(int k) const { return Item(k) != "-" && !Inactive(k); }
};

int16_t TitleLength(const MenuGrid& text, int m) {
  if (text.empty() || m < 0 || m >= static_cast<int>(text[0].size())) return 0;
  return static_cast<int16_t>(text[0][m].size());
}

void PaintRow1(int16_t from, int16_t to, int16_t attribute) {
  from = std::max<int16_t>(from, 1);
  to = std::min<int16_t>(to, 80);
  if (from <= to) prim::PaintAttrRect(1, from, 1, to, attribute);
}

bool BoxOpen() { return s.boxWidth != 0; }

void RestoreBox() {
  if (s.boxSaved) prim::RestoreRect(s.saveTop, s.saveLeft, s.saveBottom, s.saveRight, s.boxBuffer);
}

// Unpaints the old item before painting the new one; in reverse order an unchanged item would lose
// its highlight. An itemNo of 0 just unpaints. shownItem is not updated here but by the callers.
void Highlight(Call& c) {
  if (s.hasActiveItem && BoxOpen()) {
    if (s.shownItem > 0)
      prim::PaintAttrRect(s.shownItem + 2, s.boxLeft + 1, s.shownItem + 2, s.boxRight,
                          c.settings.ItemColor);
    if (c.itemNo > 0)
      prim::PaintAttrRect(c.itemNo + 2, s.boxLeft + 1, c.itemNo + 2, s.boxRight,
                          c.settings.HighlightColor);
  }
  console::Locate(std::clamp(c.itemNo + 2, 1, console::Rows()), std::clamp(s.boxLeft + 1, 1, 80));
}

// The box takes w + 4 columns, an edge and a blank on either side of the text. With left 13, w 19
// and n 5 it covers columns 13 to 35 and rows 2 to 8, with item k on row k + 2.
void DrawBox(Call& c) {
  const int16_t w = s.boxWidth, n = s.lastItem, left = s.boxLeft;
  const int16_t display = static_cast<int16_t>(-c.settings.AdapterCode);
  const int16_t frame = c.settings.FrameColor;
  prim::MouseHide();
  prim::PrintAtRowColOnDisplay(std::string(1, '\xD5') + std::string(w + 2, '\xCD') + '\xB8', frame,
                               display, 2, left);
  for (int16_t k = 1; k <= n; ++k) {
    const std::string& item = c.Item(k);
    int16_t row = static_cast<int16_t>(k + 2);
    if (item == "-") {
      prim::PrintAtRowColOnDisplay(std::string(1, '\xC3') + std::string(w + 2, '\xC4') + '\xB4',
                                   frame, display, row, left);
      continue;
    }
    std::string padded = item;
    padded.resize(static_cast<size_t>(w), ' ');
    prim::PrintAtRowColOnDisplay("\xB3 ", frame, display, row, left);
    prim::PrintAtRowColOnDisplay(padded, c.Inactive(k) ? c.settings.InactiveColor : c.settings.ItemColor,
                                 display, row, static_cast<int16_t>(left + 2));
    prim::PrintAtRowColOnDisplay(" \xB3", frame, display, row, static_cast<int16_t>(left + w + 2));
  }
  prim::PrintAtRowColOnDisplay(std::string(1, '\xC0') + std::string(w + 2, '\xC4') + '\xD9', frame,
                               display, static_cast<int16_t>(n + 3), left);
  prim::MouseShow();
  // The side shadow needs two columns right of the box and is left out when they would pass column
  // 80; the bottom shadow is clipped instead.
  if (left + w + 4 < 80)
    prim::PaintAttrRect(3, left + w + 4, n + 4, left + w + 5, kShadowAttribute);
  prim::PaintAttrRect(n + 4, left + 2, n + 4, std::min(left + w + 3, 80), kShadowAttribute);
}

// Replaces the open box by that of menuNo. It must be entered with s still describing the old box,
// since the restore reads it. An itemNo of 0, or of a separator or inactive item, becomes the
// first selectable item, or 0 if there is none.
void OpenMenu(Call& c) {
  if (!(c.menuNo == s.shownMenu && c.callMode >= 2)) {
    if (BoxOpen()) RestoreBox();
    if (s.boxLeft != 0) PaintRow1(s.boxLeft, s.titleEnd, c.settings.BarColor);
  }
  s.shownMenu = c.menuNo;
  int16_t left = 1;
  // Each title takes its length plus two blanks: after a title of 10 letters, menu 1 starts at 1 +
  // 12 = 13, and with 7 letters of its own ends at 13 + 7 + 1 = 21.
  for (int m = 0; m < c.menuNo; ++m) left = static_cast<int16_t>(left + TitleLength(c.text, m) + 2);
  s.boxLeft = left;
  s.titleEnd = static_cast<int16_t>(s.boxLeft + TitleLength(c.text, c.menuNo) + 1);
  PaintRow1(s.boxLeft, s.titleEnd, s.titleColor);

  s.boxWidth = 0;
  s.hasActiveItem = 0;
  s.boxSaved = false;
  if (c.itemNo != 0 && !c.Selectable(c.itemNo)) c.itemNo = 0;
  int16_t count = 0;
  for (int16_t k = 1; k <= c.Rows() && !c.Item(k).empty(); ++k) {
    s.boxWidth = std::max<int16_t>(s.boxWidth, static_cast<int16_t>(c.Item(k).size()));
    if (c.Selectable(k)) {
      s.hasActiveItem = -1;
      if (c.itemNo == 0) {
        c.itemNo = k;
        s.shownItem = k;
      }
    }
    count = k;
  }
  s.lastItem = count;
  // titleEnd is already fixed, so moving the box leaves the title alone. The shift puts the right
  // edge on column 80: with a width of 19, boxLeft becomes 58, and 58 + 19 + 3 = 80.
  if (s.boxLeft + s.boxWidth + 3 >= 80) s.boxLeft = static_cast<int16_t>(77 - s.boxWidth);
  s.boxRight = static_cast<int16_t>(s.boxLeft + s.boxWidth + 2);
  if (s.boxWidth == 0) return;
  // Mode 2 draws again without saving, so the buffer keeps the cells of the earlier save. The
  // saved area includes the shadow, one row below the box and up to two columns to its right.
  if (c.callMode != 2) {
    s.saveTop = 2;
    s.saveLeft = s.boxLeft;
    s.saveBottom = static_cast<int16_t>(s.lastItem + 4);
    s.saveRight = std::min<int16_t>(static_cast<int16_t>(s.boxRight + 3), 80);
    prim::SaveRect(s.saveTop, s.saveLeft, s.saveBottom, s.saveRight, s.boxBuffer);
  }
  s.boxSaved = true;
  DrawBox(c);
}

void CloseAll() {
  prim::RestoreRect(1, 1, 1, 80, s.barBuffer);
  if (BoxOpen()) RestoreBox();
  s.barBuffer.clear();
  s.boxBuffer.clear();
  s.buffersExist = false;
  s.boxSaved = false;
}

void SetUp(Call& c) {
  s.lastMenu = c.text.empty() ? 0 : static_cast<int16_t>(c.text[0].size() - 1);
  s.buffersExist = true;
  s.barBuffer.assign(81, 0);
  s.boxBuffer.assign(static_cast<size_t>((c.Rows() + 3) * 80 + 1), 0);
  s.boxSaved = false;
  s.boxLeft = 0;
  // The row must be saved before PaintMenuBar writes on it, or CloseAll would put back the menu
  // bar itself.
  prim::SaveRect(1, 1, 1, 80, s.barBuffer);
  PaintMenuBar(c.text, c.settings.BarColor);
  int16_t mode, page, pageSize, rows, columns;
  prim::GetVideoInfo(mode, page, pageSize, rows, columns);
  prim::MouseLimitToRect(1, 1, rows, 80);
  s.rowHeight = (rows > 43 && prim::GetDosVersion() == 1000) ? 7 : 8;
  s.boxWidth = 0;
}

void Draw(Call& c) {
  // Gives the title the bar's background colour, brightened, on black: 48 becomes 3 + 8 = 11.
  s.titleColor = static_cast<int16_t>(c.settings.BarColor / 16 + 8);
  OpenMenu(c);
  // The change to mode 3 waits until OpenMenu has tested for mode 2.
  if (c.callMode != 0) c.callMode = 3;
  s.shownItem = c.itemNo;
  s.shownMenu = c.menuNo;
  Highlight(c);
}

bool OverItems(int16_t row, int16_t column) {
  return row - 2 >= 1 && row - 2 <= s.lastItem && s.boxLeft < column && column < s.boxRight;
}

void FirstActiveItem(Call& c) {
  for (int16_t k = 1; k <= s.lastItem; ++k)
    if (c.Selectable(k)) {
      c.itemNo = k;
      return;
    }
}

// A title owns its letters and the blank on either side, so the ranges touch: 1 to 12 and 13 to 21
// for titles of 10 and 7 letters. A press right of the last title keeps the current menu.
void PressOnBar(Call& c, int16_t column) {
  int16_t x = 1;
  for (int m = 0; m <= s.lastMenu; ++m) {
    int16_t len = TitleLength(c.text, m);
    if (x <= column && column <= x + len + 1) {
      c.menuNo = static_cast<int16_t>(m);
      break;
    }
    x = static_cast<int16_t>(x + len + 2);
  }
  c.itemNo = 0;
  if (c.menuNo != s.shownMenu) {
    OpenMenu(c);
    // OpenMenu has just picked the first item; clearing it again keeps the items unlit while the
    // button is down on the bar.
    c.itemNo = 0;
    s.shownItem = 0;
  }
  s.mouseTracking = -1;
  Highlight(c);
}

// A press or drag moves the highlight and the release decides. Since this runs after the keyboard
// is read, a mouse result replaces a key from the same poll.
void PollMouse(Call& c) {
  int16_t status, presses, x, y, buttons;
  prim::MouseGetPresses(1, status, presses, x, y);
  buttons = status;
  if (presses == 0) prim::MouseGetPosition(x, y, buttons);
  // Pointer positions are in pixels: x 96 gives column 13, and y 16 with a row height of 8 gives
  // row 3, the first item.
  int16_t row = static_cast<int16_t>(y / s.rowHeight + 1);
  int16_t column = static_cast<int16_t>(x / 8 + 1);
  // A button held still is skipped, which saves a repaint at each poll.
  if (buttons == 1 && (row != s.lastRow || column != s.lastColumn || presses > 0)) {
    if (OverItems(row, column)) {
      c.itemNo = static_cast<int16_t>(row - 2);
      if (!c.Selectable(c.itemNo))
        c.itemNo = s.shownItem;
      else
        s.mouseTracking = -1;
      Highlight(c);
    } else if (row == 1) {
      PressOnBar(c, column);
    } else {
      c.itemNo = 0;
      s.mouseTracking = -1;
      Highlight(c);
    }
  } else if (buttons & 2) {
    c.exitKey = std::string(keys::kEsc.text());
    // Waits for the release, so that one press is not read as another Esc by a later poll.
    while (buttons & 2) {
      pc::M().Idle(5);
      prim::MouseGetPosition(x, y, buttons);
    }
  }
  // A release counts once, after a tracked press: over the items it gives Enter, on the bar it
  // lights the first active item or, with none, gives Enter, and elsewhere it gives Esc.
  if (buttons == 0 && s.mouseTracking) {
    s.mouseTracking = 0;
    if (OverItems(row, column)) {
      if (c.itemNo != 0) c.exitKey = std::string(keys::kEnter.text());
    } else if (row == 1) {
      if (!BoxOpen() || !s.hasActiveItem) {
        c.exitKey = std::string(keys::kEnter.text());
      } else {
        FirstActiveItem(c);
        Highlight(c);
      }
    } else {
      c.exitKey = std::string(keys::kEsc.text());
    }
  }
  s.lastRow = row;
  s.lastColumn = column;
}

// Searches from the item after the current one and wraps, so repeating a letter walks through its
// matches: with V, C, V, M, V as first letters, V leads from item 1 to 3, 5 and back to 1. Only
// the key is put in upper case, so an item must begin with a capital to match.
void LetterSearch(Call& c, char key, bool altNow) {
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  auto matches = [&](int16_t k) { return c.Selectable(k) && !c.Item(k).empty() && c.Item(k)[0] == key; };
  int16_t start = static_cast<int16_t>(c.itemNo + 1);
  if (start > s.lastItem) start = 1;
  int16_t found = 0;
  for (int16_t k = start; k <= s.lastItem && !found; ++k)
    if (matches(k)) found = k;
  for (int16_t k = 1; k <= s.lastItem && !found; ++k)
    if (matches(k)) found = k;
  if (found) {
    c.itemNo = found;
    if (altNow) s.altLetterUsed = -1;
  }
  Highlight(c);
}

// Wraps at both ends and skips separators and inactive items. At least one item must be
// selectable, or the loop would not end; ExtendedKey checks hasActiveItem first.
void StepItem(Call& c, int16_t step) {
  do {
    c.itemNo = static_cast<int16_t>(c.itemNo + step);
    if (c.itemNo < 1) c.itemNo = s.lastItem;
    if (c.itemNo > s.lastItem) c.itemNo = 1;
  } while (!c.Selectable(c.itemNo));
}

void ExtendedKey(Call& c, int scan) {
  bool items = BoxOpen() && s.hasActiveItem;
  switch (scan) {
    case keys::kUp.scan(): if (items) StepItem(c, -1); break;
    case keys::kDown.scan(): if (items) StepItem(c, 1); break;
    case keys::kHome.scan():
      if (items) {
        c.itemNo = 0;
        StepItem(c, 1);
      }
      break;
    case keys::kEnd.scan():
      if (items) {
        c.itemNo = static_cast<int16_t>(s.lastItem + 1);
        StepItem(c, -1);
      }
      break;
    case keys::kLeft.scan():
    case keys::kRight.scan():
      c.menuNo = static_cast<int16_t>(c.menuNo + (scan == keys::kLeft.scan() ? -1 : 1));
      if (c.menuNo < 0) c.menuNo = s.lastMenu;
      if (c.menuNo > s.lastMenu) c.menuNo = 0;
      // With itemNo at 0, OpenMenu picks the new menu's first selectable item.
      c.itemNo = 0;
      s.shownItem = 0;
      OpenMenu(c);
      break;
    default: break;
  }
  Highlight(c);
}

// One poll; true when the menu ended (Enter or Esc).
bool PollOnce(Call& c) {
  bool altNow = prim::IsAltKeyHeld() != 0;
  if (altNow) s.altSeen = -1;
  c.exitKey = console::Inkey();
  // Letting go of Alt after it picked an item by letter acts as Enter.
  if (!altNow && s.altSeen && s.altLetterUsed) {
    c.exitKey = std::string(keys::kEnter.text());
    s.altSeen = 0;
    s.altLetterUsed = 0;
  }
  if (c.settings.MousePresent != 0) PollMouse(c);
  if (c.exitKey.size() == 2 && altNow) {
    // Turns an Alt key back into its character for LetterSearch: scan code 47 gives V, and 120
    // becomes 1, which gives the digit 1.
    int scan = static_cast<uint8_t>(c.exitKey[1]);
    if (scan >= 120) scan -= 119;
    c.exitKey = (scan >= 1 && scan <= 50) ? kAltLetterTable.substr(static_cast<size_t>(scan - 1), 1) : "";
  }
  if (c.exitKey.size() == 1) {
    char key = c.exitKey[0];
    if (key == keys::kEnter.character() || key == keys::kEsc.character()) {
      // Mode 0 takes the menu off the screen at once. In the other modes it stays, and mode 4
      // tells the caller that it ended; a call with mode 5 then removes it.
      if (c.callMode == 0)
        CloseAll();
      else
        c.callMode = 4;
      return true;
    }
    if (key != '-' && BoxOpen() && s.hasActiveItem) LetterSearch(c, key, altNow);
  } else if (c.exitKey.size() == 2) {
    ExtendedKey(c, static_cast<uint8_t>(c.exitKey[1]));
  }
  s.shownItem = c.itemNo;
  s.shownMenu = c.menuNo;
  return false;
}

// Lets the caller move the menu between calls by changing itemNo or menuNo.
void Follow(Call& c) {
  if (c.itemNo != s.shownItem) Highlight(c);
  if (c.menuNo != s.shownMenu) OpenMenu(c);
}

}  // namespace

void PaintMenuBar(const MenuGrid& menuText, int16_t attribute) {
  std::string bar(80, ' ');
  // Titles of 10 and 7 letters start at columns 2 and 14. OpenMenu, PressOnBar and
  // FindMenuByHotKey repeat this spacing of two blanks, so a change here must be made there as
  // well.
  int x = 2;
  if (!menuText.empty()) {
    for (const std::string& title : menuText[0]) {
      for (size_t i = 0; i < title.size() && x + static_cast<int>(i) <= 80; ++i)
        bar[static_cast<size_t>(x - 1) + i] = title[i];
      x += static_cast<int>(title.size()) + 2;
    }
  }
  int row = console::CursorRow(), column = console::CursorColumn();
  console::Locate(1, 1);
  prim::PrintAtCursor(bar, attribute);
  console::Locate(row, column);
}

void PullDown(const MenuGrid& menuText, const InactiveGrid& itemInactive, int16_t& menuNo,
              int16_t& itemNo, std::string& exitKey, int16_t& callMode,
              const widgets::ScreenSettings& settings) {
  Call c{menuText, itemInactive, menuNo, itemNo, exitKey, callMode, settings};
  console::ShowCursor(false);
  if (callMode == 4) callMode = 1;
  if (callMode <= 1) {
    SetUp(c);
    Draw(c);
  } else if (callMode == 2) {
    Draw(c);
  }
  Follow(c);
  if (callMode == 5 && s.buffersExist) {
    CloseAll();
    return;
  }
  // Mode 0 stays here until Enter or Esc; any other mode polls once and returns, so the caller
  // must keep calling.
  while (!PollOnce(c) && callMode == 0) {
  }
}

// The scan codes are cached between calls, so rebuild must be non-zero on the first call and after
// a title changes; it is cleared here. Before that no key matches. If two titles share a letter,
// the first one wins.
void FindMenuByHotKey(const std::string& key, const MenuGrid& menuText, int16_t& menuIndex,
                      int16_t& rebuild) {
  static std::vector<int> codes;
  if (rebuild != 0) {
    codes.clear();
    if (!menuText.empty()) {
      for (const std::string& title : menuText[0]) {
        size_t p = title.find_first_not_of(' ');
        char ch = p == std::string::npos ? ' ' : title[p];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        size_t pos = kAltLetterTable.find(ch);
        // The position in the table plus one is the scan code: a title starting with R gets 19.
        codes.push_back(ch == ' ' || pos == std::string::npos ? 0 : static_cast<int>(pos) + 1);
      }
    }
    rebuild = 0;
  }
  menuIndex = -1;
  if (key.size() == 2) {
    int scan = static_cast<uint8_t>(key[1]);
    for (size_t m = 0; m < codes.size(); ++m)
      if (codes[m] == scan) {
        menuIndex = static_cast<int16_t>(m);
        break;
      }
  }
  int16_t x, y, buttons;
  prim::MouseGetPosition(x, y, buttons);
  // Runs after the key test, so a pointer on a title overrides the key's menu.
  if (buttons != 0 && y / 8 + 1 == 1 && !menuText.empty()) {
    int column = x / 8 + 1, start = 1;
    for (size_t m = 0; m < menuText[0].size(); ++m) {
      int len = static_cast<int>(menuText[0][m].size());
      if (start <= column && column <= start + len + 1) {
        menuIndex = static_cast<int16_t>(m);
        break;
      }
      start += len + 2;
    }
  }
}

}  // namespace menu
