// The groups the category and the vendor report share, and their main sequence.
#include "programs/reports/category_groups.h"

#include <optional>
#include <utility>

#include "frame/daterange.h"
#include "primitives/keys.h"

namespace reports {
namespace {

using H = frame::HistoryRecord;
constexpr int16_t kFirstSlot = 2;

}  // namespace

// The overall arrays have one element more than the chosen vehicles, since element 0 stays unused:
// 3 vehicles give 4 elements. The count is read here, so the vehicles must be chosen before this
// object is built. OverallMaxMileage is copied from OverallMinMileage, which must therefore be
// declared before it in the class.
CategoryGroups::CategoryGroups(ReportState& state, std::function<void()> header)
    : s(state),
      pageHeader(std::move(header)),
      OverallMinMileage(static_cast<size_t>(state.Choice.ChosenVehicleCount) + 1, 0.0),
      OverallMaxMileage(OverallMinMileage) {}

void CategoryGroups::PageTest() { reports::PageTest(s, pageHeader); }

const std::vector<int16_t>& CategoryGroups::PrintDetailLine(LineViews leading, int remarksColumn) {
  ReadAmounts(s, kReportIndexSlot, RecordMileage, RecordVolume, RecordCost);
  WriteDetailLine(s, kReportIndexSlot, leading, RecordMileage, RecordVolume, RecordCost, remarksColumn,
                  pageHeader);
  TrackReading(RecordMileage, VehicleMinMileage, VehicleMaxMileage);
  const std::vector<int16_t>& chosen = ChosenVehicleIndexes(s, Field(H::kVEHICLE));
  for (int16_t i : chosen)
    TrackReading(RecordMileage, OverallMinMileage[static_cast<size_t>(i)], OverallMaxMileage[static_cast<size_t>(i)]);
  VehicleVolume += RecordVolume;
  // Cost goes into all three levels at once, while miles and volume reach the category only
  // through PrintVehicleTotal.
  VehicleCost += RecordCost;
  CategoryCost += RecordCost;
  GrandCost += RecordCost;
  return chosen;
}

void CategoryGroups::PrintVehicleTotal(LineViews names) {
  PageTest();
  // Miles are the span of the group's readings, not a sum: readings from 12000 to 12450 give 450.
  const double miles = VehicleMaxMileage - VehicleMinMileage;
  const std::string units = LookUpUnits(s, GroupVehicle, GroupCategory);
  WriteTotalLine(s, names, miles, VehicleVolume, VehicleCost, Ratio(VehicleCost, miles), Ratio(miles, VehicleVolume),
                 units, "*");
  // CategoryCost is left out here because PrintDetailLine has already added each record's cost to
  // it; adding VehicleCost would count it twice.
  CategoryMiles += miles;
  CategoryVolume += VehicleVolume;
  VehicleMinMileage = VehicleMaxMileage = VehicleVolume = VehicleCost = 0;
}

// The totals come in by reference and are zeroed once printed, so a caller that still needs them
// must read them first.
void CategoryGroups::PrintLevelTotal(LineViews names, double& miles, double& volume, double& cost,
                                     const char* marker) {
  PageTest();
  WriteTotalLine(s, names, miles, volume, cost, Ratio(cost, miles), Ratio(miles, volume), std::nullopt, marker);
  miles = volume = cost = 0;
}

void CategoryGroups::PrintGrandTotal(const char* label, const char* marker) {
  GrandMiles = 0;
  // Adding up the category miles would count overlapping spans twice. A vehicle with readings 1000
  // to 1500 in one category and 1200 to 1800 in another drove 800 miles, not 1100.
  for (size_t i = 1; i < OverallMinMileage.size(); ++i) GrandMiles += OverallMaxMileage[i] - OverallMinMileage[i];
  WriteTotalLine(s, {{1, label}}, GrandMiles, std::nullopt, GrandCost, Ratio(GrandCost, GrandMiles), 0, std::nullopt,
                 marker);
  GrandMiles = GrandCost = 0;
}

void CategoryGroups::RunPass(int keyLength, const std::function<void()>& onSelected,
                             const std::function<void()>& closeGroups) {
  ShowPassBox("      BUILDING PRINT FILE ");
  BeginReportPass(s, kFirstSlot, "PASS 2 OF 2");
  if (!WalkSlot(s, kReportIndexSlot, keyLength, true, onSelected)) NothingToReport(s);
  // The last groups have no following record to end them, so their totals are printed after the
  // walk.
  closeGroups();
  EndReportPass(s, kFirstSlot);
}

void RunCategoryGroupsReport(const ReportDefinition& def, const PickTexts& categoryPick, const PickTexts& vehiclePick,
                             void (*reportPass)(ReportState&)) {
  ReportState s(def);
  // Declared after s, the guard is destroyed before it and so still finds the state alive.
  CleanUpGuard guard(s);
  StartReport(s);
  RunSelections(s, {
      [&] { return RunPick(s, PickKind::kCategories, categoryPick) != 0; },
      [&] { return RunPick(s, PickKind::kVehicles, vehiclePick) != 0; },
      [&] { return AskSummary(s, "DO YOU WANT THE REPORT SUMMARIZED BY VEHICLE ?"); },
      [&] { return frame::AskDateRange(s.Choice.Dates) != prim::keys::kEsc.text(); },
  });
  BuildReportIndex(s);
  reportPass(s);
  FinishReport(s);
}

}  // namespace reports
