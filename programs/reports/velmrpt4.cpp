/*
 * Prints one schedule line for each vehicle and category met in the selected history, setting the
 * next service due against an as-of date and the vehicle's highest mileage. MaintenanceReportMain
 * takes the selections and the date, scans for the highest mileages, then runs the printing pass.
 * During the walk each record overwrites the remembered latest one, and a change of group prints
 * the line from what was remembered. The scan must come before the pass, which reads its result.
 */
#include "programs/reports/velmrpt4.h"

#include <algorithm>
#include <cmath>

#include "frame/daterange.h"
#include "frame/loaders.h"
#include "frame/notice.h"
#include "frame/startup.h"
#include "primitives/dates.h"
#include "primitives/keys.h"
#include "primitives/video.h"
#include "widgets/datein.h"

namespace reports {

// With no report index the slot table has 4 slots, and the pass walks the history file's own
// index.
const ReportDefinition kMaintenanceReport = {"VELMRPT4", "MAINTENCE REPORT", "VELM4PRT.WRK", 21, nullptr, true};

namespace {

using H = frame::HistoryRecord;
using C = frame::CategoryRecord;
using L = frame::VehicleCategoryRecord;
constexpr int16_t kFirstSlot = 1;

const PickTexts kVehiclePick = {"Select the vehicle(s) that you want to work with, or <ESC> to exit.",
                                "         Use the space bar to select/deselect a vehicle.",
                                "            Use F4 to select/deselect all vehicles.",
                                "              Press [ESC] after making selections.  "};
const PickTexts kCategoryPick = {"Select the category(s) that you want to work with, or <ESC> to exit.",
                                 "         Use the space bar to select/deselect a category.",
                                 "            Use F4 to select/deselect all categories.",
                                 "              Press [ESC] after making selections."};

// A day number sum kept within the 16-bit range: a due day beyond the last day that can be
// shown comes out as the "%" text and is never before the as-of day.
int16_t DaySum(int16_t day, int16_t interval) {
  // An invalid day is handed on unchanged, since adding to it could make it look like a real day.
  if (day == prim::kInvalidDay) return day;
  const int32_t sum = static_cast<int32_t>(day) + interval;
  // The sum is made in 32 bits and then limited: 30000 + 5000 gives 32767, where a 16-bit wrap
  // would give -30536, a day long past.
  return static_cast<int16_t>(std::clamp<int32_t>(sum, -32767, 32767));
}

// The day number of the as-of date with its four-digit year; kInvalidDay for a blank one.
int16_t AsOfDayNumber(const AsOfDate& asOf) {
  const std::string& stored = asOf.AsOfStored;
  // Turns YYYYMMDD into MM-DD-YYYY, so "20240315" is passed as "03-15-2024".
  return prim::DateToDayNumber(stored.substr(4, 2) + "-" + stored.substr(6, 2) + "-" + stored.substr(0, 4));
}

// A blank as-of date (no date test), or one of six digits that has a day number.
bool AsOfDayKnown(const AsOfDate& asOf) {
  const std::string& e = asOf.AsOfEntry;
  if (e == std::string(6, ' ')) return true;
  return e.find_first_not_of("0123456789") == std::string::npos && AsOfDayNumber(asOf) != prim::kInvalidDay;
}

struct MaintenanceReport {
  MaintenanceReport(ReportState& state, const AsOfDate& a) : s(state), asOf(a) {}
  ReportState& s;
  const AsOfDate& asOf;
  std::string GroupVehicle, GroupCategory;
  std::string LatestDate, LatestVendor;
  double LatestMileage = 0;

  const std::string& Field(int16_t k) const { return s.Table.Fields(kHistorySlot, k); }

  void PrintPageHeader() {
    WritePageHeader(s, std::string("MAINTENCE REPORT") + " AS OF " + asOf.AsOfText,
                    {{{33, "-----SCHEDULED-----"}, {55, "-----------LATEST MAINTENANCE-----------"}, {96, "CURRENT"}},
                     {{1, "VEHICLE"}, {17, "CATEGORY"}, {33, "DATE"}, {47, "MILES"}, {57, "DATE"}, {68, "MILES"},
                      {75, "VENDOR"}, {97, "MILES"}, {104, "REMARKS"}}});
  }

  // Runs for every selected record and keeps the last one of the group, so "latest" rests on the
  // index order within a vehicle and category.
  void RememberLatestRecord() {
    LatestDate = ShownDate(Field(H::kDATE));
    LatestMileage = NumberOf(Field(H::kMILEAGE));
    LatestVendor = Field(H::kVENDOR);
  }

  // Runs after the walk has read the next group's record, or has ended, so the line is built from
  // the Group and Latest members and not from the history fields.
  void PrintScheduleLine() {
    PageTest(s, [this] { PrintPageHeader(); });
    std::string daysText, milesText, DueDateText;
    double CurrentMileage = 0, DueMileage = 0;
    frame::SlotTable& t = s.Table;
    // The look-ups change CurrentSlot and HitFlag. The walk can go on because its next step
    // selects its own slot again before it reads.
    t.CurrentSlot = frame::kCategorySlot;
    t.Current().SearchKey = frame::CategoryKey(GroupCategory);
    t.Current().SearchMode = 0;
    frame::GETBYKEY(t);
    if (t.HitFlag == "H") {
      daysText = t.Fields(frame::kCategorySlot, C::kDAYS);
      milesText = t.Fields(frame::kCategorySlot, C::kMILES);
    }
    t.CurrentSlot = frame::kLinkSlot;
    t.Current().SearchKey = frame::VehicleCategoryKey(GroupVehicle, GroupCategory);
    t.Current().SearchMode = 0;
    frame::GETBYKEY(t);
    // A link record replaces both category intervals, even with zeros: 90 days and 3000 miles
    // under a link of 0 and 5000 become no date interval and 5000 miles.
    if (t.HitFlag == "H") {
      daysText = t.Fields(frame::kLinkSlot, L::kDAYS);
      milesText = t.Fields(frame::kLinkSlot, L::kMILES);
    }
    // Rounded and limited before the cast, because converting a double outside the 16-bit range is
    // undefined: 40000 days becomes 32767.
    const double days = std::nearbyint(NumberOf(daysText));
    const int16_t IntervalDays = static_cast<int16_t>(std::clamp(days, -32767.0, 32767.0));
    const double IntervalMiles = NumberOf(milesText);
    CurrentMileage = HighestMileageOf(s, GroupVehicle);
    // A latest reading of 0 was not given: nothing is due by mileage, and nothing is overdue.
    DueMileage = IntervalMiles == 0 || LatestMileage == 0 ? 0 : LatestMileage + IntervalMiles;
    // A vehicle with no known current mileage is not overdue. Reaching the due mileage is not
    // enough either: 42000 + 3000 is due at 45000, and the remark starts above that.
    const bool MileageOverdue = CurrentMileage != 0 && DueMileage != 0 && CurrentMileage > DueMileage;

    const int16_t AsOfDay = AsOfDayNumber(asOf);
    const int16_t LatestDay = prim::DateToDayNumber(LatestDate);
    const int16_t DueDay = DaySum(LatestDay, IntervalDays);
    bool DateOverdue = false;
    // Without a day interval the due date stays empty and no date test is made.
    if (IntervalDays != 0) {
      DueDateText = prim::DayNumberToDate(DueDay);
      // Writing at positions 2 and 5 needs a text of at least six characters from DayNumberToDate,
      // for an invalid day as well.
      DueDateText[2] = '/';
      DueDateText[5] = '/';
      // A service due on the as-of day itself is not overdue. A blank as-of date has no day
      // number, so the due date is still shown but never marked.
      DateOverdue = DueDay != prim::kInvalidDay && AsOfDay != prim::kInvalidDay && DueDay < AsOfDay;
    }
    std::string ScheduleStatus;
    if (MileageOverdue && DateOverdue) ScheduleStatus = "OVERDUE - DATE/MILEAGE EXCEEDED";
    else if (MileageOverdue) ScheduleStatus = "OVERDUE - MILEAGE EXCEEDED";
    else if (DateOverdue) ScheduleStatus = "OVERDUE - DATE EXCEEDED";

    s.Out.At(1, GroupVehicle);
    s.Out.At(17, GroupCategory);
    s.Out.At(33, DueDateText);
    s.Out.At(44, Picture(kMilesPicture, DueMileage));
    s.Out.At(54, LatestDate);
    s.Out.At(65, Picture(kMilesPicture, LatestMileage));
    s.Out.At(75, LatestVendor);
    s.Out.At(95, Picture(kMilesPicture, CurrentMileage));
    s.Out.At(104, ScheduleStatus);
    s.Out.EndLine();
    s.Out.At(1, " ");
    s.Out.EndLine();
    // Counts the schedule line and the blank line after it, to keep the page test in step with the
    // file.
    s.LineCount = static_cast<int16_t>(s.LineCount + 2);
    LatestDate.clear();
    LatestVendor.clear();
    LatestMileage = 0;
  }

  void OnSelected() {
    // The vehicle level has nothing to print, but a new vehicle still closes the category inside
    // it, so two vehicles in a row with category OIL get a line each.
    ControlBreak(s.GroupsOpen, {{Field(H::kVEHICLE), GroupVehicle, nullptr},
                                {Field(H::kCATEGORY), GroupCategory, [this] { PrintScheduleLine(); }}});
    // Must follow the control break, which prints the old group from the values overwritten here.
    RememberLatestRecord();
  }

  void Run() {
    console::Cls();
    ShowPassBox("         CREATING PRINT FILE");
    BeginReportPass(s, kFirstSlot, "PASS 2 OF 2");
    if (!WalkSlot(s, kHistorySlot, frame::kHistoryFile.keyLength, true, [this] { OnSelected(); }))
      NothingToReport(s);
    // Nothing selected: no group and no line, but the report still shows its page header.
    if (s.GroupsOpen) PrintScheduleLine();
    else PrintPageHeader();
    EndReportPass(s, kFirstSlot);
  }
};

}  // namespace

AsOfDate AsOfDateFromEntry(const std::string& entry) {
  AsOfDate a;
  // An entry of any other length counts as blank, which keeps the substr calls below in range.
  a.AsOfEntry = entry.size() == 6 ? entry : std::string(6, ' ');
  const std::string& e = a.AsOfEntry;
  a.AsOfText = e.substr(0, 2) + "/" + e.substr(2, 2) + "/" + e.substr(4, 2);
  // "031524" is shown as 03/15/24 and stored as 20240315.
  a.AsOfStored = frame::CenturyRule70(e.substr(4, 2)) + e.substr(4, 2) + e.substr(0, 2) + e.substr(2, 2);
  return a;
}

bool AskAsOfDate(AsOfDate& asOf) {
  // Y accepts the date and Esc gives up; any other answer starts again from today's date. The
  // caller's asOf is already overwritten when the question is asked, even if Esc follows.
  for (;;) {
    frame::PrintAt(16, 18, "ENTER THE 'AS OF' DATE - ");
    console::ShowCursor(false);
    frame::NoticeBox(15, 10, 18, 65);
    const std::string today = console::Date();
    // Takes month, day and two-digit year out of a ten-character date: "03-15-2024" gives
    // "031524".
    std::string entry = today.substr(0, 2) + today.substr(3, 2) + today.substr(8, 2);
    int16_t exitCode = 0;
    console::Locate(16, 51);
    widgets::DateIn(entry, exitCode, prim::AttrFromColors(0, 7));
    asOf = AsOfDateFromEntry(entry);
    // The field lets through a part with a blank behind a digit ("1 /01/23"): such a date
    // is no day and is edited again, as typed.
    while (!AsOfDayKnown(asOf)) {
      console::Beep();
      console::Locate(16, 51);
      widgets::DateIn(entry, exitCode, prim::AttrFromColors(0, 7));
      asOf = AsOfDateFromEntry(entry);
    }
    frame::PrintAt(16, 15, "            AS OF DATE              ");
    frame::NoticeBox(15, 10, 18, 65);
    frame::PrintAt(16, 51, asOf.AsOfText);
    frame::PrintAt(19, 25, "IS THIS DATE CORRECT ?  Y,N");
    const std::string key = frame::WaitForYesNoOrEsc();
    if (key == prim::keys::kEsc.text()) return false;
    if (key == "Y" || key == "y") return true;
  }
}

void RunMaintenanceReportPass(ReportState& s, const AsOfDate& asOf) {
  MaintenanceReport report(s, asOf);
  report.Run();
}

void MaintenanceReportMain() {
  ReportState s(kMaintenanceReport);
  // Declared after the state, so it is destroyed first and cleans up while the state still exists.
  // Standing before StartReport, it also covers an exception thrown there.
  CleanUpGuard guard(s);
  StartReport(s);
  AsOfDate asOf;
  RunSelections(s, {
      [&] { return RunPick(s, PickKind::kVehicles, kVehiclePick) != 0; },
      [&] { return RunPick(s, PickKind::kCategories, kCategoryPick) != 0; },
      [&] { return frame::AskDateRange(s.Choice.Dates) != prim::keys::kEsc.text(); },
      [&] { return AskAsOfDate(asOf); },
  });
  ScanHighestMileage(s);
  RunMaintenanceReportPass(s, asOf);
  FinishReport(s);
}

}  // namespace reports
