// VELMRPT2, the category report: the chosen categories' and vehicles' history in category,
// vehicle and date order (the report index HISTTNX2.NDX, rebuilt on every run), with
// vehicle totals "*", category totals "**" and the grand total "ALL CATEGORIES" "***".
#pragma once
#include "programs/reports/report_flow.h"

namespace reports {

extern const ReportDefinition kCategoryReport;

// The report pass over the choice in `s` (the report index built): writes VELM2PRT.WRK.
void RunCategoryReportPass(ReportState& s);
void CategoryReportMain();

}  // namespace reports
