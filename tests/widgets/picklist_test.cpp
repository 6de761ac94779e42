// The pick list on the headless PC: the mark column, marking order, preselection, F4, the
// capacity of the picked-line array, the lines handed back, the kept highlighted line, and
// the screen while the list is shown and after it.
#include "widgets/picklist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/host/headless_host.h"
#include "tests/widgets/screen_probe.h"

namespace {

using widgets::PickList;

// The cursor position given to PickList becomes the top left corner of the box, so list line n is
// on row kTop + n. Its text starts two columns in, behind the border and a blank.
constexpr int kTop = 10, kLeft = 25;
constexpr int kText = kLeft + 2;
const char kMark = static_cast<char>(widgets::kPickMark);
const char kRule = static_cast<char>(179);

// Puts the unused element 0 in front, so that list line n is lines[n] and matches the numbers in
// `picked`.
std::vector<std::string> List(std::vector<std::string> lines) {
  lines.insert(lines.begin(), "");
  return lines;
}

// PickList changes `lines`, `picked` and `count` in place, so a second call in the same test
// starts from what the first one left. The five default texts are equally long and have no
// trailing blanks, which puts all their marks in one column.
struct PickListTest : ::testing::Test {
  host::HeadlessPc pc;
  host::HeadlessHost& in = pc.host();
  widgets::ScreenSettings settings;
  std::vector<std::string> lines = List({"Alpha", "Bravo", "Charl", "Delta", "Echos"});
  // Six elements give room for five picks, one for each default line.
  std::vector<int16_t> picked = std::vector<int16_t>(6, 0);  // element 0 unused
  int16_t count = -1;

  PickListTest() {
    settings.FrameColor = 48;
    settings.ItemColor = 48;
    settings.HighlightColor = 31;
  }
  void Run() {
    console::Locate(kTop, kLeft);
    PickList(lines, picked, count, settings);
  }
  // Valid only after PickList has set `count`: with the starting value of -1 the range would end
  // before it begins.
  std::vector<int16_t> Picked() const {
    return std::vector<int16_t>(picked.begin() + 1, picked.begin() + 1 + count);
  }
  // The item text of list line n as shown.
  std::string Shown(int n, int width) const {
    return pc.RowText(kTop + n, kText, kText + width - 1);
  }
};

TEST_F(PickListTest, MarkColumnFormsAndTheLinesHandedBack) {
  struct Case {
    const char* name;
    std::vector<std::string> in;
    std::string shownUnmarked;  // line 2 as shown
    std::string shownMarked;    // line 1 as shown, marked
    std::vector<std::string> back;
  };
  // Shown in the same 19 cells: 15 of text, two blanks, the rule and the mark cell. The marked
  // line comes back as the 15 characters of text, the unmarked one as 18 characters, still ending
  // in the rule.
  const std::string pad4 = "Fleet garage 12    ";  // 19 characters, four trailing blanks
  const std::vector<Case> cases = {
      {"text without trailing blanks gets a blank and the mark cell",
       {"ABCDE", "FGHIJ"},
       "FGHIJ  ",
       std::string("ABCDE ") + kMark,
       {"ABCDE", "FGHIJ"}},
      {"text ending in three blanks keeps its width behind a rule",
       {pad4, pad4},
       "Fleet garage 12  " + std::string(1, kRule) + " ",
       "Fleet garage 12  " + std::string{kRule, kMark},
       {"Fleet garage 12", "Fleet garage 12  " + std::string(1, kRule)}},
      {"two trailing blanks are trimmed before the mark column",
       {"AB  ", "CD  "},
       "CD  ",
       std::string("AB ") + kMark,
       {"AB", "CD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::HeadlessPc fresh;
    widgettest::ScreenProbe probe(fresh);
    lines = List(c.in);
    std::fill(picked.begin(), picked.end(), 0);
    int width = static_cast<int>(c.shownUnmarked.size());
    std::string line1, line2;
    uint8_t rightBorder = 0;
    // Space marks the highlighted line and Esc ends the list. The probe runs between the two,
    // while the box is still on the screen.
    fresh.host().Text(" ").Esc();
    probe.When(1, [&] {
      line1 = fresh.RowText(kTop + 1, kText, kText + width - 1);
      line2 = fresh.RowText(kTop + 2, kText, kText + width - 1);
      // For "ABCDE" the width is 7 with its mark column: left border on 25, blank on 26, text on
      // 27 to 33, blank on 34, right border on 25 + 7 + 3 = 35.
      rightBorder = fresh.Char(kTop + 1, kLeft + width + 3);
    });
    console::Locate(kTop, kLeft);
    PickList(lines, picked, count, settings);
    EXPECT_EQ(line1, c.shownMarked);
    EXPECT_EQ(line2, c.shownUnmarked);
    EXPECT_EQ(rightBorder, 186) << "the box is as wide as the longest line with its mark column";
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.back);
    EXPECT_EQ(count, 1);
  }
}

TEST_F(PickListTest, LinesComeBackInMarkingOrder) {
  // Mark 3, then 1, then 2.
  in.Extended(80)
      .Extended(80)
      .Text(" ")
      .Extended(72)
      .Extended(72)
      .Enter()
      .Extended(80)
      .Text(" ")
      .Esc();
  Run();
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Picked(), (std::vector<int16_t>{3, 1, 2}));
  EXPECT_EQ(lines, List({"Alpha", "Bravo", "Charl", "Delta", "Echos"})) << "marks taken off again";
}

TEST_F(PickListTest, UnmarkingRemovesTheLineAndClosesTheGap) {
  in.Extended(80).Extended(80).Text(" ").Extended(72).Extended(72).Text(" ").Extended(80).Text(" ");
  in.Extended(72).Text(" ").Esc();  // line 1 again: unmarked
  Run();
  EXPECT_EQ(count, 2);
  EXPECT_EQ(picked, (std::vector<int16_t>{0, 3, 2, 0, 0, 0}))
      << "the entries behind the removed one moved down";
}

TEST_F(PickListTest, PreselectionCountsOnlyInAscendingOrder) {
  struct Case {
    std::vector<int16_t> preset;
    std::vector<int16_t> expected;
  };
  // {4, 2} keeps just the 4, because 2 is lower than the entry before it. {0, 1} gives nothing: a
  // 0 in first place hides what stands behind it.
  for (const Case& c : std::vector<Case>{{{2, 4}, {2, 4}}, {{4, 2}, {4}}, {{0, 1}, {}}}) {
    host::HeadlessPc fresh;
    widgettest::ScreenProbe probe(fresh);
    lines = List({"Alpha", "Bravo", "Charl", "Delta", "Echos"});
    std::fill(picked.begin(), picked.end(), 0);
    std::copy(c.preset.begin(), c.preset.end(), picked.begin() + 1);
    std::string marks;
    // The mark cell is six columns right of the text start: five letters, one blank, then the
    // mark. The tick is queued to give the probe a wait with Esc alone left, before any key could
    // change a mark.
    probe.When(1, [&] {
      for (int n = 1; n <= 5; ++n) marks += static_cast<char>(fresh.Char(kTop + n, kText + 6));
    });
    fresh.host().WaitTicks(1).Esc();
    console::Locate(kTop, kLeft);
    PickList(lines, picked, count, settings);
    std::string expectedMarks(5, ' ');
    for (int16_t n : c.expected) expectedMarks[static_cast<size_t>(n - 1)] = kMark;
    EXPECT_EQ(marks, expectedMarks);
    EXPECT_EQ(Picked(), c.expected);
  }
}

// F4 depends on what is marked when it is pressed: with no mark it marks the lines from the first
// down, with at least one mark it clears them all.
TEST_F(PickListTest, F4MarksEveryLineThenClearsThemAll) {
  in.Extended(62).Esc();
  Run();
  EXPECT_EQ(Picked(), (std::vector<int16_t>{1, 2, 3, 4, 5}));

  host::HeadlessPc fresh;
  lines = List({"Alpha", "Bravo", "Charl", "Delta", "Echos"});
  std::fill(picked.begin(), picked.end(), 0);
  fresh.host().Extended(80).Text(" ").Extended(62).Extended(62).Esc();  // one marked: F4 clears, F4
                                                                        // marks
  console::Locate(kTop, kLeft);
  PickList(lines, picked, count, settings);
  EXPECT_EQ(Picked(), (std::vector<int16_t>{1, 2, 3, 4, 5}));

  host::HeadlessPc again;
  std::fill(picked.begin(), picked.end(), 0);
  again.host().Extended(62).Extended(62).Esc();
  console::Locate(kTop, kLeft);
  PickList(lines, picked, count, settings);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(picked, (std::vector<int16_t>{0, 0, 0, 0, 0, 0}));
}

TEST_F(PickListTest, AFullPickedArrayIgnoresFurtherMarks) {
  std::vector<int16_t> store{0, 0, 0, 77, 77};  // elements 1 and 2 are the array; 77 is beyond it
  // The capacity comes from the span: three elements, less the unused first one, leave two picks.
  // The store behind it goes on, so a third pick written too far would replace a 77.
  std::span<int16_t> two(store.data(), 3);
  in.Text(" ").Extended(80).Text(" ").Extended(80).Text(" ").Esc();
  console::Locate(kTop, kLeft);
  PickList(lines, two, count, settings);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(store, (std::vector<int16_t>{0, 1, 2, 77, 77}));
  EXPECT_EQ(lines[3], "Charl") << "the third line stayed unmarked";

  host::HeadlessPc fresh;  // F4 on a list longer than the array marks as far as it reaches
  std::vector<int16_t> store2{0, 0, 0, 77, 77};
  std::span<int16_t> two2(store2.data(), 3);
  fresh.host().Extended(62).Esc();
  console::Locate(kTop, kLeft);
  PickList(lines, two2, count, settings);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(store2, (std::vector<int16_t>{0, 1, 2, 77, 77}));
}

TEST_F(PickListTest, TheNextListStartsOnTheLineWhereTheLastEnded) {
  in.Extended(80).Extended(80).Esc();
  Run();
  EXPECT_EQ(count, 0);
  in.Text(" ").Esc();
  Run();
  EXPECT_EQ(Picked(), (std::vector<int16_t>{3}));
  lines = List({"One", "Two"});  // beyond this list: line 1
  in.Text(" ").Esc();
  Run();
  EXPECT_EQ(Picked(), (std::vector<int16_t>{1}));
}

TEST_F(PickListTest, TheScreenUnderTheBoxIsPutBack) {
  // Each row gets its own letter. The two colour numbers add up to 7, an odd sum, so they are
  // never equal.
  for (int r = 1; r <= 25; ++r) {
    console::Locate(r, 1);
    console::Color(r % 8, 7 - r % 8);
    console::Print(std::string(79, static_cast<char>('A' + r)));
  }
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(pc.RowText(r));
  // Row 12, column 30 lies in the text of the second list line, so the box has painted over this
  // cell and its attribute must come back with the text.
  uint8_t attr = pc.Attr(12, 30);
  in.Text(" ").Extended(62).Esc();
  Run();
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(pc.RowText(r), before[static_cast<size_t>(r - 1)]) << "row " << r;
  EXPECT_EQ(pc.Attr(12, 30), attr);
}

TEST_F(PickListTest, AListThatDoesNotFitIsNotShown) {
  // With its mark column the first line is 62 wide, which would put the right border on column 25
  // + 62 + 3 = 90, beyond the 80 of the screen.
  lines = List({std::string(60, 'W'), "Short"});
  picked = {0, 2, 0};
  in.Text(" ").Esc();  // never read
  console::Locate(kTop, kLeft);
  PickList(lines, picked, count, settings);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(lines[1], std::string(60, 'W'));
  EXPECT_EQ(lines[2], "Short");
  EXPECT_EQ(in.Pending(), 2u);
  EXPECT_EQ(pc.Char(kTop, kLeft), ' ');
}

TEST_F(PickListTest, LinesBehindAGapAreLeftAlone) {
  // The empty third line ends the list, so F4 marks two lines, and the text behind the gap is
  // neither padded nor trimmed.
  lines = List({"Alpha", "Bravo", "", "Zulu  xy"});
  in.Extended(62).Esc();
  Run();
  EXPECT_EQ(Picked(), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(lines[4], "Zulu  xy");
}

}  // namespace
