// The groups the category and the vendor report share: a vehicle group inside a category
// group, walked through the report index, with the vehicle total "*", the category total
// "**" and the grand total over the chosen vehicles. The vendor report puts its vendor group
// around them and totals it with the same group-level routine. Both reports run the same
// main sequence: category pick, vehicle pick, summary question, date range, the index
// rebuild, the report pass, the view.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programs/reports/report_flow.h"

namespace reports {

struct CategoryGroups {
  CategoryGroups(ReportState& state, std::function<void()> pageHeader);

  ReportState& s;
  std::function<void()> pageHeader;  // the report's PrintPageHeader
  std::string GroupCategory, GroupVehicle;
  double RecordMileage = 0, RecordVolume = 0, RecordCost = 0;
  double VehicleMinMileage = 0, VehicleMaxMileage = 0, VehicleVolume = 0, VehicleCost = 0;
  double CategoryMiles = 0, CategoryVolume = 0, CategoryCost = 0;
  double GrandCost = 0, GrandMiles = 0;
  std::vector<double> OverallMinMileage, OverallMaxMileage;  // 0 to ChosenVehicleCount

  // A field of the walked record.
  const std::string& Field(int16_t k) const { return s.Table.Fields(kReportIndexSlot, k); }
  void PageTest();
  // The record's amounts, its detail line at these columns (unless summarized), and the sums
  // of the vehicle, category and report levels. Returns the chosen vehicles the record is of.
  const std::vector<int16_t>& PrintDetailLine(LineViews leading, int remarksColumn);
  // The vehicle total "*" under these names, added to the category's figures.
  void PrintVehicleTotal(LineViews names);
  // The total line of an outer group level under these names, from its miles, volume and
  // cost, which it then sets to 0.
  void PrintLevelTotal(LineViews names, double& miles, double& volume, double& cost, const char* marker);
  // The grand total line, without a page test: the span of every chosen vehicle's readings.
  void PrintGrandTotal(const char* label, const char* marker);
  // The report pass over the report index: `onSelected` for each selected record, then
  // `closeGroups` (the totals of every level, innermost first, and the grand total).
  void RunPass(int keyLength, const std::function<void()>& onSelected, const std::function<void()>& closeGroups);
};

// The main sequence of the category and the vendor report, with their pick texts and
// report pass.
[[noreturn]] void RunCategoryGroupsReport(const ReportDefinition& def, const PickTexts& categoryPick,
                                          const PickTexts& vehiclePick, void (*reportPass)(ReportState&));

}  // namespace reports
