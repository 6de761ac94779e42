// The common flow of the five report programs: start-up, the pick lists, the summary
// question, the work file with its column rule and page header, the history walk with its
// progress bar, the two first passes (report index rebuild, highest-mileage scan), the
// view, the print question and the clean-up. Each report adds its own dialogs and the hook
// routines that write its lines. Each job has its own file; this one holds the view and the
// print question, and brings the others together for the report programs.
#pragma once
#include "programs/reports/first_passes.h"
#include "programs/reports/report_dialogs.h"
#include "programs/reports/report_file.h"
#include "programs/reports/report_layout.h"
#include "programs/reports/report_state.h"
#include "programs/reports/report_walk.h"

namespace reports {

// The view of the work file, the print question and the clean-up; then the main menu.
[[noreturn]] void FinishReport(ReportState& s);

}  // namespace reports
