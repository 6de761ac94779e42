// The vertical menu on the headless PC: keys and mouse events in, the chosen line, the exit
// key, the call mode and the cells on the screen out.
#include "widgets/vertmenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/host/headless_host.h"
#include "primitives/mouse.h"

namespace {

using widgets::VertMenu;

constexpr int kTop = 6;     // cursor row: the top border
constexpr int kLeft = 10;   // cursor column: the left border
constexpr int16_t kWidth = 10;
constexpr int kText = kLeft + 2;             // first text column
// With a width of 10 the columns are: border 10, blank 11, text 12 to 21, blank 22, border 23.
constexpr int kRight = kLeft + kWidth + 3;   // right border / scroll column
// Three different attributes, so that a cell painted as the wrong part of the box fails its check.
constexpr uint8_t kFrame = 49, kItem = 48, kHigh = 31;

const std::string kEnterKey = "\r";
const std::string kEscKey = "\x1b";
// The two-character form in which the menu reports an extended key: a zero, then the scan code. It
// is built from a list of characters because a string made from a literal that starts with a zero
// would be empty.
std::string Ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

widgets::ScreenSettings Colours() {
  widgets::ScreenSettings s;
  s.AdapterCode = 7;
  s.FrameColor = kFrame;
  s.ItemColor = kItem;
  s.HighlightColor = kHigh;
  return s;
}

std::vector<std::string> Menu(std::vector<std::string> lines) {
  lines.insert(lines.begin(), "");  // element 0 is not used
  return lines;
}

// The numbers are padded to two digits so that all items up to 99 are equally long and no text is
// the beginning of another.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines{""};
  for (int i = 1; i <= n; ++i) lines.push_back("Item " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  return lines;
}

// Gives a text the form it has on the screen, filled with blanks to the menu width; a longer text
// would be cut there.
std::string Padded(std::string s) {
  s.resize(kWidth, ' ');
  return s;
}

// `current`, `lowest`, `mode` and `key` are passed to the menu and written back by it, so they
// carry the state from one polled call to the next. Tests that need another start value set it
// before Call.
struct VertMenuTest : ::testing::Test {
  host::HeadlessPc pc;
  host::HeadlessHost& in = pc.host();
  widgets::ScreenSettings settings = Colours();
  std::vector<std::string> lines;
  int16_t current = 1, lowest = 0, mode = 0;
  std::string key;

  VertMenuTest() {
    int16_t status = 0;
    // The mouse is reset after `pc` has been built, as members are set up before the constructor
    // body runs. Tests with a machine of their own that need the mouse repeat this.
    prim::MouseReset(status);
  }

  // Opens a menu: the box takes its top left corner from the cursor, so Locate must come first.
  void Call(int row = kTop, int column = kLeft) {
    console::Locate(row, column);
    VertMenu(lines, current, kWidth, lowest, key, mode, settings);
  }
  // A further call of a polled menu: the cursor stays where the menu left it.
  void Again() { VertMenu(lines, current, kWidth, lowest, key, mode, settings); }

  std::string ItemText(int row) const { return pc.RowText(row, kText, kText + kWidth - 1); }

  using Screen = std::vector<std::pair<uint8_t, uint8_t>>;
  // Takes character and attribute of all 2000 cells, row by row, so two snapshots are equal only
  // if the whole screen is.
  Screen Snapshot() const {
    Screen s;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) s.push_back({pc.Char(r, c), pc.Attr(r, c)});
    return s;
  }
  // A screen of varied characters and attributes, so a restore that is off by a cell shows.
  void FillScreen() {
    for (int r = 1; r <= 25; ++r) {
      console::Locate(r, 1);
      console::Color((r + 3) % 16, r % 8);
      std::string row;
      // The characters run from '!' to 'z' without a blank, and each differs from its neighbour,
      // so a restore shifted by one column cannot match.
      for (int c = 1; c <= 80; ++c) row.push_back(static_cast<char>('!' + (r * 7 + c) % 90));
      console::Print(r == 25 ? row.substr(0, 79) : row);
    }
  }
};

// --- One table: events in, line, key, mode and cells out --------------------------------------

struct Cells {
  int row;
  std::string text;  // at the text column, kWidth characters
};

// One run of the menu. Mode 0 works until a key ends it, 1 opens the box and polls once, 3 comes
// back while the menu is still open, and 4 comes back when a key has ended it with the box left
// drawn. A lowest row of 0 leaves the limit to the menu.
struct MenuCase {
  const char* name;
  std::vector<std::string> lines;
  int16_t start, mode, lowest;
  std::function<void(host::HeadlessHost&)> events;
  int calls;  // further polled calls after the first
  int16_t wantLine;
  std::string wantKey;
  int16_t wantMode;
  std::vector<Cells> cells;  // checked while the box is drawn (modes that keep it)
};

const std::vector<std::string> kThree = {"Alpha", "Beta", "Gamma"};
// Made for the letter search: two lines start with b in different case, and two answer to a, the
// last one by its third character because it begins with a bracket.
const std::vector<std::string> kSearch = {"Apple", "banana", "Cherry", "Berry", "[ Avocado"};
// A line holding just "-" is shown as this rule across the full text width, and the bar never
// rests on it.
const std::string kSepText(kWidth, static_cast<char>(196));

// Leaves out element 0, because the table test passes the lines through Menu, which puts it in
// front again.
std::vector<std::string> Items(int n) {
  std::vector<std::string> v = Numbered(n);
  v.erase(v.begin());
  return v;
}

const std::vector<MenuCase>& Cases() {
  using H = host::HeadlessHost;
  static const std::vector<MenuCase> cases = {
      {"modal Enter chooses the line", kThree, 1, 0, 0, [](H& h) { h.Extended(80).Enter(); }, 0, 2, kEnterKey, 0, {}},
      {"modal Esc after Up wraps to the last line", kThree, 1, 0, 0, [](H& h) { h.Extended(72).Esc(); }, 0, 3, kEscKey, 0, {}},
      {"Down on the last line wraps to the first", kThree, 3, 0, 0, [](H& h) { h.Extended(80).Enter(); }, 0, 1, kEnterKey, 0, {}},
      {"modal F4 keeps the box", kThree, 2, 0, 0, [](H& h) { h.Extended(62); }, 0, 2, "F4", 4,
       {{7, "Alpha     "}, {8, "Beta      "}}},
      {"open with no key polls once", kThree, 2, 1, 0, [](H&) {}, 0, 2, "", 3, {{9, "Gamma     "}}},
      {"open then Enter keeps the box", kThree, 1, 1, 0, [](H& h) { h.Enter(); }, 0, 1, kEnterKey, 4, {{7, "Alpha     "}}},
      {"polled calls read one key each", kThree, 1, 1, 0, [](H& h) { h.Extended(80).Extended(80); }, 1, 3, Ext(80), 3, {}},
      {"a polled Enter ends with the box kept", kThree, 2, 3, 0, [](H& h) { h.Enter(); }, 0, 2, kEnterKey, 4, {{8, "Beta      "}}},
      {"scrolling: Up on line 1 does nothing", Items(30), 1, 1, 21, [](H& h) { h.Extended(72); }, 0, 1, Ext(72), 3,
       {{7, "Item 01   "}, {20, "Item 14   "}}},
      {"scrolling: PgDn shows lines 15 to 28", Items(30), 1, 1, 21, [](H& h) { h.Extended(81); }, 0, 15, Ext(81), 3,
       {{7, "Item 15   "}, {20, "Item 28   "}}},
      {"scrolling: PgDn twice shows lines 17 to 30", Items(30), 1, 1, 21, [](H& h) { h.Extended(81).Extended(81); }, 1, 17,
       Ext(81), 3, {{7, "Item 17   "}, {20, "Item 30   "}}},
      {"scrolling: End then Down stays on the last line", Items(30), 1, 1, 21, [](H& h) { h.Extended(79).Extended(80); }, 1,
       30, Ext(80), 3, {{7, "Item 17   "}, {20, "Item 30   "}}},
      {"scrolling: PgUp from the end keeps the bar row", Items(30), 30, 1, 21, [](H& h) { h.Extended(73); }, 0, 16, Ext(73), 3,
       {{7, "Item 03   "}, {20, "Item 16   "}}},
      {"line 25 of 30 opens with lines 12 to 25", Items(30), 25, 1, 21, [](H&) {}, 0, 25, "", 3,
       {{7, "Item 12   "}, {20, "Item 25   "}}},
      {"line 0 opens on line 1", Items(30), 0, 1, 21, [](H&) {}, 0, 1, "", 3, {{7, "Item 01   "}}},
      {"line beyond the menu opens on line 1", kThree, 9, 1, 0, [](H&) {}, 0, 1, "", 3, {}},
      {"letter b finds the next line of either case", kSearch, 1, 1, 0, [](H& h) { h.Text("b"); }, 0, 2, "b", 3, {}},
      {"letter B twice", kSearch, 1, 1, 0, [](H& h) { h.Text("BB"); }, 1, 4, "B", 3, {}},
      {"letter search wraps past the last line", kSearch, 4, 1, 0, [](H& h) { h.Text("b"); }, 0, 2, "b", 3, {}},
      {"a finds the third character after a bracket", kSearch, 1, 1, 0, [](H& h) { h.Text("a"); }, 0, 5, "a", 3, {}},
      {"a from the bracket line wraps to line 1", kSearch, 5, 1, 0, [](H& h) { h.Text("A"); }, 0, 1, "A", 3, {}},
      {"only the current line matches: the bar stays", kSearch, 3, 1, 0, [](H& h) { h.Text("c"); }, 0, 3, "c", 3, {}},
      {"no line matches", kSearch, 3, 1, 0, [](H& h) { h.Text("z"); }, 0, 3, "z", 3, {}},
      {"letter search scrolls the window", Items(30), 1, 1, 21,
       [](H& h) { h.Extended(79).Text("I"); }, 1, 1, "I", 3, {{7, "Item 01   "}}},
      {"separator skipped going down", {"A", "-", "B"}, 1, 1, 0, [](H& h) { h.Extended(80); }, 0, 3, Ext(80), 3,
       {{8, kSepText}}},
      {"separator skipped going up", {"A", "-", "B"}, 3, 1, 0, [](H& h) { h.Extended(72); }, 0, 1, Ext(72), 3, {}},
      {"press on a separator leaves the bar", {"A", "-", "B"}, 1, 0, 0,
       [](H& h) { h.Mouse(8, kText, 1).Mouse(8, kText, 0).Enter(); }, 0, 1, kEnterKey, 0, {}},
      {"separator first: Up from line 2 stays", {"-", "A", "B"}, 2, 1, 0, [](H& h) { h.Extended(72); }, 0, 2, Ext(72), 3, {}},
      {"separator last: Down from line 2 stays", {"A", "B", "-"}, 2, 1, 0, [](H& h) { h.Extended(80); }, 0, 2, Ext(80), 3, {}},
      {"separator last: Up from line 1 wraps over it", {"A", "B", "-"}, 1, 1, 0, [](H& h) { h.Extended(72); }, 0, 2, Ext(72), 3, {}},
      {"a click moves the bar", kThree, 1, 0, 0, [](H& h) { h.Mouse(9, kText, 1).Mouse(9, kText, 0).Esc(); }, 0, 3, kEscKey, 0, {}},
      {"a double click inside 10 ticks is Enter", kThree, 1, 0, 0,
       [](H& h) { h.Mouse(9, kText, 1).Mouse(9, kText, 0).WaitTicks(9).Mouse(9, kText, 1).Mouse(9, kText, 0); }, 0, 3,
       kEnterKey, 0, {}},
      {"two clicks 10 ticks apart are two clicks", kThree, 1, 0, 0,
       [](H& h) { h.Mouse(9, kText, 1).Mouse(9, kText, 0).WaitTicks(10).Mouse(8, kText, 1).Mouse(8, kText, 0).Esc(); }, 0, 2,
       kEscKey, 0, {}},
      {"the right button is Esc", kThree, 2, 0, 0, [](H& h) { h.Mouse(20, 70, 2); }, 0, 2, kEscKey, 0, {}},
      {"dragging the thumb to the bottom of the track", Items(30), 1, 0, 21,
       [](H& h) { h.Mouse(8, kRight, 1).Mouse(19, kRight, 1).Mouse(19, kRight, 0).Enter(); }, 0, 30, kEnterKey, 0, {}},
      {"a release on the track below the thumb is PgDn", Items(30), 1, 0, 21,
       [](H& h) { h.Mouse(15, kRight, 1).Mouse(15, kRight, 0).Enter(); }, 0, 15, kEnterKey, 0, {}},
      {"dragging onto the bottom border row steps down", Items(30), 1, 0, 21,
       [](H& h) { h.Mouse(10, kText, 1).Mouse(21, kText, 1).Mouse(21, kText, 0).Enter(); }, 0, 5, kEnterKey, 0, {}},
      {"three visible rows: a track press pages nothing", Items(10), 1, 0, 10,
       [](H& h) { h.Mouse(8, kRight, 1).Mouse(8, kRight, 0).Enter(); }, 0, 1, kEnterKey, 0, {}},
  };
  return cases;
}

TEST_F(VertMenuTest, TableOfEventsGivesLineKeyModeAndCells) {
  for (const MenuCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    host::HeadlessPc fresh;  // each case on a machine of its own
    int16_t status = 0;
    prim::MouseReset(status);
    host::HeadlessHost& h = fresh.host();
    lines = Menu(c.lines);
    current = c.start;
    lowest = c.lowest;
    // A case for mode 3 is first opened in mode 1 with nothing queued, which makes the menu itself
    // arrive at mode 3 before the events come in.
    mode = c.mode == 3 ? 1 : c.mode;
    // A value no case expects, so an empty key in the results must have been written by the menu.
    key = "x";
    if (c.mode == 3) {  // opened first with nothing to read
      Call();
      c.events(h);
      Again();
    } else {
      c.events(h);
      Call();
    }
    for (int i = 0; i < c.calls; ++i) Again();
    EXPECT_EQ(current, c.wantLine);
    EXPECT_EQ(key, c.wantKey);
    EXPECT_EQ(mode, c.wantMode);
    for (const Cells& cell : c.cells)
      EXPECT_EQ(fresh.RowText(cell.row, kText, kText + kWidth - 1), cell.text) << "row " << cell.row;
    // In mode 0 the box has been taken away again, so there is no bar to look for.
    if (mode != 0) {  // the box is drawn: the bar is on the current line's row only
      int bars = 0;
      for (int r = 7; r <= 22; ++r) {
        // The texts within a menu are all different, so just one row can match the current line.
        // That row must have the highlight colour, and the others must not.
        bool isCurrent = fresh.RowText(r, kText, kText + kWidth - 1) == Padded(lines[static_cast<size_t>(current)]);
        EXPECT_EQ(fresh.Attr(r, kText) == kHigh, isCurrent) << "row " << r;
        bars += isCurrent;
      }
      EXPECT_EQ(bars, 1);
    }
    // The whole script must have been read; an event left over means the menu ended too early or
    // skipped a poll.
    EXPECT_EQ(h.Pending(), 0u);
  }
}

// --- Drawing --------------------------------------------------------------------------------

TEST_F(VertMenuTest, BoxFrameShadowAndBar) {
  lines = Menu(kThree);
  current = 2;
  mode = 1;
  Call();
  // Between the corners lie the ten text columns and the blank on either side, twelve cells of
  // rule.
  const std::string rule(kWidth + 2, static_cast<char>(205));
  EXPECT_EQ(pc.RowText(6, kLeft, kRight), "\xC9" + rule + "\xBB");
  // The blank after \xBA belongs to the row and also ends the escape: the A of Alpha is a
  // hexadecimal digit and would be read into it.
  EXPECT_EQ(pc.RowText(7, kLeft, kRight), "\xBA Alpha      \xBA");
  EXPECT_EQ(pc.RowText(10, kLeft, kRight), "\xC8" + rule + "\xBC");
  EXPECT_EQ(pc.Attr(6, kLeft), kFrame);
  EXPECT_EQ(pc.Attr(7, kLeft), kFrame);
  EXPECT_EQ(pc.Attr(7, kText), kItem);
  EXPECT_EQ(pc.Attr(7, kRight), kFrame);
  // The bar spans the blank after the left border to the cell before the right one.
  for (int c = kLeft + 1; c <= kLeft + kWidth + 2; ++c) EXPECT_EQ(pc.Attr(8, c), kHigh) << c;
  EXPECT_EQ(pc.Attr(8, kLeft), kFrame);
  EXPECT_EQ(pc.Attr(8, kRight), kFrame);
  // Shadow: two columns right of the box from the first item row, one row below it.
  for (int r = 7; r <= 11; ++r) {
    EXPECT_EQ(pc.Attr(r, kRight + 1), 8) << r;
    EXPECT_EQ(pc.Attr(r, kRight + 2), 8) << r;
  }
  // The shadow is set off from the box: the row of the top border has none at its side, and the
  // row below the box starts it two columns in from the left border.
  EXPECT_NE(pc.Attr(6, kRight + 1), 8);
  EXPECT_EQ(pc.Attr(11, kLeft + 2), 8);
  EXPECT_NE(pc.Attr(11, kLeft + 1), 8);
  EXPECT_EQ(console::CursorRow(), 8);
  EXPECT_EQ(console::CursorColumn(), kText);
  EXPECT_EQ(lowest, 24);
}

TEST_F(VertMenuTest, ScrollColumnArrowsTrackAndThumb) {
  lines = Numbered(30);
  lowest = 21;
  mode = 1;
  Call();
  // The frame colours swapped: 49 is 1 on 3, and 49 / 16 + 16 * (49 % 8) = 3 + 16 = 19 is 3 on 1.
  const uint8_t scroll = kFrame / 16 + 16 * (kFrame % 8);  // 19
  EXPECT_EQ(pc.Char(7, kRight), 24);
  EXPECT_EQ(pc.Char(20, kRight), 25);
  EXPECT_EQ(pc.Attr(7, kRight), scroll);
  EXPECT_EQ(pc.Char(8, kRight), 8);  // the thumb just below the up arrow on line 1
  EXPECT_EQ(pc.Attr(8, kRight), kFrame);
  // Rows 7 and 20 hold the arrows, which leaves rows 8 to 19 for the track. The thumb takes one of
  // them, row 8 on the first line and row 19 on the last.
  for (int r = 9; r <= 19; ++r) {
    EXPECT_EQ(pc.Char(r, kRight), 178) << r;
    EXPECT_EQ(pc.Attr(r, kRight), scroll) << r;
  }
  EXPECT_EQ(pc.Char(21, kText), 205);  // the bottom border on LowestRow
  in.Extended(79);
  Again();
  EXPECT_EQ(pc.Char(19, kRight), 8);  // just above the down arrow on the last line
  // The cell the thumb has left must turn back into track, in character and in colour.
  EXPECT_EQ(pc.Char(8, kRight), 178);
  EXPECT_EQ(pc.Attr(8, kRight), scroll);
}

TEST_F(VertMenuTest, FewerThanFourVisibleRowsDrawNoThumb) {
  lines = Numbered(10);
  lowest = 10;
  mode = 1;
  Call();
  EXPECT_EQ(pc.Char(7, kRight), 24);
  EXPECT_EQ(pc.Char(8, kRight), 178);
  EXPECT_EQ(pc.Char(9, kRight), 25);
  in.Extended(79);
  Again();
  EXPECT_EQ(current, 10);
  EXPECT_EQ(pc.Char(8, kRight), 178);
  EXPECT_EQ(ItemText(9), Padded("Item 10"));
}

TEST_F(VertMenuTest, LowestRowIsClampedAndWrittenBack) {
  // Row 24 is the highest value the menu keeps, which leaves row 25 for the shadow. The value
  // written back is this limit, not the row where the box of three lines ends.
  for (int16_t given : {0, 40, 24}) {
    host::HeadlessPc fresh;
    lines = Menu(kThree);
    lowest = given;
    mode = 1;
    Call();
    EXPECT_EQ(lowest, 24) << given;
  }
}

TEST_F(VertMenuTest, ScreenUnderTheBoxIsRestoredExactlyAfterEnterAndEsc) {
  FillScreen();
  for (bool enter : {true, false}) {
    // Taken anew in each round. If the first round left a cell wrong, the second would take it as
    // given, so the comparison inside the loop is what catches it.
    Screen before = Snapshot();
    lines = Numbered(30);
    lowest = 21;
    mode = 0;
    // Enter follows a page down and Esc a single step, so the box has been redrawn since it was
    // opened when the screen is put back.
    if (enter)
      in.Extended(81).Enter();
    else
      in.Extended(80).Esc();
    Call();
    EXPECT_EQ(key, enter ? kEnterKey : kEscKey);
    EXPECT_TRUE(Snapshot() == before) << (enter ? "Enter" : "Esc");
    EXPECT_FALSE(widgets::VertMenuHoldsScreen());
  }
}

// --- The call-mode protocol -----------------------------------------------------------------

TEST_F(VertMenuTest, EnterInOpenModeThenCloseThenReopen) {
  FillScreen();
  lines = Menu(kThree);
  mode = 1;
  in.Enter();
  Call();
  ASSERT_EQ(mode, 4);
  EXPECT_EQ(ItemText(7), Padded("Alpha"));
  EXPECT_TRUE(widgets::VertMenuHoldsScreen());

  // Mode 4 opens the box again, saving the screen as it now is (box included).
  Screen withBox = Snapshot();
  in.Extended(80);
  Call();
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(current, 2);

  mode = 5;
  key = "x";
  Again();
  EXPECT_EQ(key, "");
  // Closing puts back what the latest opening saved. That picture already held the first box, so
  // the box stays visible and the filled screen below it does not return.
  EXPECT_TRUE(Snapshot() == withBox);
  EXPECT_FALSE(widgets::VertMenuHoldsScreen());
}

TEST_F(VertMenuTest, RedrawModeRewritesChangedTexts) {
  lines = Menu(kThree);
  current = 2;
  mode = 1;
  Call();
  // Changing the texts alone draws nothing; mode 2 asks for it on the next call and becomes 3
  // again. "G" is shorter than "Gamma", so the rest of the old text has to be blanked as well.
  lines[1] = "Changed";
  lines[3] = "G";
  mode = 2;
  Again();
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(ItemText(7), Padded("Changed"));
  EXPECT_EQ(ItemText(9), Padded("G"));
  EXPECT_EQ(pc.Attr(8, kText), kHigh);
  EXPECT_EQ(pc.Attr(9, kText), kItem);
}

TEST_F(VertMenuTest, CloseWithNothingHeldPollsOnce) {
  lines = Menu(kThree);
  mode = 0;
  in.Enter();
  Call();
  ASSERT_FALSE(widgets::VertMenuHoldsScreen());
  // Mode 0 has already taken its box away, so there is nothing for mode 5 to close. The call then
  // reads the waiting key and reports mode 3, where a real close gives an empty key.
  mode = 5;
  in.Extended(80);
  Again();
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(key, Ext(80));
}

// Box and shadow reach 15 columns beyond the left border. From column 66 the border would stand on
// 79 but the shadow on 81. With the top border on row 24, or the limit on the top border's own
// row, no item row is left.
TEST_F(VertMenuTest, BoxThatDoesNotFitOpensNothing) {
  struct Case {
    const char* name;
    int row, column;
    int16_t lowestRow;
  } cases[] = {
      {"beyond column 80", kTop, 70, 0},
      {"shadow beyond column 80", kTop, 66, 0},
      {"no item row above LowestRow", 24, kLeft, 0},
      {"LowestRow at the top border", kTop, kLeft, kTop},
  };
  for (const Case& c : cases) {
    host::HeadlessPc fresh;
    lines = Menu(kThree);
    lowest = c.lowestRow;
    mode = 0;
    key = "x";
    fresh.host().Enter();
    Call(c.row, c.column);
    EXPECT_EQ(key, "") << c.name;
    EXPECT_EQ(mode, 0) << c.name;
    EXPECT_FALSE(widgets::VertMenuHoldsScreen()) << c.name;
    // The Enter is still queued: a box that cannot be drawn must not swallow a key meant for
    // somebody else.
    EXPECT_EQ(fresh.host().Pending(), 1u) << c.name;
  }
  // The widest box that fits: shadow on column 80.
  host::HeadlessPc fresh;
  lines = Menu(kThree);
  lowest = 0;
  mode = 1;
  // Column 65 puts the right border on 78 and the shadow on 79 and 80, the last columns of the
  // screen.
  Call(kTop, 80 - kWidth - 5);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(fresh.Attr(8, 80), 8);
}

// --- Mouse ----------------------------------------------------------------------------------

TEST_F(VertMenuTest, PressOutsideTheBoxIsHandedBackToTheNextReader) {
  lines = Menu(kThree);
  mode = 1;
  Call();
  // The box ends on row 10 and column 23, so this press is far outside it. The poll reports no key
  // and leaves the bar alone.
  in.Mouse(20, 60, 1);
  Again();
  EXPECT_EQ(key, "");
  EXPECT_EQ(current, 1);
  int16_t status = 0, presses = 0, x = 0, y = 0;
  prim::MouseGetPresses(1, status, presses, x, y);
  EXPECT_EQ(presses, 1);
  // The mouse counts in pixels of eight per cell from 0, the screen in cells from 1: column 60
  // gives 472, row 20 gives 152.
  EXPECT_EQ(x, (60 - 1) * 8);
  EXPECT_EQ(y, (20 - 1) * 8);
}

TEST_F(VertMenuTest, MenuDropsAPressItHandedBackAndNobodyTook) {
  lines = Menu(kThree);
  mode = 1;
  Call();
  in.Mouse(20, 60, 1);
  Again();  // handed back
  Again();  // read again by the menu itself: dropped this time
  int16_t status = 0, presses = 0, x = 0, y = 0;
  // The second poll met the same press again and took it for good; handing it back each time would
  // make every later poll find it.
  prim::MouseGetPresses(1, status, presses, x, y);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(current, 1);
}

TEST_F(VertMenuTest, HeldUpArrowStepsAtOnceAfterMoreThanFiveTicksThenEveryTwo) {
  lines = Numbered(30);
  lowest = 21;
  current = 25;  // window 12 to 25, bar on the bottom row
  mode = 1;
  Call();
  std::vector<std::string> got;
  std::vector<int16_t> line;
  // One polled call with its key and line noted, so that the repeats can be compared as a sequence
  // afterwards.
  auto poll = [&] {
    Again();
    got.push_back(key);
    line.push_back(current);
  };
  in.Mouse(7, kRight, 1);
  poll();  // the press: the bar goes to the window's first row at once
  for (int t : {5, 1, 1, 1, 1}) {
    in.WaitTicks(t);
    poll();
  }
  const std::string up = Ext(72);
  EXPECT_EQ(got, (std::vector<std::string>{up, "", up, "", up, ""}));
  EXPECT_EQ(line, (std::vector<int16_t>{12, 12, 11, 11, 10, 10}));
  EXPECT_EQ(ItemText(7), Padded("Item 10"));
  // Released and pressed again at once: the new press acts at once too.
  in.Mouse(7, kRight, 0).Mouse(7, kRight, 1);
  poll();
  poll();
  EXPECT_EQ(got.back(), up);
  EXPECT_EQ(current, 9);
}

TEST_F(VertMenuTest, DoubleClickOnASecondLineChoosesTheSecondLine) {
  lines = Menu(kThree);
  mode = 0;
  // The clicks are three ticks apart but on different rows and columns. Time alone makes them a
  // double click, and the line under the second one is chosen.
  in.Mouse(7, kText, 1).Mouse(7, kText, 0).WaitTicks(3).Mouse(8, kText + 4, 1).Mouse(8, kText + 4, 0);
  Call();
  EXPECT_EQ(key, kEnterKey);
  EXPECT_EQ(current, 2);
}

TEST_F(VertMenuTest, WithoutAMouseTheKeysStillWork) {
  host::HeadlessPc noMouse(7, false);
  int16_t status = 0;
  prim::MouseReset(status);
  // A status of 0 reports that no mouse is there; without this check the test could pass on a
  // machine that has one.
  ASSERT_EQ(status, 0);
  lines = Menu(kThree);
  mode = 0;
  noMouse.host().Mouse(8, kText, 1).Mouse(8, kText, 0).Extended(80).Enter();
  Call();
  EXPECT_EQ(key, kEnterKey);
  EXPECT_EQ(current, 2);
}

}  // namespace
