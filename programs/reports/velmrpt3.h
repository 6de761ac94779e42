// VELMRPT3, the vendor report: the chosen categories' and vehicles' history in vendor,
// category, vehicle and date order (the report index HISTTNX3.NDX, rebuilt on every run),
// with vehicle totals "*", category totals "**", vendor totals "***" and the grand total
// "ALL VENDORS" "****".
#pragma once
#include "programs/reports/report_flow.h"

namespace reports {

extern const ReportDefinition kVendorReport;

// The report pass over the choice in `s` (the report index built): writes VELM3PRT.WRK.
void RunVendorReportPass(ReportState& s);
void VendorReportMain();

}  // namespace reports
