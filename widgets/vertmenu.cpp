// The vertical menu: opening (geometry, saved screen, full draw), the highlight bar and
// thumb, the keyboard dispatch and first-letter search, and the mouse state machine of one
// poll. All working state is the one open menu's, kept here between calls.
#include "widgets/vertmenu.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/pc/per_machine.h"
#include "primitives/arrays.h"
#include "primitives/dates.h"
#include "primitives/dosfile.h"
#include "primitives/keys.h"
#include "primitives/mouse.h"
#include "primitives/rect.h"
#include "primitives/video.h"

namespace widgets {
namespace {

// Open refuses a box whose shadow, two columns right of the border, would pass this column, so
// rightColumn is at most 78.
constexpr int16_t kScreenColumns = 80;
constexpr int16_t kShadowAttribute = 8;
constexpr uint8_t kOpenBracket = 91;

// The frame: a double box.
constexpr prim::BoxChars kFrame = prim::BoxCharsOf(prim::kBoxDouble);
constexpr char kUpArrow = 24;
constexpr char kDownArrow = 25;
constexpr char kTrack = static_cast<char>(178);
constexpr char kThumb = 8;

namespace keys = prim::keys;

// The characters a key may search the first letters for.
constexpr uint8_t kFirstSearchChar = 33;
// The search range starts above the blank, so a space bar press moves nothing here and simply goes
// back to the caller, which the pick list uses for toggling.
constexpr uint8_t kLastSearchChar = 122;

// Mouse buttons as the driver reports them.
constexpr int16_t kLeftButton = 1;
constexpr int16_t kRightButton = 2;
constexpr int16_t kAnyButton = 7;

// A press acts at once, repeats after more than 5 ticks, then every 2 ticks.
constexpr uint32_t kFirstRepeatDelay = 4;
constexpr uint32_t kRepeatGap = 1;
constexpr uint32_t kDoubleClickTicks = 10;

// The smallest scroll window that has a track with a thumb on it.
constexpr int16_t kThumbMinRows = 4;

// Row of the F4 return's text cursor.
constexpr int kF4Row = 19;
constexpr int kF4Column = 20;

// State that must outlive a call, because in the polled modes the caller gets control back after
// each poll. Rows and columns are 1-based screen cells. With the cursor at row 5, column 10, ten
// lines and textWidth 20, topRow is 5, firstRow 6, lastItemRow 15 and rightColumn 33; the bottom
// border is on row 16 and the shadow on row 17.
struct Menu {
  // Stays true after a close; whether a box still holds the screen is told by `saved`.
  bool opened = false;  // the geometry below is valid

  int16_t topRow = 0, firstRow = 0, leftColumn = 0, rightColumn = 0, lastItemRow = 0;
  int16_t visibleRows = 0, textWidth = 0, menuLineCount = 0;
  bool scrolling = false;
  int16_t scrollColor = 0;
  // Number of lines scrolled off above the box: the line on screen row r is topOffset + r -
  // firstRow + 1.
  int16_t topOffset = 0;
  // Screen rows of what was last drawn; 0 in previousBarRow or thumbRow means there is nothing old
  // to wipe.
  int16_t barRow = 0, previousBarRow = 0, thumbRow = 0;
  std::vector<prim::SavedCell> saved;  // empty when no screen is held
  int16_t screenRows = 25, rowDivisor = 8;

  std::string driverState;
  bool handBack = false, pressInBox = false, heldInBox = false;
  bool trackPress = false, thumbDrag = false;
  // Pointer cell of the previous poll with a button down, or -1 when none was, so that the next
  // press counts as a move.
  int16_t lastRow = -1, lastColumn = -1;
  uint32_t nextRepeatTick = 0, clickTick = 0;
  int16_t clickLine = 0;
};

Menu& S() {
  static pc::PerMachine<Menu> menu;
  return menu.Get();
}

// One call's view: the menu state with the caller's arguments.
struct Call {
  // The members are references, so even a const Call lets the helpers change the caller's line,
  // key and mode directly.
  Menu& m;
  std::vector<std::string>& lines;
  int16_t& currentLine;
  std::string& exitKey;
  int16_t& callMode;
  const ScreenSettings& settings;
};

// Any index outside the array reads as an empty line, and the static string keeps the returned
// reference valid.
const std::string& Line(const Call& c, int n) {
  static const std::string empty;
  return n >= 1 && static_cast<size_t>(n) < c.lines.size() ? c.lines[static_cast<size_t>(n)] : empty;
}

// Looks for character 196, which DrawItemRow puts in place of the caller's "-".
bool IsSeparator(const Call& c, int n) {
  const std::string& s = Line(c, n);
  return !s.empty() && static_cast<uint8_t>(s[0]) == kSeparatorChar;
}

// Undoes the limits that Poll and PressInBox set; without it the pointer would stay caged in the
// box after the release.
void FreePointer(const Menu& m) { prim::MouseLimitToRect(1, 1, m.screenRows, kScreenColumns); }

// The rectangle must be the one Open saved, shadow included, so this has to run before the
// geometry changes. Emptying `saved` is what marks the box as closed.
void RestoreScreen(Menu& m) {
  prim::RestoreRect(m.topRow, m.leftColumn, static_cast<int16_t>(m.lastItemRow + 2),
                    static_cast<int16_t>(m.rightColumn + 2), m.saved);
  m.saved.clear();
  m.saved.shrink_to_fit();
}

// --- Drawing --------------------------------------------------------------------------------

void PaintBar(const Call& c, int16_t row, int16_t attribute) {
  // The bar ends at leftColumn + textWidth + 2, one cell short of the right border, so the frame
  // keeps its colour.
  prim::PaintAttrRect(row, static_cast<int16_t>(c.m.leftColumn + 1), row,
                      static_cast<int16_t>(c.m.leftColumn + c.m.textWidth + 2), attribute);
}

void Highlight(const Call& c) {
  Menu& m = c.m;
  m.barRow = static_cast<int16_t>(m.firstRow + c.currentLine - m.topOffset - 1);
  if (m.previousBarRow > 0 && m.previousBarRow != m.barRow) PaintBar(c, m.previousBarRow, c.settings.ItemColor);
  PaintBar(c, m.barRow, c.settings.HighlightColor);
  m.previousBarRow = m.barRow;
  if (m.scrolling && m.visibleRows >= kThumbMinRows) {
    int32_t row = m.firstRow + 1 +
                  static_cast<int32_t>(m.visibleRows - 3) * c.currentLine / (m.menuLineCount - 1);
    if (row != m.thumbRow) {
      if (m.thumbRow != 0) prim::PrintAtRowColPage0(std::string(1, kTrack), m.thumbRow, m.rightColumn, m.scrollColor);
      prim::PrintAtRowColPage0(std::string(1, kThumb), static_cast<int16_t>(row), m.rightColumn,
                               c.settings.FrameColor);
      m.thumbRow = static_cast<int16_t>(row);
    }
  }
  console::Locate(m.barRow, m.leftColumn + 2);
}

// Scrolls no further than needed to show the current line, then rewrites texts only. Attributes
// are kept, so the bar stays on its old row until Highlight moves it.
void Redraw(const Call& c) {
  Menu& m = c.m;
  if (c.currentLine <= m.topOffset) m.topOffset = static_cast<int16_t>(c.currentLine - 1);
  if (c.currentLine > m.topOffset + m.visibleRows)
    m.topOffset = static_cast<int16_t>(c.currentLine - m.visibleRows);
  // The print call takes no screen position, so the text cursor has to be set first.
  console::Locate(m.firstRow, m.leftColumn + 2);
  prim::PrintArrayRowsOnPage(c.lines, m.topOffset + 1, m.visibleRows, 1, m.textWidth,
                             prim::kKeepAttribute, prim::kActivePage);
}

char RightBorderCell(const Menu& m, int16_t row) {
  if (!m.scrolling) return kFrame.vertical;
  if (row == m.firstRow) return kUpArrow;
  if (row == m.lastItemRow) return kDownArrow;
  return kTrack;
}

void DrawItemRow(const Call& c, int16_t row) {
  Menu& m = c.m;
  int n = m.topOffset + row - m.firstRow + 1;
  // This changes the caller's own array: the "-" is replaced for good by a full-width rule, which
  // IsSeparator then recognises.
  if (n >= 1 && static_cast<size_t>(n) < c.lines.size() && c.lines[static_cast<size_t>(n)] == kSeparatorLine)
    c.lines[static_cast<size_t>(n)] = std::string(static_cast<size_t>(m.textWidth), static_cast<char>(kSeparatorChar));
  // One cell more than the text width, so the gap before the right border is overwritten too;
  // short lines are padded to wipe what was there.
  std::string field = Line(c, n).substr(0, static_cast<size_t>(m.textWidth + 1));
  field.resize(static_cast<size_t>(m.textWidth + 1), ' ');
  prim::PrintAtRowColPage0(std::string{kFrame.vertical, ' '}, row, m.leftColumn, c.settings.FrameColor);
  prim::PrintAtRowColPage0(field, row, static_cast<int16_t>(m.leftColumn + 2), c.settings.ItemColor);
  char border = RightBorderCell(m, row);
  prim::PrintAtRowColPage0(std::string(1, border), row, m.rightColumn,
                           border == kFrame.vertical ? c.settings.FrameColor : m.scrollColor);
}

void DrawBox(const Call& c) {
  Menu& m = c.m;
  // With the two corners this makes textWidth + 4 cells, the full span from leftColumn to
  // rightColumn.
  std::string rule(static_cast<size_t>(m.textWidth + 2), kFrame.horizontal);
  prim::MouseHide();
  prim::PrintAtRowColPage0(kFrame.topLeft + rule + kFrame.topRight, m.topRow, m.leftColumn, c.settings.FrameColor);
  for (int16_t row = m.firstRow; row <= m.lastItemRow; ++row) DrawItemRow(c, row);
  prim::PrintAtRowColPage0(kFrame.bottomLeft + rule + kFrame.bottomRight, static_cast<int16_t>(m.lastItemRow + 1),
                           m.leftColumn, c.settings.FrameColor);
  // Only attributes are painted, so the text under the shadow stays readable. The strip starts one
  // row down and the bottom one two columns in, which gives the drop effect.
  prim::PaintAttrRect(m.firstRow, static_cast<int16_t>(m.rightColumn + 1), static_cast<int16_t>(m.lastItemRow + 1),
                      static_cast<int16_t>(m.rightColumn + 2), kShadowAttribute);
  prim::PaintAttrRect(static_cast<int16_t>(m.lastItemRow + 2), static_cast<int16_t>(m.leftColumn + 2),
                      static_cast<int16_t>(m.lastItemRow + 2), static_cast<int16_t>(m.rightColumn + 2),
                      kShadowAttribute);
  prim::MouseShow();
}

// Opens the box at the text cursor; false (nothing drawn or saved) when it does not fit.
bool Open(const Call& c, int16_t textWidth, int16_t& lowestRow) {
  Menu& m = c.m;
  int16_t mode = 0, page = 0, pageSize = 0, rows = 0, columns = 0;
  prim::GetVideoInfo(mode, page, pageSize, rows, columns);
  m.screenRows = rows;
  FreePointer(m);
  m.rowDivisor = (rows > 43 && prim::GetDosVersion() >= 1000) ? 7 : 8;
  // Written back before the fit test, so the caller gets the clamped value even when no box opens:
  // on 25 rows, 0 becomes 24.
  if (lowestRow == 0) lowestRow = static_cast<int16_t>(rows - 1);
  lowestRow = std::min<int16_t>(lowestRow, static_cast<int16_t>(rows - 1));

  int16_t upper = static_cast<int16_t>(c.lines.size() > 1 ? c.lines.size() - 1 : 0);
  // Empty elements at the end are dropped, while those between filled lines still count as menu
  // lines.
  int16_t count = upper > 0 ? prim::LastNonEmptyElement(c.lines, static_cast<size_t>(upper), upper) : 0;
  int16_t top = static_cast<int16_t>(console::CursorRow());
  int16_t left = static_cast<int16_t>(console::CursorColumn());
  int16_t right = static_cast<int16_t>(left + textWidth + 3);
  int16_t last = static_cast<int16_t>(top + count);
  // The bottom border may reach lowestRow but not pass it. With top 5, 30 lines and lowestRow 24,
  // last would be 35, so it is cut to 23 and 18 rows scroll.
  bool scrolling = last >= lowestRow;
  if (scrolling) last = static_cast<int16_t>(lowestRow - 1);
  // Asks for at least one item row and for room for the border and the shadow, which lie one and
  // two rows below the last item.
  bool fits = textWidth >= 1 && count >= 1 && last >= top + 1 && right + 2 <= kScreenColumns &&
              last + 2 <= rows;
  // A box opened earlier keeps its geometry and saved screen when this one does not fit.
  if (!fits) return false;

  m.saved.clear();  // a screen still held from an earlier opening is given up
  m.opened = true;
  // Swaps foreground and background for the scroll column, dropping the frame's intensity bit: 31
  // gives 1 + 16 * 7 = 113.
  m.scrollColor = static_cast<int16_t>(c.settings.FrameColor / 16 + 16 * (c.settings.FrameColor % 8));
  m.menuLineCount = count;
  m.topRow = top;
  m.firstRow = static_cast<int16_t>(top + 1);
  m.leftColumn = left;
  m.lastItemRow = last;
  m.scrolling = scrolling;
  m.visibleRows = static_cast<int16_t>(last - top);
  m.rightColumn = right;
  m.textWidth = textWidth;
  m.previousBarRow = 0;

  // The buffer needs its full size before SaveRect fills it, and the save must come before DrawBox
  // or the box itself would be restored on closing.
  m.saved.assign(prim::RectCellCount(top, left, static_cast<int16_t>(last + 2), static_cast<int16_t>(right + 2)), 0);
  prim::SaveRect(top, left, static_cast<int16_t>(last + 2), static_cast<int16_t>(right + 2), m.saved);

  m.topOffset = 0;
  // A remembered line may lie beyond a shorter list, so it falls back to the first.
  if (c.currentLine < 1 || c.currentLine > count) c.currentLine = 1;
  if (c.currentLine > m.visibleRows) m.topOffset = static_cast<int16_t>(c.currentLine - m.visibleRows);
  DrawBox(c);
  // DrawBox has just drawn a fresh track, so Highlight must not wipe a thumb at a row left from
  // the previous menu.
  m.thumbRow = 0;
  Highlight(c);
  return true;
}

// --- Keys -----------------------------------------------------------------------------------

// The line `dir` steps on from `from`, passing over separators; `from` when the walk would
// leave the menu.
int16_t Step(const Call& c, int16_t from, int dir) {
  int n = from + dir;
  while (n >= 1 && n <= c.m.menuLineCount && IsSeparator(c, n)) n += dir;
  return n >= 1 && n <= c.m.menuLineCount ? static_cast<int16_t>(n) : from;
}

// From the first line the bar wraps to the last, but only when the whole menu is visible; a
// scrolling menu stops at its ends. LineDown mirrors this.
void LineUp(const Call& c) {
  Menu& m = c.m;
  if (c.currentLine > 1) {
    c.currentLine = Step(c, c.currentLine, -1);
  } else if (!m.scrolling) {
    int16_t last = m.menuLineCount;
    c.currentLine = IsSeparator(c, last) ? Step(c, last, -1) : last;
  }
  Redraw(c);
}

void LineDown(const Call& c) {
  Menu& m = c.m;
  if (c.currentLine < m.menuLineCount) {
    c.currentLine = Step(c, c.currentLine, +1);
  } else if (!m.scrolling) {
    c.currentLine = IsSeparator(c, 1) ? Step(c, 1, +1) : 1;
  }
  Redraw(c);
}

void PageUp(const Call& c) {
  Menu& m = c.m;
  if (m.topOffset <= 0) return;
  m.topOffset = std::max<int16_t>(static_cast<int16_t>(m.topOffset - m.visibleRows), 0);
  c.currentLine = static_cast<int16_t>(m.topOffset + m.barRow - m.firstRow + 1);
  Redraw(c);
}

void PageDown(const Call& c) {
  Menu& m = c.m;
  // Moves a full page only while more than a page remains below, else shows the last full page: 25
  // lines in 10 rows go from offset 0 to 10, then to 15. Without scrolling the result is 0.
  if (m.topOffset + 2 * m.visibleRows < m.menuLineCount)
    m.topOffset = static_cast<int16_t>(m.topOffset + m.visibleRows);
  else
    m.topOffset = static_cast<int16_t>(m.menuLineCount - m.visibleRows);
  c.currentLine = static_cast<int16_t>(m.topOffset + m.barRow - m.firstRow + 1);
  Redraw(c);
}

void Home(const Call& c) {
  c.currentLine = 1;
  c.m.topOffset = 0;
  Redraw(c);
}

void End(const Call& c) {
  c.currentLine = c.m.menuLineCount;
  c.m.topOffset = static_cast<int16_t>(c.m.menuLineCount - c.m.visibleRows);
  Redraw(c);
}

// The character a line is found by: its first, or its third after a "[".
bool KeyCharacter(const std::string& line, uint8_t& out) {
  if (line.empty()) return false;
  if (static_cast<uint8_t>(line[0]) != kOpenBracket) {
    out = static_cast<uint8_t>(line[0]);
    return true;
  }
  // A bracketed line too short to have a third character cannot be found by a key; "[ Open" is
  // found by O.
  if (line.size() < 3) return false;
  out = static_cast<uint8_t>(line[2]);
  return true;
}

uint8_t Upper(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch; }
uint8_t Lower(uint8_t ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<uint8_t>(ch + 32) : ch; }

void LetterSearch(const Call& c, uint8_t typed) {
  Menu& m = c.m;
  for (int i = 1; i <= m.menuLineCount; ++i) {
    int n = (c.currentLine - 1 + i) % m.menuLineCount + 1;
    uint8_t key = 0;
    if (!KeyCharacter(Line(c, n), key) || (key != Upper(typed) && key != Lower(typed))) continue;
    c.currentLine = static_cast<int16_t>(n);
    if (n > m.topOffset + m.visibleRows) {
      m.topOffset = static_cast<int16_t>(n - m.visibleRows);
      Redraw(c);
    } else if (n <= m.topOffset) {
      m.topOffset = static_cast<int16_t>(n - 1);
      Redraw(c);
    }
    return;
  }
}

// Enter or Esc: closes in the modal mode, keeps the box otherwise.
void EndChoice(const Call& c) {
  // In the polled modes the box stays drawn and the caller closes it with kCallClose; the modal
  // mode has no later call, so the screen is put back here.
  if (c.callMode != kCallModal) {
    c.callMode = kCallEnded;
  } else if (!c.m.saved.empty()) {
    RestoreScreen(c.m);
  }
  console::ShowCursor(true);
}

void ExtendedKey(const Call& c, uint8_t scan) {
  switch (scan) {
    case keys::kUp.scan(): LineUp(c); break;
    case keys::kDown.scan(): LineDown(c); break;
    case keys::kPgUp.scan(): PageUp(c); break;
    case keys::kPgDn.scan(): PageDown(c); break;
    case keys::kHome.scan(): Home(c); break;
    case keys::kEnd.scan(): End(c); break;
    default: break;
  }
  Highlight(c);
}

// Acts on the key of a poll; true when the call returns.
bool Dispatch(const Call& c) {
  const std::string& key = c.exitKey;
  // In the polled modes every poll returns to the caller, key or not; only the modal mode goes on
  // looping.
  if (key.empty()) return c.callMode != kCallModal;
  if (key.size() == 1) {
    uint8_t ch = static_cast<uint8_t>(key[0]);
    if (ch == keys::kEnter.character() || ch == keys::kEsc.character()) {
      EndChoice(c);
      return true;
    }
    if (ch >= kFirstSearchChar && ch <= kLastSearchChar) {
      LetterSearch(c, ch);
      Highlight(c);
    }
  } else if (static_cast<uint8_t>(key[1]) == keys::kF4.scan()) {
    console::Locate(kF4Row, kF4Column);
    // Set in the modal mode too, and without restoring the screen, so the caller learns that the
    // box is still drawn.
    c.callMode = kCallEnded;
    c.exitKey = kF4ExitKey;
    console::ShowCursor(true);
    return true;
  } else {
    ExtendedKey(c, static_cast<uint8_t>(key[1]));
  }
  return c.callMode != kCallModal;
}

// --- Mouse ----------------------------------------------------------------------------------

struct Pointer {
  int16_t buttons = 0;
  bool press = false;  // a fresh press of the left button in this poll
  int16_t row = 0, column = 0;
};

bool OnItemRow(const Menu& m, int16_t row) { return row >= m.firstRow && row <= m.lastItemRow; }

// The right border belongs to the box only as a scroll column; otherwise a press on it counts as
// outside.
bool InsideColumns(const Menu& m, int16_t column) {
  return column > m.leftColumn && (column < m.rightColumn || (m.scrolling && column == m.rightColumn));
}

Pointer ReadPointer(const Menu& m) {
  Pointer p;
  int16_t presses = 0, x = 0, y = 0;
  prim::MouseGetPresses(1, p.buttons, presses, x, y);
  p.press = presses > 0;
  // A counted press brings its own position; the current one is asked for only when there was
  // none.
  if (!p.press) prim::MouseGetPosition(x, y, p.buttons);
  // Turns the driver's coordinates into 1-based cells: y 40 with divisor 8 is row 6, x 72 is
  // column 10.
  p.row = static_cast<int16_t>(y / m.rowDivisor + 1);
  p.column = static_cast<int16_t>(x / 8 + 1);
  return p;
}

// The arrow timing; true when this poll repeats (or starts) the step.
bool RepeatDue(Menu& m, bool freshPress) {
  // A press at tick 100 acts at once and stores 104, so the first repeat comes at 106; that stores
  // 106 and the next comes at 108.
  uint32_t now = prim::TickCount();
  if (!freshPress && now <= m.nextRepeatTick + kRepeatGap) return false;
  m.nextRepeatTick = now + (freshPress ? kFirstRepeatDelay : 0);
  return true;
}

// A press on the track takes effect on release: above or below the thumb it becomes a page key,
// which Dispatch carries out after the poll. A drag moves the line while the button is down.
void TrackAndThumb(const Call& c, const Pointer& p) {
  Menu& m = c.m;
  if ((p.buttons & kAnyButton) == 0) {
    if (m.thumbRow != 0 && p.row > m.thumbRow) c.exitKey = std::string(keys::kPgDn.text());
    if (m.thumbRow != 0 && p.row < m.thumbRow) c.exitKey = std::string(keys::kPgUp.text());
    m.trackPress = m.thumbDrag = m.heldInBox = false;
    FreePointer(m);
    return;
  }
  if (!m.thumbDrag || p.row == m.lastRow) return;
  int16_t row = std::clamp<int16_t>(p.row, static_cast<int16_t>(m.firstRow + 1), static_cast<int16_t>(m.lastItemRow - 1));
  int32_t line = static_cast<int32_t>(row - m.firstRow - 1) * (m.menuLineCount - 1) / (m.visibleRows - 3) + 1;
  c.currentLine = static_cast<int16_t>(line);
  m.topOffset = static_cast<int16_t>(std::min<int32_t>(line - 1, m.menuLineCount - m.visibleRows));
  Redraw(c);
  Highlight(c);
}

void ArrowHeld(const Call& c, const Pointer& p) {
  Menu& m = c.m;
  if (!RepeatDue(m, p.press)) return;
  if (p.row == m.firstRow) {
    if (c.currentLine > m.topOffset + 1) c.currentLine = static_cast<int16_t>(m.topOffset + 2);
    c.exitKey = std::string(keys::kUp.text());
  } else if (p.row == m.lastItemRow) {
    if (c.currentLine < m.topOffset + m.visibleRows - 1)
      c.currentLine = static_cast<int16_t>(m.topOffset + m.visibleRows - 1);
    c.exitKey = std::string(keys::kDown.text());
  }
}

void BorderRowHeld(const Call& c, const Pointer& p) {
  if (!RepeatDue(c.m, p.press)) return;
  c.exitKey = std::string((p.row < c.m.firstRow ? keys::kUp : keys::kDown).text());
}

void ButtonHeld(const Call& c, const Pointer& p) {
  Menu& m = c.m;
  // A button held still does no repainting; only a new cell or a fresh press selects a line.
  bool moved = p.row != m.lastRow || p.column != m.lastColumn;
  if (!(moved || p.press) || !OnItemRow(m, p.row)) return;
  int line = p.row - m.firstRow + m.topOffset + 1;
  if (IsSeparator(c, line)) return;
  c.currentLine = static_cast<int16_t>(line);
  m.clickLine = static_cast<int16_t>(line);
  Highlight(c);
}

void Released(const Call& c, const Pointer& p) {
  Menu& m = c.m;
  if (OnItemRow(m, p.row) && p.column > m.leftColumn && p.column < m.rightColumn) {
    uint32_t now = prim::TickCount();
    // A double click is measured from release to release: after one at tick 100, a second up to
    // tick 109 becomes Enter, and one at 110 starts a new pair.
    if (now < m.clickTick + kDoubleClickTicks) {
      if (!IsSeparator(c, m.clickLine)) {
        c.exitKey = std::string(keys::kEnter.text());
        c.currentLine = m.clickLine;
      }
    } else {
      m.clickTick = now;
      m.clickLine = c.currentLine;
    }
  }
  // Otherwise later polls with no button down would be taken for further releases.
  m.heldInBox = false;
  FreePointer(m);
}

// A press in the box: where it started decides what holding and releasing do.
void PressInBox(const Call& c, const Pointer& p) {
  Menu& m = c.m;
  if (p.press) {
    m.heldInBox = true;
    if (m.scrolling && p.column == m.rightColumn && p.row > m.firstRow && p.row < m.lastItemRow) {
      m.trackPress = true;
      if (m.thumbRow != 0 && p.row == m.thumbRow) {
        m.thumbDrag = true;
        prim::MouseLimitToRect(static_cast<int16_t>(m.firstRow + 1), m.rightColumn,
                               static_cast<int16_t>(m.lastItemRow - 1), m.rightColumn);
      }
    }
  }
  // A press that began on the track stays with TrackAndThumb until all buttons are up, so this is
  // tested before the arrows and the item rows.
  bool held = (p.buttons & kAnyButton) != 0;
  if (m.trackPress)
    TrackAndThumb(c, p);
  else if (held && m.scrolling && p.column == m.rightColumn)
    ArrowHeld(c, p);
  else if (p.buttons == kLeftButton && m.scrolling && (p.row == m.topRow || p.row == m.lastItemRow + 1))
    BorderRowHeld(c, p);
  else if (held)
    ButtonHeld(c, p);
  else if (m.heldInBox)
    Released(c, p);
  // Stored after the handlers, because they compare the pointer with the previous poll.
  m.lastRow = held ? p.row : -1;
  m.lastColumn = held ? p.column : -1;
}

// A press outside the box goes back to the driver for whoever reads the mouse next.
void HandBack(Menu& m) {
  // The restored state still contains the press, so a following poll can meet it again; the flag
  // lets that one pass without another restore.
  if (m.handBack) {
    m.handBack = false;
    return;
  }
  if (m.driverState.empty()) return;
  prim::MouseHide();
  prim::MouseRestoreDriverState(m.driverState);
  m.handBack = true;
}

void Poll(const Call& c) {
  Menu& m = c.m;
  c.exitKey = console::Inkey();
  if (m.driverState.empty()) m.driverState.assign(static_cast<size_t>(prim::MouseDriverStateSize()), ' ');
  // Must precede ReadPointer, since reading the presses resets the driver's count and HandBack has
  // to restore the state from before that.
  prim::MouseSaveDriverState(m.driverState);
  Pointer p = ReadPointer(m);
  if (p.press) {
    // The answer holds until the next press, so a drag that began in the box is still followed by
    // later polls.
    m.pressInBox = p.row >= m.topRow && p.row <= m.lastItemRow + 1 && InsideColumns(m, p.column);
    if (m.pressInBox)
      prim::MouseLimitToRect(m.topRow, static_cast<int16_t>(m.leftColumn + 1), static_cast<int16_t>(m.lastItemRow + 1),
                             m.scrolling ? m.rightColumn : static_cast<int16_t>(m.rightColumn - 1));
  }
  // The right button wins over any key or left press of the same poll.
  if (p.buttons & kRightButton) {
    c.exitKey = std::string(keys::kEsc.text());
    return;
  }
  if (p.press && !m.pressInBox) {
    HandBack(m);
    return;
  }
  if (m.pressInBox) PressInBox(c, p);
}

}  // namespace

void VertMenu(std::vector<std::string>& MenuLines, int16_t& CurrentLine, int16_t TextWidth,
              int16_t& LowestRow, std::string& ExitKey, int16_t& CallMode,
              const ScreenSettings& Settings) {
  Menu& m = S();
  Call c{m, MenuLines, CurrentLine, ExitKey, CallMode, Settings};
  ExitKey.clear();
  if (CallMode == kCallEnded) CallMode = kCallOpen;
  if (CallMode == kCallClose && !m.saved.empty()) {
    RestoreScreen(m);
    return;
  }
  if (CallMode == kCallModal || CallMode == kCallOpen) {
    // On failure CallMode stays at kCallOpen instead of becoming kCallPoll, which is how the pick
    // list sees that no box was opened.
    if (!Open(c, TextWidth, LowestRow)) return;
  } else if (!m.opened) {
    return;
  } else if (CallMode == kCallRedraw) {
    Redraw(c);
    Highlight(c);
  }
  if (CallMode != kCallModal) CallMode = kCallPoll;
  do {
    Poll(c);
  } while (!Dispatch(c));
  // Polled calls drop the driver state at their end, so the next call saves a new one; a modal
  // call ended by F4 is included, as its mode is then kCallEnded.
  if (CallMode != kCallModal) m.driverState.clear();
}

bool VertMenuHoldsScreen() { return S().saved.empty() == false; }

}  // namespace widgets
