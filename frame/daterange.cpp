// The date-range dialog.
#include "frame/daterange.h"

#include "frame/notice.h"
#include "frame/startup.h"
#include "platform/console/console.h"
#include "widgets/datein.h"

namespace frame {
namespace {

// Turns two typed MMDDYY fields into the bounds and flags of a DateRange. AskDateRange repeats the
// entry screen, the two fields and the confirmation until the key is not "N", and converts only
// after that loop, so a rejected round leaves no dates behind. Between the steps each date is a
// text of exactly six characters, which the fixed positions in Shown and StoredDateFromEntry rely
// on.
constexpr int16_t kBoxTop = 8, kBoxLeft = 10, kBoxBottom = 13, kBoxRight = 65;
constexpr int16_t kFieldAttribute = 112;  // black on light grey
constexpr int kDateColumn = 51;
constexpr int kBeginRow = 10, kEndRow = 11;

void DrawBox() { NoticeBox(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight); }

void ShowEntryScreen() {
  console::Cls();
  console::ShowCursor(false);
  PrintAt(9, 16, "--LEAVE DATES BLANK TO SELECT ALL RECORDS--");
  PrintAt(kBeginRow, 18, "ENTER THE BEGINNING DATE - ");
  PrintAt(kEndRow, 18, "ENTER THE ENDING    DATE - ");
  DrawBox();
}

// An empty date field at the row; the exit code does not matter: every way out of a field
// just ends it.
std::string EnterDate(int row) {
  std::string date;
  int16_t exitCode = 0;
  console::Locate(row, kDateColumn);
  widgets::DateIn(date, exitCode, kFieldAttribute);
  // A text of any other length becomes six blanks and so counts as left blank; Shown's substr
  // calls would throw on a text shorter than four characters.
  if (date.size() != 6) date = std::string(6, ' ');
  return date;
}

std::string Shown(const std::string& entry) {
  return entry.substr(0, 2) + "/" + entry.substr(2, 2) + "/" + entry.substr(4, 2);
}

void ShowConfirmScreen(const std::string& begin, const std::string& end) {
  console::Cls();
  console::ShowCursor(false);
  PrintAt(9, 16, "--LEAVE DATES BLANK TO SELECT ALL RECORDS--");
  PrintAt(kBeginRow, 15, "            BEGINNING DATE          ");
  PrintAt(kEndRow, 15, "            ENDING    DATE          ");
  DrawBox();
  PrintAt(kBeginRow, kDateColumn, Shown(begin));
  PrintAt(kEndRow, kDateColumn, Shown(end));
  PrintAt(15, 25, "ARE THESE DATES CORRECT ?  Y,N");
}

// The bound as YYYYMMDD and its flag: 0 when month and day were left blank.
void SetBound(const std::string& entry, std::string& stored, int16_t& set) {
  stored = StoredDateFromEntry(entry);
  // Position 4 on holds month and day, so a year alone does not set the bound. A blank entry is
  // stored as "20" and six blanks, not as an empty text, and gives 0.
  set = stored.substr(4) == "    " ? 0 : 1;
}

}  // namespace

std::string CenturyRule70(const std::string& year) { return year > "70" ? "19" : "20"; }

std::string StoredDateFromEntry(const std::string& entryDate) {
  const std::string entry = entryDate.size() == 6 ? entryDate : std::string(6, ' ');
  const std::string year = entry.substr(4, 2);
  // "031595" has the year "95", which is above "70", and becomes "19" + "95" + "03" + "15" =
  // "19950315".
  return CenturyRule70(year) + year + entry.substr(0, 2) + entry.substr(2, 2);
}

std::string AskDateRange(DateRange& range) {
  std::string key;
  std::string begin, end;
  do {
    range.DateFromSet = 1;
    range.DateToSet = 1;
    ShowEntryScreen();
    begin = EnterDate(kBeginRow);
    end = EnterDate(kEndRow);
    ShowConfirmScreen(begin, end);
    key = WaitForYesNoOrEsc();
  } while (key == "N" || key == "n");
  SetBound(begin, range.DateFrom, range.DateFromSet);
  SetBound(end, range.DateTo, range.DateToSet);
  return key;
}

}  // namespace frame
