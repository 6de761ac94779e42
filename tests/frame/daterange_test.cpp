// The date-range dialog: two date fields, the confirmation and the conversion to YYYYMMDD.
#include "frame/daterange.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/headless_host.h"

namespace {

// The double box over rows 8 to 13 painted white on blue, all but the two date fields,
// which are drawn over the paint in `dateAttribute` (from row 10 to `lastDateRow`).
void ExpectBox(host::HeadlessPc& pc, int dateAttribute, int lastDateRow = 11) {
  EXPECT_EQ(pc.Char(8, 10), 201);
  EXPECT_EQ(pc.Char(13, 65), 188);
  for (int r = 8; r <= 13; ++r) {
    for (int c = 10; c <= 65; ++c) {
      const bool dateCell = r >= 10 && r <= lastDateRow && c >= 51 && c <= 58;
      ASSERT_EQ(pc.Attr(r, c), dateCell ? dateAttribute : 31) << r << "," << c;
    }
  }
  EXPECT_NE(pc.Attr(14, 10), 31);
  EXPECT_NE(pc.Attr(8, 66), 31);
}

TEST(AskDateRange, ConfirmedDatesBecomeStoredDatesWithTheCenturyRule) {
  host::HeadlessPc pc;
  pc.host().Text("010170").Text("123199").Text("Y");
  frame::DateRange range;
  EXPECT_EQ(frame::AskDateRange(range), "Y");
  EXPECT_EQ(range.DateFrom, "20700101");
  EXPECT_EQ(range.DateTo, "19991231");
  EXPECT_EQ(range.DateFromSet, 1);
  EXPECT_EQ(range.DateToSet, 1);
  // The confirmation screen stays up for the caller.
  EXPECT_EQ(pc.RowText(9, 16, 58), "--LEAVE DATES BLANK TO SELECT ALL RECORDS--");
  EXPECT_EQ(pc.RowText(10, 15, 50), "            BEGINNING DATE          ");
  EXPECT_EQ(pc.RowText(11, 15, 50), "            ENDING    DATE          ");
  EXPECT_EQ(pc.RowText(10, 51, 58), "01/01/70");
  EXPECT_EQ(pc.RowText(11, 51, 58), "12/31/99");
  EXPECT_EQ(pc.RowText(15, 25, 54), "ARE THESE DATES CORRECT ?  Y,N");
  ExpectBox(pc, 7);  // printed in the colours the date fields leave behind
}

TEST(AskDateRange, BlankDatesLeaveBothBoundsOpen) {
  host::HeadlessPc pc;
  pc.host().Enter().Enter().Text("y");
  frame::DateRange range{"20240101", "20241231", 1, 1};
  EXPECT_EQ(frame::AskDateRange(range), "y");
  EXPECT_EQ(range.DateFromSet, 0);
  EXPECT_EQ(range.DateToSet, 0);
  EXPECT_EQ(pc.RowText(10, 51, 58), "  /  /  ");
}

TEST(AskDateRange, EscAtTheConfirmationStillTakesTheDatesAndOtherKeysAreIgnored) {
  host::HeadlessPc pc;
  pc.host().Text("063024").Enter().Text("xq ").Key(13).Esc();
  frame::DateRange range;
  EXPECT_EQ(frame::AskDateRange(range), "\x1b");
  EXPECT_EQ(pc.host().Pending(), 0u);
  EXPECT_EQ(range.DateFrom, "20240630");
  EXPECT_EQ(range.DateFromSet, 1);
  EXPECT_EQ(range.DateToSet, 0);
}

TEST(AskDateRange, NoAsksAgainFromEmptyFields) {
  host::HeadlessPc pc;
  pc.host().Text("010124").Text("020224").Text("N").Enter().Enter().Text("n");
  frame::DateRange range;
  // The script ends inside the third round: its entry screen is showing.
  EXPECT_THROW(frame::AskDateRange(range), host::ScriptExhausted);
  EXPECT_EQ(pc.RowText(10, 18, 44), "ENTER THE BEGINNING DATE - ");
  EXPECT_EQ(pc.RowText(11, 18, 44), "ENTER THE ENDING    DATE - ");
  EXPECT_EQ(pc.RowText(10, 51, 58), "  /  /  ");
  EXPECT_EQ(pc.RowText(15, 25, 54), std::string(30, ' '));
  ExpectBox(pc, 112, 10);  // the end date's field is not drawn before its turn

  pc.host().Text("010124").Text("020224").Text("N").Enter().Enter().Text("Y");
  EXPECT_EQ(frame::AskDateRange(range), "Y");
  EXPECT_EQ(range.DateFromSet, 0) << "the first round's dates are dropped";
  EXPECT_EQ(range.DateToSet, 0);
}

TEST(CenturyRule70, YearsAboveSeventyAreNineteenHundreds) {
  EXPECT_EQ(frame::StoredDateFromEntry("123171"), "19711231");
  EXPECT_EQ(frame::StoredDateFromEntry("010170"), "20700101");
  EXPECT_EQ(frame::StoredDateFromEntry("070400"), "20000704");
  EXPECT_EQ(frame::StoredDateFromEntry("      "), "20      ");
}

}  // namespace
