// VELMRPT4, the maintenance report: for every chosen vehicle and category with history in
// the date range, one schedule line with the next service due by date and by mileage, the
// latest maintenance, the vehicle's current mileage and an overdue remark against an as-of
// date.
#pragma once
#include <string>

#include "programs/reports/report_flow.h"

namespace reports {

extern const ReportDefinition kMaintenanceReport;

// The as-of date as edited (MMDDYY, six blanks when left empty), shown (MM/DD/YY) and stored
// (YYYYMMDD, the century by the 70 rule).
struct AsOfDate {
  std::string AsOfEntry = std::string(6, ' ');
  std::string AsOfText = "  /  /  ";
  std::string AsOfStored = "20      ";
};
// AsOfText and AsOfStored from an entry.
AsOfDate AsOfDateFromEntry(const std::string& entry);
// The as-of dialog under the date-range screen. False on Esc.
bool AskAsOfDate(AsOfDate& asOf);

// Pass 2 over the choice and the highest mileages in `s`: writes VELM4PRT.WRK. A history
// index without keys leaves for the main menu with the work file deleted.
void RunMaintenanceReportPass(ReportState& s, const AsOfDate& asOf);
void MaintenanceReportMain();

}  // namespace reports
