// The first passes of a report, over every physical record of the history file in record
// order: the report index rebuild of the category and vendor reports, and the highest-mileage
// scan of the maintenance report and the vehicle master list.
#pragma once
#include <string>

#include "programs/reports/report_state.h"

namespace reports {

// The report index built from every physical record of the history file (slot 5).
void BuildReportIndex(ReportState& s);
// The highest odometer reading of every chosen vehicle, over every physical record.
void ScanHighestMileage(ReportState& s);
// The reading the scan found for `vehicle` (its first chosen line); 0 for a vehicle not
// chosen.
double HighestMileageOf(const ReportState& s, const std::string& vehicle);

}  // namespace reports
