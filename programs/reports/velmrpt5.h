// VELMRPT5, the vehicle master list: a page per chosen vehicle with its texts, its current,
// initial and elapsed odometer readings, and every maintenance category with its intervals.
#pragma once
#include "programs/reports/report_flow.h"

namespace reports {

extern const ReportDefinition kVehicleMasterList;

// Pass 2 over the choice and the highest mileages in `s`: writes VELM5PRT.WRK. A vehicle
// index without keys leaves for the main menu with the work file deleted.
void RunVehicleMasterListPass(ReportState& s);
void VehicleMasterListMain();

}  // namespace reports
