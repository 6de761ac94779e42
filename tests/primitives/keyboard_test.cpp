// The field editor, the keystroke queue and the Alt test on the headless PC.
#include "primitives/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/host/headless_host.h"
#include "platform/pc/bios_data.h"

namespace {

constexpr int16_t kRow = 5;
constexpr int16_t kColumn = 11;
// The colour while a field is being edited; kAfter is the one its cells keep once the edit has
// ended.
constexpr int16_t kDuring = 0x70;
constexpr int16_t kAfter = 0x1F;

struct KeyboardTest : ::testing::Test {
  host::HeadlessPc pc;
  // Bound to the host inside pc, so pc has to be declared first.
  host::HeadlessHost& keys = pc.host();

  void SetOverwriteCursor() { pc.machine().video().SetCursorShape(6, 7); }
  void SetInsertCursor() { pc.machine().video().SetCursorShape(3, 7); }

  // A new field at (kRow, kColumn); returns the exit code.
  int16_t Edit(std::string& text, int16_t& length, int16_t numeric = 0, int16_t upper = 0) {
    int16_t mode = 0;
    prim::EditField(text, length, mode, numeric, upper, kAfter, kDuring, kRow, kColumn);
    return mode;
  }
  // Here the mode going in says how to resume. The column matters only for kEditResumeAtColumn.
  int16_t Resume(std::string& text, int16_t& length, int16_t mode, int16_t column = 0) {
    prim::EditField(text, length, mode, 0, 0, kAfter, kDuring, kRow, column);
    return mode;
  }
  std::string FieldText(int width) const { return pc.RowText(kRow, kColumn, kColumn + width - 1); }
  // The video services count columns from 0, the editor from 1.
  int CursorColumn() {
    uint8_t r = 0, c = 0;
    pc.machine().video().GetCursorPosition(0, r, c);
    return c + 1;
  }
};

TEST_F(KeyboardTest, EnterAtOnceKeepsTheTextAndCountsToTheLastNonBlank) {
  SetOverwriteCursor();
  // Keys are queued before the edit begins, since EditField reads until one of them ends it. This
  // holds for all tests here.
  keys.Enter();
  std::string text = "ABC       ";
  int16_t length = -1;
  EXPECT_EQ(Edit(text, length), 13);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(text, "ABC       ");
  EXPECT_EQ(FieldText(10), "ABC       ");
  for (int c = kColumn; c < kColumn + 10; ++c) EXPECT_EQ(pc.Attr(kRow, c), kAfter) << c;
  // The first cell behind the field must not be recoloured.
  EXPECT_NE(pc.Attr(kRow, kColumn + 10), kAfter);
  uint8_t start = 0, end = 0;
  pc.machine().video().GetCursorShape(start, end);
  EXPECT_EQ(start, 6);  // the shape found at the start is put back
  EXPECT_EQ(end, 7);
}

TEST_F(KeyboardTest, TypingIntoTheLastCellStoresAndEnds) {
  SetOverwriteCursor();
  keys.Extended(79).Text("X");  // End: onto the cell after the last non-blank
  std::string text = "ABCD ";
  int16_t length = 0;
  // Filling the last cell ends the edit by itself, without Enter, and the exit code is the
  // character typed: 88 is 'X'.
  EXPECT_EQ(Edit(text, length), 88);
  EXPECT_EQ(text, "ABCDX");
  EXPECT_EQ(length, 5);
}

TEST_F(KeyboardTest, InsertModeShiftsTheRestRightAndDropsTheLastCell) {
  SetInsertCursor();
  // Two Rights lead to the third cell. Z pushes C and D along and E falls off, because the field
  // cannot grow.
  keys.Extended(77).Extended(77).Text("Z").Enter();
  std::string text = "ABCDE";
  int16_t length = 0;
  EXPECT_EQ(Edit(text, length), 13);
  EXPECT_EQ(text, "ABZCD");
  EXPECT_EQ(CursorColumn(), kColumn + 3);  // the fourth cell
}

TEST_F(KeyboardTest, BackspaceOnTheSecondCellDeletesTheFirst) {
  SetOverwriteCursor();
  // From the second cell, Backspace removes the A, draws the rest left and blanks the last cell.
  // Esc ends with 27 but does not undo the change.
  keys.Extended(77).Key(8).Esc();
  std::string text = "ABCDE";
  int16_t length = 0;
  EXPECT_EQ(Edit(text, length), 27);
  EXPECT_EQ(text, "BCDE ");
  EXPECT_EQ(length, 4);
  EXPECT_EQ(CursorColumn(), kColumn);
}

TEST_F(KeyboardTest, AltCClearsAndAltRRestores) {
  SetOverwriteCursor();
  // Scan code 0x2E is Alt-C and 0x13 is Alt-R. The restore brings back the text as it was passed
  // in, so the two Q typed over HELLO are gone.
  keys.Extended(0x2E).Esc();
  std::string text = "HELLO";
  int16_t length = 9;
  EXPECT_EQ(Edit(text, length), 27);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(text, "     ");

  keys.Text("QQ").Extended(0x13).Enter();
  text = "HELLO";
  EXPECT_EQ(Edit(text, length), 13);
  EXPECT_EQ(text, "HELLO");
}

TEST_F(KeyboardTest, NumericFlagTakesOnlyNumberCharactersAndUpperCaseFlagStoresCapitals) {
  SetOverwriteCursor();
  // Only a and x are refused, and a refused key does not move the cursor. Characters are checked
  // one by one, not the number as a whole, so E-1.e+ gets through.
  keys.Text("aE-1x.e+").Enter();
  std::string text = "        ";
  int16_t length = 0;
  EXPECT_EQ(Edit(text, length, 1), 13);
  EXPECT_EQ(text, "E-1.e+  ");

  keys.Text("ab1").Enter();
  text = "    ";
  EXPECT_EQ(Edit(text, length, 0, 1), 13);
  EXPECT_EQ(text, "AB1 ");
}

TEST_F(KeyboardTest, NonEditingKeysEndWithTheirCodes) {
  // Keys with a character end with its code, extended keys with the negative scan code. Left and
  // Right are editing keys, but at the edge of the field they have nowhere to go and end the edit,
  // so a caller can move to the next field. A character of 0xE0 is treated like 0.
  struct Case {
    const char* name;
    uint8_t character, scan;
    int moves;  // Right presses first
    int16_t exit;
  } cases[] = {
      {"PgDn", 0, 81, 0, -81},        {"F1", 0, 59, 0, -59},
      {"Up", 0, 72, 0, -72},          {"Shift-Tab", 0, 15, 0, -15},
      {"Tab", 9, 15, 0, 9},           {"Ctrl-A", 1, 30, 0, 1},
      {"Left on first cell", 0, 75, 0, -75},
      {"Right on last cell", 0, 77, 2, -77},
      {"Backspace on first cell", 8, 14, 0, 8},
      {"grey PgDn", 0xE0, 81, 0, -81},
  };
  SetOverwriteCursor();
  for (const Case& c : cases) {
    // Two Rights reach the third and last cell of ABC; only the next one ends the edit.
    for (int i = 0; i < c.moves; ++i) keys.Extended(77);
    keys.Key(c.character, c.scan);
    std::string text = "ABC";
    int16_t length = 0;
    EXPECT_EQ(Edit(text, length), c.exit) << c.name;
    EXPECT_EQ(text, "ABC") << c.name;
  }
}

TEST_F(KeyboardTest, EditingKeysMoveDeleteAndSwitchInsert) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::pair<uint8_t, uint8_t>> keys;  // (character, scan), Enter appended
    const char* want;
  } cases[] = {
      {"Del shifts the rest left", "ABCDE", {{0, 77}, {0, 83}}, "ACDE "},
      {"Del on the last cell blanks it", "ABCDE", {{0, 79}, {0, 83}}, "ABCD "},
      {"Home then type", "ABCDE", {{0, 77}, {0, 77}, {0, 71}, {'X', 0}}, "XBCDE"},
      {"End on a blank field stays on the first cell", "     ", {{0, 79}, {'X', 0}}, "X    "},
      {"End goes behind the last non-blank", "AB   ", {{0, 79}, {'X', 0}}, "ABX  "},
      {"Left then overwrite", "ABCDE", {{0, 77}, {0, 77}, {0, 75}, {'X', 0}}, "AXCDE"},
      {"Ins switches to insert", "ABC  ", {{0, 82}, {'Z', 0}}, "ZABC "},
  };
  for (const Case& c : cases) {
    // A PC of its own for each case keeps the queue, cursor and screen of one from affecting the
    // next.
    host::HeadlessPc fresh;
    fresh.machine().video().SetCursorShape(6, 7);
    // A pair with character 0 is an extended key given by its scan code; otherwise only the
    // character is sent.
    for (auto [ch, scan] : c.keys) ch ? (void)fresh.host().Key(ch) : (void)fresh.host().Extended(scan);
    fresh.host().Enter();
    std::string text = c.text;
    int16_t length = 0, mode = 0;
    prim::EditField(text, length, mode, 0, 0, kAfter, kDuring, kRow, kColumn);
    EXPECT_EQ(mode, 13) << c.name;
    EXPECT_EQ(text, c.want) << c.name;
  }
}

TEST_F(KeyboardTest, InsertModeIsKeptWhenAFieldIsResumed) {
  SetOverwriteCursor();
  keys.Extended(82).Key(9);  // Ins, then Tab ends
  std::string text = "ABC  ";
  int16_t length = 0;
  ASSERT_EQ(Edit(text, length), 9);
  uint8_t start = 0, end = 0;
  pc.machine().video().GetCursorShape(start, end);
  // The cursor is back to the overwrite shape, yet the resumed edit inserts. The mode must
  // therefore be remembered between calls and not read from the cursor again.
  EXPECT_EQ(start, 6);  // the start's shape is back after the edit
  keys.Text("Z").Enter();
  EXPECT_EQ(Resume(text, length, prim::kEditResumeAtCursor), 13);
  EXPECT_EQ(text, "ZABC ");
}

TEST_F(KeyboardTest, ResumeKeepsTheScreenAndPlacesTheCursor) {
  SetOverwriteCursor();
  // Two Rights and a Tab leave the cursor on the third cell, which is where the resumed edit types
  // its Q.
  keys.Extended(77).Extended(77).Key(9);
  std::string text = "ABCDE";
  int16_t length = 0;
  ASSERT_EQ(Edit(text, length), 9);

  // Resumed at the cursor: nothing redrawn, the next key lands on the third cell.
  keys.Text("Q").Enter();
  EXPECT_EQ(Resume(text, length, prim::kEditResumeAtCursor), 13);
  EXPECT_EQ(text, "ABQDE");

  // Resumed at a column beyond the field: onto the last cell.
  keys.Text("R");
  // The R fills the last cell, so it also ends the edit and comes back as the exit code.
  EXPECT_EQ(Resume(text, length, prim::kEditResumeAtColumn, kColumn + 30), 'R');
  EXPECT_EQ(text, "ABQDR");
  // Resumed at a column before it: onto the first cell.
  keys.Text("S").Enter();
  EXPECT_EQ(Resume(text, length, prim::kEditResumeAtColumn, 1), 13);
  EXPECT_EQ(text, "SBQDR");
}

TEST_F(KeyboardTest, ResumedWithAnotherLengthCopiesAtMostTheShorter) {
  SetOverwriteCursor();
  keys.Key(9);
  std::string text = "ABCDE";
  int16_t length = 0;
  ASSERT_EQ(Edit(text, length), 9);

  // The field on the screen stays five cells wide, whatever string is passed on resuming. The
  // shorter text is filled up with blanks in the field, and only its own two characters are copied
  // back.
  std::string shorter = "XY";
  keys.Extended(0x13).Enter();  // restore from the shorter text: blanks after it
  EXPECT_EQ(Resume(shorter, length, prim::kEditResumeAtCursor), 13);
  EXPECT_EQ(shorter, "XY");
  EXPECT_EQ(FieldText(5), "XY   ");
  EXPECT_EQ(length, 2);
  EXPECT_EQ(pc.Char(kRow, kColumn + 5), ' ');  // nothing written past the field

  std::string longer = "123456789";
  keys.Extended(0x13).Enter();
  EXPECT_EQ(Resume(longer, length, prim::kEditResumeAtCursor), 13);
  EXPECT_EQ(FieldText(6), "12345 ");
  // Only the first five characters pass through the field; the rest of the longer string comes
  // back as blanks.
  EXPECT_EQ(longer, "12345    ");
}

TEST_F(KeyboardTest, EmptyTextStartsNothing) {
  std::string text;
  int16_t length = 7, mode = 0;
  prim::EditField(text, length, mode, 0, 0, kAfter, kDuring, kRow, kColumn);
  // With no cells to edit the call returns before it waits for a key, and both length and mode
  // keep the values they had.
  EXPECT_EQ(length, 7);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(keys.Pending(), 0u);
}

TEST_F(KeyboardTest, QueuedCharacterZeroAndScanReadBackAsAnExtendedKey) {
  pc.machine().keyboard().Push(pc::KeyWord('Q', 0x10));  // replaced by the queue
  // The length is given explicitly because a plain literal would end at the zero. The zero and the
  // H form one key, scan code 72 (Up), so Inkey returns them together as two characters.
  prim::QueueKeystrokes(std::string("A\0H", 3));
  EXPECT_EQ(console::Inkey(), "A");
  EXPECT_EQ(console::Inkey(), std::string("\0H", 2));
  EXPECT_EQ(console::Inkey(), "");
}

TEST_F(KeyboardTest, QueueKeepsAtMostFifteenKeysAndDropsALoneTrailingZero) {
  prim::QueueKeystrokes("ABCDEFGHIJKLMNOPQRST");
  // The BIOS buffer has 16 places, one of which stays free to tell full from empty. Of the 20
  // characters the first 15 are kept and the others dropped.
  EXPECT_EQ(pc.machine().keyboard().Count(), 15);
  std::string read;
  for (std::string k = console::Inkey(); !k.empty(); k = console::Inkey()) read += k;
  EXPECT_EQ(read, "ABCDEFGHIJKLMNO");

  prim::QueueKeystrokes(std::string("AB\0", 3));
  // A zero needs a scan code after it; at the end of the string there is none, so only A and B are
  // queued.
  EXPECT_EQ(pc.machine().keyboard().Count(), 2);
  // An empty string leaves the queue as it is, whereas other strings replace what was waiting.
  prim::QueueKeystrokes("");
  EXPECT_EQ(pc.machine().keyboard().Count(), 2);
}

TEST_F(KeyboardTest, AltHeldFollowsTheShiftFlag) {
  EXPECT_EQ(prim::IsAltKeyHeld(), 0);
  pc.machine().keyboard().SetFlag(pc::bda::kAlt, true);
  EXPECT_EQ(prim::IsAltKeyHeld(), -1);
  // Another shift key is held while Alt is released, so the result must depend on the Alt bit
  // alone and not on the flags being non-zero.
  pc.machine().keyboard().SetFlag(pc::bda::kLeftShift, true);
  pc.machine().keyboard().SetFlag(pc::bda::kAlt, false);
  EXPECT_EQ(prim::IsAltKeyHeld(), 0);
}

}  // namespace
