// VELMRPT1, the vehicle report: the chosen vehicles' history in HISTINDX.NDX order, grouped
// by vehicle and, within a vehicle, by category, with category totals "*", vehicle totals
// "**" and the grand total "ALL VEHICLES" "***".
#pragma once
#include "programs/reports/report_flow.h"

namespace reports {

extern const ReportDefinition kVehicleReport;

// The report pass over the choice in `s` (started, slots set up): writes VELM1PRT.WRK. An
// index without keys leaves for the main menu with the work file deleted.
void RunVehicleReportPass(ReportState& s);
void VehicleReportMain();

}  // namespace reports
