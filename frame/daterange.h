// The date-range dialog of the report programs and the history program: two date fields,
// begin and end, each left blank to leave that side open, then a confirmation.
#pragma once
#include <cstdint>
#include <string>

namespace frame {

// DateFrom and DateTo as YYYYMMDD texts; a flag is 1 when its bound was given, 0 when the
// field was left blank.
struct DateRange {
  std::string DateFrom, DateTo;
  int16_t DateFromSet = 0, DateToSet = 0;
};

// The century of a two-digit year of a date range: "19" when the year is above "70" as
// text, else "20" (so "70" is 2070 and "71" is 1971).
std::string CenturyRule70(const std::string& year);
// An entry date MMDDYY as YYYYMMDD.
std::string StoredDateFromEntry(const std::string& entryDate);

// Asks for the two dates (empty fields at rows 10 and 11, column 51) and for "Y" or "N":
// "N" asks again from empty fields; "Y" or Esc take the dates. Returns the key that ended
// the dialog (Esc: the caller goes back a step; the dates are converted all the same).
std::string AskDateRange(DateRange& range);

}  // namespace frame
