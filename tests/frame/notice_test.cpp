// Texts at a place, the white-on-blue notice box, the empty-list notice, the Y/N answer and
// the print question, on the headless PC.
#include "frame/notice.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/printing.h"
#include "platform/console/console.h"
#include "platform/host/headless_host.h"
#include "tests/support/box_check.h"

namespace {

constexpr uint8_t kDoubleTopLeft = 0xC9, kDoubleBottomRight = 0xBC, kDoubleHorizontal = 0xCD;

// Rows and columns count from 1, as on the PC's screen. The PC is new for each test, so texts and
// keys of one test do not reach the next.
struct NoticeTest : ::testing::Test {
  host::HeadlessPc pc;
  void Cursor(int row, int column) {
    EXPECT_EQ(console::CursorRow(), row);
    EXPECT_EQ(console::CursorColumn(), column);
  }
};

TEST_F(NoticeTest, PrintAtLeavesTheCursorBehindAndPrintLineAtOnTheNextRow) {
  frame::PrintAt(5, 10, "ABC");
  // Three characters from column 10 end at column 12, which leaves the cursor at 13.
  Cursor(5, 13);
  frame::PrintLineAt(7, 20, "DE");
  Cursor(8, 1);
  EXPECT_EQ(pc.RowText(5, 10, 12), "ABC");
  EXPECT_EQ(pc.RowText(7, 20, 21), "DE");
}

TEST_F(NoticeTest, TheBoxKeepsTheTextsInsideAndPaintsOnlyItsRectangle) {
  frame::PrintAt(3, 5, "inside");
  // The arguments are top, left, bottom and right, as the corner checks below show.
  frame::NoticeBox(2, 3, 5, 20);
  EXPECT_EQ(pc.Char(2, 3), kDoubleTopLeft);
  EXPECT_EQ(pc.Char(5, 20), kDoubleBottomRight);
  EXPECT_EQ(pc.Char(2, 10), kDoubleHorizontal);
  EXPECT_EQ(pc.RowText(3, 5, 10), "inside");
  for (int row = 2; row <= 5; ++row)
    for (int column = 3; column <= 20; ++column) ASSERT_EQ(pc.Attr(row, column), 31) << row << "," << column;
  // One cell just outside each of the four sides, to catch a rectangle painted one too far.
  EXPECT_NE(pc.Attr(1, 3), 31);
  EXPECT_NE(pc.Attr(6, 20), 31);
  EXPECT_NE(pc.Attr(3, 2), 31);
  EXPECT_NE(pc.Attr(3, 21), 31);
}

TEST_F(NoticeTest, TheSetUpNoticeStandsOverTheScreenAndHandsBackTheOneKey) {
  frame::PrintAt(1, 1, "the screen under it");
  // Two keys are queued so that the test can tell taking one from emptying the queue: "q" comes
  // back and "r" is still pending.
  pc.host().Text("qr");
  EXPECT_EQ(frame::ShowSetUpNotice("  YOU MUST SET UP THINGS FIRST !"), "q");
  EXPECT_EQ(pc.host().Pending(), 1u);
  EXPECT_EQ(pc.RowText(1, 1, 19), "the screen under it");
  EXPECT_EQ(pc.RowText(10, 7, 38), "  YOU MUST SET UP THINGS FIRST !");
  EXPECT_EQ(pc.RowText(11, 7, 49), "                   PRESS A KEY TO CONTINUE.");
  EXPECT_EQ(pc.Char(8, 4), kDoubleTopLeft);
  EXPECT_EQ(pc.Char(13, 75), kDoubleBottomRight);
  EXPECT_EQ(pc.Attr(10, 5), 31);
  Cursor(12, 1);
}

// Width 8 takes "one two" (7) but not " three" after it. Leading blanks count towards the width,
// so "  ABCDEFGH" at width 4 begins with "  AB". Trailing blanks give no piece of their own, and
// an empty text gives no pieces at all.
TEST(BreakBetweenWords, PiecesEndInWholeWordsAndLoseNothingButTheBlanksAtABreak) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    size_t width;
    V pieces;
  } cases[] = {
      {"", 10, {}},
      {"fits exactly", 12, {"fits exactly"}},
      {"one two three", 8, {"one two", "three"}},
      {"  lead kept here", 8, {"  lead", "kept", "here"}},
      {"break   at blanks", 8, {"break", "at", "blanks"}},
      {"ABCDEFGHIJ KL", 4, {"ABCD", "EFGH", "IJ", "KL"}},  // a word too long is split
      {"  ABCDEFGH", 4, {"  AB", "CDEF", "GH"}},
      {"ends in blanks   ", 8, {"ends in", "blanks"}},
  };
  for (const Case& c : cases) EXPECT_EQ(frame::BreakBetweenWords(c.text, c.width), c.pieces) << c.text;
}

TEST_F(NoticeTest, ALongTextGrowsTheBoxAndABoxAtTheFootOfTheScreenMovesUp) {
  const std::string text = "a text of several words that is far too long for the row it is given";
  // Between column 7 and the frame at 40 there are 33 cells. The text breaks after "that is",
  // again before "given", and so takes three rows; the two extra rows push "under it" from row 11
  // to 13 and the bottom from 13 to 15.
  const frame::BoxFrame grown = frame::ShowBoxedTexts({8, 4, 13, 40}, {{10, 7, text}, {11, 7, "under it"}});
  EXPECT_EQ(grown.top, 8);
  EXPECT_EQ(grown.bottom, 13 + 2) << "three rows for the text";
  EXPECT_EQ(pc.RowText(10, 7, 39), "a text of several words that is  ");
  EXPECT_EQ(pc.RowText(13, 7, 14), "under it");
  EXPECT_EQ(testsupport::BoxTrouble(pc, {text, "under it"}), "");

  console::Cls();
  // Two extra rows would put the bottom at 26, below the screen, so the whole box moves up by one:
  // top 20 to 19, bottom to 25, and "under it" to 23 + 2 - 1 = 24.
  const frame::BoxFrame moved = frame::ShowBoxedTexts({20, 4, 24, 40}, {{22, 7, text}, {23, 7, "under it"}});
  EXPECT_EQ(moved.bottom, 25);
  EXPECT_EQ(moved.top, 19);
  EXPECT_EQ(pc.RowText(24, 7, 14), "under it");
  EXPECT_EQ(testsupport::BoxTrouble(pc, {text, "under it"}), "");

  console::Cls();  // blanks that only reach into the frame are dropped, not broken onto a row
  EXPECT_EQ(frame::ShowBoxedTexts({8, 4, 13, 40}, {{10, 7, "short   " + std::string(40, ' ')}}).bottom, 13);
}

TEST_F(NoticeTest, AMessageLineStartsOnARowOfItsOwnAndBreaksAtTheScreensEdge) {
  frame::PrintAt(5, 70, "before");
  const std::string text = "error 1 on COPY VEHICMST.DDF VEHICMST.DBF in reorg: File not found - VEHICMST.DDF and more";
  frame::PrintMessageLine(text);
  // The first piece is 68 characters. A blank and the 12 of the file name would make 81, one more
  // than the row holds, so the name goes to row 7.
  EXPECT_EQ(pc.RowText(6), "error 1 on COPY VEHICMST.DDF VEHICMST.DBF in reorg: File not found -" + std::string(12, ' '));
  EXPECT_EQ(pc.RowText(7, 1, 21), "VEHICMST.DDF and more");
  Cursor(8, 1);
}

TEST_F(NoticeTest, AnswerYesIgnoresEveryKeyButYAndN) {
  for (const auto& [keys, yes] : {std::pair{"xY", true}, std::pair{"qy", true}, std::pair{"1N", false}, std::pair{"n", false}}) {
    SCOPED_TRACE(keys);
    // Esc comes first in each case, so the answer has to pass over it as well as over the wrong
    // letters. An empty queue afterwards shows that the reading went as far as the answer.
    pc.host().Esc().Text(keys);
    EXPECT_EQ(frame::AnswerYes(), yes);
    EXPECT_EQ(pc.host().Pending(), 0u);
  }
}

TEST_F(NoticeTest, ThePrintQuestionStandsAloneAndNPrintsNothing) {
  frame::PrintAt(3, 3, "old screen");
  pc.host().Esc().Text("N");
  // The file named here is not made by the test; with N for an answer there is no need of it.
  EXPECT_FALSE(frame::OfferToPrint(" DO YOU WANT TO PRINT IT ?  (Y,N) ", "NOFILE.WRK"));
  EXPECT_EQ(pc.host().Pending(), 0u);
  EXPECT_EQ(pc.RowText(3, 3, 12), std::string(10, ' ')) << "the screen was cleared";
  EXPECT_EQ(pc.RowText(11, 18, 51), " DO YOU WANT TO PRINT IT ?  (Y,N) ");
  EXPECT_EQ(pc.Char(9, 15), kDoubleTopLeft);
  EXPECT_EQ(pc.Attr(13, 60), 31);
  Cursor(1, 1);
  EXPECT_FALSE(pc.machine().video().CursorVisible());
}

}  // namespace
