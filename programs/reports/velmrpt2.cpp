/*
 * Prints the category report in one pass over the history in report index order, categories
 * outermost and vehicles within them. CategoryReport supplies the columns, titles and group
 * levels, while its base CategoryGroups holds the totals and runs the pass. Each selected record
 * goes through OnSelected, which closes the finished groups before it prints the record's own
 * line. The end callback closes the groups still open.
 */
#include "programs/reports/velmrpt2.h"

#include "programs/reports/category_groups.h"

namespace reports {

const ReportDefinition kCategoryReport = {"VELMRPT2", "CATEGORY REPORT", "VELM2PRT.WRK", 20,
                                          &frame::kHistoryByCategory, true};

namespace {

using H = frame::HistoryRecord;

const PickTexts kCategoryPick = {"Select the category(s) that you want to work with, or <ESC> to exit.",
                                 "           Use the space bar to select/deselect a category.",
                                 "              Use F4 to select/deselect all categories.",
                                 "                Press [ESC] after making selections."};
const PickTexts kVehiclePick = {"Select the vehicle(s) that you want to work with, or <ESC> to exit.",
                                "        Use the space bar to select/deselect a vehicle.",
                                "            Use F4 to select/deselect all vehicles.",
                                "             Press [ESC] after making selections."};

struct CategoryReport : CategoryGroups {
  // The header callback holds this object's address, so the report must stay where it was built
  // and not be copied.
  explicit CategoryReport(ReportState& state) : CategoryGroups(state, [this] { PrintPageHeader(); }) {}

  void PrintPageHeader() {
    WritePageHeader(s, "CATEGORY REPORT",
                    {WithAmountTitles({{1, "CATEGORY"}, {17, "VEHICLE"}, {34, "DATE"}, {46, "VENDOR/REMARKS"}})});
  }

  void PrintDetailLine() {
    CategoryGroups::PrintDetailLine({{1, Field(H::kCATEGORY)}, {17, Field(H::kVEHICLE)},
                                     {34, ShownDate(Field(H::kDATE))}, {46, Field(H::kVENDOR)}},
                                    46);
  }
  void PrintVehicleTotal() { CategoryGroups::PrintVehicleTotal({{1, GroupCategory}, {17, GroupVehicle}}); }
  void PrintCategoryTotal() {
    PrintLevelTotal({{1, GroupCategory}}, CategoryMiles, CategoryVolume, CategoryCost, "**");
  }
  void PrintGrandTotal() { CategoryGroups::PrintGrandTotal("ALL CATEGORIES", "***"); }

  void OnSelected() {
    // A new category closes the vehicle group too, even under the same name: going from OIL/CAR1
    // to TIRES/CAR1 prints the total of CAR1, then that of OIL. Both print before the group names
    // take the new keys.
    ControlBreak(s.GroupsOpen, {{Field(H::kCATEGORY), GroupCategory, [this] { PrintCategoryTotal(); }},
                                {Field(H::kVEHICLE), GroupVehicle, [this] { PrintVehicleTotal(); }}});
    PrintDetailLine();
  }

  void Run() {
    RunPass(frame::kHistoryByCategory.keyLength, [this] { OnSelected(); }, [this] {
      // No later record closes the last groups, so they are closed here, innermost first.
      PrintVehicleTotal();
      PrintCategoryTotal();
      PrintGrandTotal();
    });
  }
};

}  // namespace

void RunCategoryReportPass(ReportState& s) {
  CategoryReport report(s);
  report.Run();
}

void CategoryReportMain() {
  RunCategoryGroupsReport(kCategoryReport, kCategoryPick, kVehiclePick, RunCategoryReportPass);
}

}  // namespace reports
