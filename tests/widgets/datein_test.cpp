// The date field and the lock indicator on the headless PC: what is shown, what comes back
// with which exit code, the checks of month, day and year with the cursor on the wrong part
// and the error tune, and the indicators following the BIOS shift flags.
#include "widgets/datein.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/host/headless_host.h"
#include "platform/pc/bios_data.h"
#include "tests/widgets/screen_probe.h"
#include "widgets/capnum.h"

namespace {

using widgets::DateIn;

// The field fills columns 51 to 58. Its six digits sit on 51, 52, 54, 55, 57 and 58, with the
// slashes on 53 and 56, so every offset from kColumn in the tests counts the slashes too.
constexpr int kRow = 16, kColumn = 51;
constexpr int16_t kColor = 0x70;
constexpr uint8_t kScanShiftTab = 15, kScanAltC = 46, kScanUp = 72, kScanLeft = 75, kScanRight = 77,
                  kScanDown = 80;

// `in` is bound to the host inside `pc`, so `pc` has to stay declared before it. The exit code
// starts at -1, which no test expects, so a call that never sets it fails the comparison.
struct DateInTest : ::testing::Test {
  host::HeadlessPc pc;
  host::HeadlessHost& in = pc.host();
  std::string date;
  int16_t exitCode = -1;

  // DateIn draws where the cursor stands, so Locate has to come right before it. It edits `date`
  // in place and returns only when the field is left, which is why keys and probes must be set up
  // before Run.
  void Run(const std::string& start) {
    date = start;
    console::Locate(kRow, kColumn);
    DateIn(date, exitCode, kColor);
  }
  std::string Field() const { return pc.RowText(kRow, kColumn, kColumn + 7); }
  size_t Notes() { return pc.machine().speaker().Notes().size(); }
};

TEST_F(DateInTest, AnEmptyDateShowsSlashesAndEnterGivesSixBlanks) {
  widgettest::ScreenProbe probe(pc);
  std::string shown;
  uint8_t attr = 0;
  // Enter is the one event in the script, so a pending count of 1 is the wait before any key is
  // taken: the field is drawn and still untouched.
  probe.When(1, [&] {
    shown = Field();
    attr = pc.Attr(kRow, kColumn + 3);
  });
  in.Enter();
  Run("");
  EXPECT_EQ(shown, "  /  /  ");
  EXPECT_EQ(attr, kColor);
  EXPECT_EQ(date, "      ");
  EXPECT_EQ(exitCode, widgets::kDateForward);
  EXPECT_EQ(console::CurrentAttribute(), 7) << "print colours 7 on 0 on return";
}

TEST_F(DateInTest, TypingTheSixthDigitReturnsAtOnce) {
  widgettest::ScreenProbe probe(pc);
  std::string shown;
  // With all six digits still queued the probe sees the date passed in. No Enter follows them in
  // the script, so the return has to come from the sixth digit itself.
  probe.When(6, [&] { shown = Field(); });
  in.Text("010191");
  Run("123190");
  EXPECT_EQ(shown, "12/31/90");
  EXPECT_EQ(date, "010191");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(Field(), "01/01/91");
}

// Each case starts from a valid date, so the exit code depends on the leaving key alone and the
// date must come back unchanged.
TEST_F(DateInTest, ExitCodesOfTheKeysThatLeave) {
  struct Case {
    const char* name;
    std::function<void(host::HeadlessHost&)> keys;
    int16_t exitCode;
  };
  const std::vector<Case> cases = {
      {"Tab", [](host::HeadlessHost& h) { h.Key(9); }, 0},
      {"Enter", [](host::HeadlessHost& h) { h.Enter(); }, 0},
      {"Esc", [](host::HeadlessHost& h) { h.Esc(); }, 2},
      {"Shift-Tab", [](host::HeadlessHost& h) { h.Extended(kScanShiftTab); }, 1},
      {"Up", [](host::HeadlessHost& h) { h.Extended(kScanUp); }, 1},
      {"Down", [](host::HeadlessHost& h) { h.Extended(kScanDown); }, 0},
      {"Left on the first character", [](host::HeadlessHost& h) { h.Extended(kScanLeft); }, 1},
      {"Backspace on the first character", [](host::HeadlessHost& h) { h.Key(8); }, 1},
      {"Right on the last character",
       [](host::HeadlessHost& h) {
         // Five presses go from the first digit to the sixth, jumping both slashes, and the sixth
         // press leaves the field.
         for (int i = 0; i < 6; ++i) h.Extended(kScanRight);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // DateIn and the console calls take no machine, so they work on the PC built last; the keys
    // must therefore go to `fresh`, not to the fixture's `in`.
    host::HeadlessPc fresh;
    c.keys(fresh.host());
    date = "123190";
    console::Locate(kRow, kColumn);
    DateIn(date, exitCode, kColor);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(date, "123190");
    EXPECT_EQ(fresh.host().Pending(), 0u);
  }
}

TEST_F(DateInTest, WrongPartsPlayTheTuneAndPutTheCursorOnThem) {
  struct Case {
    const char* start;
    // Counted from 1 over the eight cells with slashes: 1 is the month, 4 the day, 7 the year.
    int errorPosition;  // 0: accepted
  };
  // A blank in the first place of a part is refused (" 1" as month), one in the second place is
  // accepted ("1 " as month, "9 " as year). The day is held against 31 whatever the month, so
  // 02/31 passes. Zero is refused in all three parts, year 00 included.
  const std::vector<Case> cases = {
      {"130190", 1}, {"000190", 1}, {" 10190", 1}, {"1 0190", 0}, {"023190", 0}, {"013290", 4},
      {"010090", 4}, {"010100", 7}, {"12    ", 4}, {"1231 0", 7}, {"12319 ", 0},
  };
  // Esc goes through the same checks as Enter, so a wrong date cannot be left with either key.
  for (uint8_t leave : {uint8_t{13}, uint8_t{27}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.start) + (leave == 13 ? " Enter" : " Esc"));
      host::HeadlessPc fresh;
      // Declared after `fresh` so that it is destroyed first: its destructor hands the machine
      // back to the host inside `fresh`.
      widgettest::ScreenProbe probe(fresh);
      int cursorColumn = 0;
      size_t notes = 0;
      // Two events are left once the leaving key has been taken. DateIn waits again at that point
      // only if it refused the date; on an accepted one it has returned, the check never runs and
      // both events stay pending.
      probe.When(2, [&] {
        cursorColumn = console::CursorColumn();
        notes = fresh.machine().speaker().Notes().size();
      });
      // Alt-C and the second Enter are the way out after a refusal, since an all-blank field is
      // accepted. Without them the refused date would keep the field open.
      fresh.host().Key(leave).Extended(kScanAltC).Enter();
      date = c.start;
      console::Locate(kRow, kColumn);
      DateIn(date, exitCode, kColor);
      if (c.errorPosition == 0) {
        EXPECT_EQ(date, c.start);
        EXPECT_EQ(exitCode, leave == 13 ? 0 : 2);
        EXPECT_EQ(fresh.host().Pending(), 2u);
        EXPECT_EQ(fresh.machine().speaker().Notes().size(), 0u);
      } else {
        // For a wrong day, 51 + 4 - 1 = 54, the first day digit just behind the slash.
        EXPECT_EQ(cursorColumn, kColumn + c.errorPosition - 1);
        EXPECT_GT(notes, 0u) << "the error tune";
        EXPECT_EQ(date, "      ") << "left only after Alt-C cleared the field";
        EXPECT_EQ(exitCode, 0);
      }
    }
  }
}

TEST_F(DateInTest, EditingKeysMoveOverTheSlashesAndEraseNothing) {
  // Right to the day, Backspace over the slash to the month's second digit, type 1.
  widgettest::ScreenProbe probe(pc);
  std::vector<int> columns;
  // The script has five events, so pending counts 4 down to 1 are the waits after Right, Right,
  // Backspace and the typed 1. The cursor goes to 52, over the slash to 54, back to 52, and to 54
  // again after the digit.
  for (size_t p = 4; p >= 1; --p)
    probe.When(p, [&] { columns.push_back(console::CursorColumn()); });
  in.Extended(kScanRight).Extended(kScanRight).Key(8).Text("1").Enter();
  Run("123190");
  EXPECT_EQ(columns, (std::vector<int>{kColumn + 1, kColumn + 3, kColumn + 1, kColumn + 3}));
  // Backspace erased nothing: the month 12 became 11 only because 1 was typed over its second
  // digit.
  EXPECT_EQ(date, "113190");
}

TEST_F(DateInTest, AltCClearsTheFieldAndOtherKeysAreIgnored) {
  widgettest::ScreenProbe probe(pc);
  std::string shown;
  // Everything before the six digits has been taken here, so the still empty field shows that the
  // letter, the slash, the dash, the function key and the control code all left it alone.
  probe.When(6, [&] { shown = Field(); });
  in.Extended(kScanRight).Extended(kScanAltC).Text("a/-").Extended(59).Key(1).Text("020292");
  Run("123190");
  EXPECT_EQ(shown, "  /  /  ");
  EXPECT_EQ(date, "020292") << "typing starts again on the first character";
}

// Five characters are neither the empty date nor a full one, so the call ends before drawing or
// reading: the Enter stays queued and the row keeps its blanks.
TEST_F(DateInTest, ADateOfAnotherLengthReturnsAtOnceWithNothingDrawn) {
  in.Enter();
  Run("12319");
  EXPECT_EQ(date, "12319");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(in.Pending(), 1u);
  EXPECT_EQ(Field(), std::string(8, ' '));
}

TEST_F(DateInTest, TheLockIndicatorsFollowTheShiftFlagsWhileTheFieldWaits) {
  widgettest::ScreenProbe probe(pc);
  std::string capsOn, numOn, bothOff;
  uint8_t capsAttr = 0, offAttr = 0;
  int cursorColumn = 0;
  // Seven events are queued, so 5, 3 and 1 left mean Caps Lock alone, both locks, and neither. CAP
  // stands on columns 70 to 72 of the bottom row and NUM on 76 to 78.
  probe.When(5, [&] {
    capsOn = pc.RowText(25, 69, 79);
    capsAttr = pc.Attr(25, 70);
    // Drawing the indicator writes to row 25, so the cursor has to return to the field before the
    // next digit is typed.
    cursorColumn = console::CursorColumn();
  });
  probe.When(3, [&] { numOn = pc.RowText(25, 69, 79); });
  probe.When(1, [&] {
    bothOff = pc.RowText(25, 69, 79);
    offAttr = pc.Attr(25, 70);
  });
  in.Flags(pc::bda::kCapsLock, true).WaitTicks(1);
  in.Flags(pc::bda::kNumLock, true).WaitTicks(1);
  in.Flags(pc::bda::kCapsLock, false).Flags(pc::bda::kNumLock, false).Enter();
  Run("");
  EXPECT_EQ(capsOn, " CAP       ");
  EXPECT_EQ(capsAttr, 112);
  EXPECT_EQ(cursorColumn, kColumn) << "the cursor is put back";
  EXPECT_EQ(numOn, " CAP   NUM ");
  EXPECT_EQ(bothOff, std::string(11, ' '));
  EXPECT_EQ(offAttr, 7);
}

TEST(CapNumTest, IndicatorsAreDrawnOnlyWhenALockChanges) {
  host::HeadlessPc pc;
  console::Locate(25, 60);
  console::Color(1, 2);
  // Twenty marks from column 60 reach column 79, so any cell the indicators write over in 69 to 79
  // loses its mark.
  console::Print(std::string(20, '#'));
  widgets::CapNum();
  EXPECT_EQ(pc.RowText(25, 69, 79), std::string(11, '#'))
      << "both off since the start: nothing drawn";
  pc.machine().keyboard().SetFlag(pc::bda::kNumLock, true);
  widgets::CapNum();
  // Only the changed half is drawn: columns 69 to 74, where CAP would stand, keep their marks.
  EXPECT_EQ(pc.RowText(25, 69, 79), "###### NUM ");
  console::Locate(25, 60);
  // Writing over NUM while the lock stays on shows that CapNum compares the flags with those of
  // its last call, not with what is on the screen.
  console::Print(std::string(20, '#'));
  widgets::CapNum();
  EXPECT_EQ(pc.RowText(25, 69, 79), std::string(11, '#')) << "no change, no redraw";
}

}  // namespace
