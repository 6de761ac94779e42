// Day numbers, weekdays, tick waits and the calibrated delay on the virtual clock.
#include "primitives/dates.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/headless_host.h"

namespace {

using namespace prim;

// The expected number rises by one a day from 01-01-1900, so a gap or a repeat at a month or year
// end fails at that date. Both text orders are checked in both directions.
TEST(DayNumbers, EveryDateOfTheRangeRoundTrips) {
  const int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int32_t expected = kFirstDay;
  char text[32];
  for (int year = 1900; year <= 2065; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // Each fourth year counts as a leap year, 1900 included, unlike the Gregorian calendar. Day
      // -29160 is therefore 02-29-1900, and 03-01 follows as -29159.
      int days = kDaysInMonth[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
      for (int day = 1; day <= days; ++day, ++expected) {
        // The break leaves only the day loop, but expected no longer rises, so the remaining
        // months stop at once too. The check after the loops shows that the last day was really
        // reached.
        if (expected > kLastTextDay) break;
        std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
        ASSERT_EQ(DateToDayNumber(text), expected) << text;
        ASSERT_EQ(DayNumberToDate(static_cast<int16_t>(expected)), text);
        std::snprintf(text, sizeof text, "%02d-%02d-%04d", day, month, year);
        ASSERT_EQ(DayNumberToDayFirstDate(static_cast<int16_t>(expected)), text);
        ASSERT_EQ(DayFirstDateToDayNumber(text), expected) << text;
      }
    }
  }
  EXPECT_EQ(expected, kLastTextDay + 1);
}

TEST(DayNumbers, ReadsTheTextForms) {
  struct Row {
    const char* text;
    int16_t day;
  } rows[] = {
      {"01-01-1980", 1},      {"01-01-1900", -29219}, {"11-17-2065", 31368},
      {"12-31-2065", 31412},  {"02-29-1900", -29160}, {"03-01-1900", -29159},
      {"12-31-1999", 7305},   {"01-01-2000", 7306},   {"12-25-90", 4012},
      {"12/25/1990", 4012},   {"122590", 4012},       {"12.25.1990", 4012},
      {"12-.25-.90", 4012},   {"12-25-1990xyz", 4012}, {"02-31-1990", 3715},
      {"03-03-1990", 3715},   {"12-25-199", kInvalidDay}, {"12-25-90 ", kInvalidDay},
      {"13-01-1990", kInvalidDay}, {"00-10-1990", kInvalidDay}, {"01-32-1990", kInvalidDay},
      {"01-00-1990", kInvalidDay}, {"01-01-2066", kInvalidDay}, {"01-01-1899", kInvalidDay},
      {"", kInvalidDay},      {"12-25", kInvalidDay}, {"12-25-", kInvalidDay},
      {"1", kInvalidDay},
  };
  // Days up to 31 pass in any month and run on into the next, so 02-31-1990 equals 03-03-1990, day
  // 3715. The year takes two or four characters: "199" and "90 " are refused, while text after the
  // fourth is ignored.
  for (const Row& r : rows) EXPECT_EQ(DateToDayNumber(r.text), r.day) << "\"" << r.text << "\"";
}

TEST(DayNumbers, WritesTextsOnlyInsideTheRange) {
  // Day 1 is 01-01-1980, so zero and negative numbers are ordinary dates back to -29219.
  EXPECT_EQ(DayNumberToDate(0), "12-31-1979");
  EXPECT_EQ(DayNumberToDate(-1), "12-30-1979");
  // The last day with a text is 31368, 11-17-2065, although later dates of 2065 can still be read
  // into numbers. Outside the range the result is ten percent signs, as wide as a date.
  EXPECT_EQ(DayNumberToDate(31369), "%%%%%%%%%%");
  EXPECT_EQ(DayNumberToDate(-29220), "%%%%%%%%%%");
  EXPECT_EQ(DayNumberToDate(kInvalidDay), "%%%%%%%%%%");
  EXPECT_EQ(DayNumberToDate(32767), "%%%%%%%%%%");
  EXPECT_EQ(DayNumberToDayFirstDate(4012), "25-12-1990");
  EXPECT_EQ(DayNumberToDayFirstDate(31369), "%%%%%%%%%%");
}

TEST(DayNumbers, DayFirstTextsAndTooShortOnes) {
  EXPECT_EQ(DayFirstDateToDayNumber("25.12.90"), 4012);
  EXPECT_EQ(DayFirstDateToDayNumber("251290"), 4012);
  EXPECT_EQ(DayFirstDateToDayNumber("25-12-1990"), 4012);
  // Day-first reading is stricter about the tail: "25-12-1990x" is refused, whereas the
  // month-first reader accepts "12-25-1990xyz".
  for (const char* text : {"", "2", "25", "25-", "25-1", "251", "25-12-1990x"})
    EXPECT_EQ(DayFirstDateToDayNumber(text), kInvalidDay) << "\"" << text << "\"";
  std::string s = "25-1";
  EXPECT_FALSE(SwapDayMonth(s));
  EXPECT_EQ(s, "25-1");
  s = "25/12/90";
  EXPECT_TRUE(SwapDayMonth(s));
  EXPECT_EQ(s, "12/25/90");
  // No year is needed for a swap, only both two-digit fields; a text that is too short is left
  // unchanged.
  s = "2512";
  EXPECT_TRUE(SwapDayMonth(s));
  EXPECT_EQ(s, "1225");
}

TEST(DayOfWeek, SundayIsOne) {
  // 01-01-1980 was a Tuesday, hence 3.
  EXPECT_EQ(DayOfWeek(1), 3);
  EXPECT_EQ(DayOfWeek(0), 2);
  EXPECT_EQ(DayOfWeek(4012), 3);
  EXPECT_EQ(DayOfWeek(7306), 7);
  // The extra 02-29-1900 makes 01-01-1900 a Sunday here, a day earlier than in the real calendar.
  // Counting back 29220 days from day 1 leaves a remainder of 2, and 3 - 2 = 1.
  EXPECT_EQ(DayOfWeek(-29219), 1);
  EXPECT_EQ(DayOfWeek(32767), DayOfWeek(32767 - 7));  // no overflow at the top
  EXPECT_EQ(DayOfWeek(-32768), DayOfWeek(-32768 + 7));
}

TEST(Timing, WaitTicksWaitsForTickChangesOnTheVirtualClock) {
  host::HeadlessPc pc;
  uint32_t start = TickCount();
  EXPECT_EQ(start, pc.machine().Ticks());
  double before = pc.host().Now();
  WaitTicks(0);
  WaitTicks(-5);
  EXPECT_EQ(pc.host().Now(), before);  // returns at once
  WaitTicks(1);
  EXPECT_EQ(TickCount(), start + 1);
  WaitTicks(3);
  EXPECT_EQ(TickCount(), start + 4);
  // The first wait ends at the next tick: from the middle of a tick, n waits last less
  // than n ticks.
  pc.host().Advance(0.5 / pc::Timer::kTicksPerSecond);
  double mid = pc.host().Now();
  // The first change comes after about half a tick and the second a full tick later, so the wait
  // lasts about 1.5 ticks.
  WaitTicks(2);
  double waited = (pc.host().Now() - mid) * pc::Timer::kTicksPerSecond;
  EXPECT_GT(waited, 1.0);
  EXPECT_LT(waited, 2.0);
}

TEST(Timing, WaitTicksEndsWhileTypedKeysWaitForAFullKeyboardBuffer) {
  host::HeadlessPc pc;
  // These 30 characters are twice the fifteen keys the buffer holds, and nothing here takes any
  // out.
  pc.host().Text("typed far ahead of the program");
  uint32_t start = TickCount();
  WaitTicks(2);
  EXPECT_EQ(TickCount(), start + 2);
}

TEST(Timing, CalibratedUnitsLastAFortyFourthOfATick) {
  host::HeadlessPc pc;
  int32_t calibration = CalibrateDelay();
  double tickMicroseconds = 1e6 / pc::Timer::kTicksPerSecond;
  // The calibration comes out as about the microseconds in one tick, near 54925 at 18.2 ticks a
  // second.
  EXPECT_NEAR(calibration, tickMicroseconds, tickMicroseconds * 0.05);
  double before = pc.host().Now();
  CalibratedDelay(0, calibration);
  CalibratedDelay(-3, calibration);
  EXPECT_EQ(pc.host().Now(), before);
  CalibratedDelay(44 * 4, calibration);  // four ticks' worth
  double ms = (pc.host().Now() - before) * 1000;
  EXPECT_NEAR(ms, 4 * 1000 / pc::Timer::kTicksPerSecond, 2.0);
  before = pc.host().Now();
  // Eight units are 8/44 of a tick of about 55 ms, which is the 10 ms expected below.
  CalibratedDelay(8, calibration);
  EXPECT_NEAR((pc.host().Now() - before) * 1000, 10.0, 1.5);
}

}  // namespace
