// Dates by serial day number, and the timer services. A DayNumber is a signed 16-bit day:
// 1 = 01-01-1980, 0 = 12-31-1979, negative before; every year divisible by 4 is a leap
// year, 1900 included. kInvalidDay marks an invalid date. Texts are read from 1900 to 2065
// and produced from 01-01-1900 (-29219) to 11-17-2065 (31368).
//
// A month-first date text is read as month (two digits), day (two digits) and year (two
// digits meaning 19yy, or four from 1900 to 2065); each digit may be preceded by one "/"
// or "-" and after that one ".", so 12/25/1990, 12-25-90, 12.25.1990 and 122590 read alike.
// The day is not held to the month's length: 02-31-1990 is the day of 03-03-1990.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace prim {

constexpr int16_t kInvalidDay = -32768;
constexpr int16_t kFirstDay = -29219;        // 01-01-1900
constexpr int16_t kLastTextDay = 31368;      // 11-17-2065

// MM-DD-YYYY (or the shorter forms above) to a day number; kInvalidDay when empty, too
// short or invalid.
int16_t DateToDayNumber(std::string_view text);
// MM-DD-YYYY; ten "%" outside kFirstDay to kLastTextDay.
std::string DayNumberToDate(int16_t day);
// DD-MM-YYYY (1 to 10 characters) to a day number; kInvalidDay when empty, longer than 10
// characters, too short to hold day and month, or invalid.
int16_t DayFirstDateToDayNumber(std::string_view text);
// DD-MM-YYYY; ten "%" outside the range.
std::string DayNumberToDayFirstDate(int16_t day);
// In place: the first two characters change places with the two after the separator (any
// character below "0" at the third place), or with the third and fourth when there is no
// separator. False, and the text unchanged, when it is too short for that.
bool SwapDayMonth(std::string& text);
// 1 = Sunday ... 7 = Saturday; day 1 is a Tuesday (3).
int16_t DayOfWeek(int16_t day);

// The BIOS tick counter at 0040:006C (about 18.2 a second).
uint32_t TickCount();
// Waits until the low byte of the tick counter has changed n times (between n - 1 and n
// ticks); n of 0 or below returns at once. The machine idles meanwhile.
void WaitTicks(int16_t n);
// The length of one full tick in delay loops, for CalibratedDelay.
int32_t CalibrateDelay();
// Waits n units of a forty-fourth of the calibrated tick (about 1.25 ms); n of 0 or below
// returns at once.
void CalibratedDelay(int16_t n, int32_t calibration);

}  // namespace prim
