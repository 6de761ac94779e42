/*
 * Prints the history from a separately built index, with vehicles grouped inside categories. Since
 * one vehicle can turn up under several categories, mileage is followed twice: in a pair of bounds
 * for the current group and in arrays with one pair per chosen vehicle that last the whole pass.
 * Vehicle totals pass their miles and volume up to the category, while costs reach every level
 * directly from the detail line. The index has to be built before the pass walks it.
 */
#include "programs/reports/velmrpt2.h"

#include "frame/daterange.h"
#include "primitives/keys.h"

namespace reports {

const ReportDefinition kCategoryReport = {"VELMRPT2", "CATEGORY REPORT", "VELM2PRT.WRK", 20,
                                          &frame::kHistoryByCategory, true};

namespace {

using H = frame::HistoryRecord;
constexpr int16_t kFirstSlot = 2;

const PickTexts kCategoryPick = {"Select the category(s) that you want to work with, or <ESC> to exit.",
                                 "           Use the space bar to select/deselect a category.",
                                 "              Use F4 to select/deselect all categories.",
                                 "                Press [ESC] after making selections."};
const PickTexts kVehiclePick = {"Select the vehicle(s) that you want to work with, or <ESC> to exit.",
                                "        Use the space bar to select/deselect a vehicle.",
                                "            Use F4 to select/deselect all vehicles.",
                                "             Press [ESC] after making selections."};

struct CategoryReport {
  // The arrays are sized from the number of chosen vehicles, so the selections must be finished
  // before this object is made. Three vehicles give four elements: 1 to 3 are summed for the grand
  // total and element 0 is left out.
  explicit CategoryReport(ReportState& state)
      : s(state),
        OverallMinMileage(static_cast<size_t>(state.Choice.ChosenVehicleCount) + 1, 0.0),
        OverallMaxMileage(OverallMinMileage) {}
  ReportState& s;
  std::string GroupCategory, GroupVehicle;
  double RecordMileage = 0, RecordVolume = 0, RecordCost = 0;
  double VehicleMinMileage = 0, VehicleMaxMileage = 0, VehicleVolume = 0, VehicleCost = 0;
  double CategoryMiles = 0, CategoryVolume = 0, CategoryCost = 0;
  double GrandCost = 0, GrandMiles = 0;
  std::vector<double> OverallMinMileage, OverallMaxMileage;

  const std::string& Field(int16_t k) const { return s.Table.Fields(kReportIndexSlot, k); }

  void PrintPageHeader() {
    WritePageHeader(s, "CATEGORY REPORT",
                    {WithAmountTitles({{1, "CATEGORY"}, {17, "VEHICLE"}, {34, "DATE"}, {46, "VENDOR/REMARKS"}})});
  }
  void PageTest() { reports::PageTest(s, [this] { PrintPageHeader(); }); }

  void PrintDetailLine() {
    ReadAmounts(s, kReportIndexSlot, RecordMileage, RecordVolume, RecordCost);
    WriteDetailLine(s, kReportIndexSlot,
                    {{1, Field(H::kCATEGORY)}, {17, Field(H::kVEHICLE)},
                     {34, ShownDate(Field(H::kDATE))}, {46, Field(H::kVENDOR)}},
                    RecordMileage, RecordVolume, RecordCost, 46, [this] { PrintPageHeader(); });
    TrackReading(RecordMileage, VehicleMinMileage, VehicleMaxMileage);
    // The same reading also widens the vehicle's bounds for the whole report, which
    // PrintVehicleTotal leaves alone when it zeroes the group's bounds.
    for (int16_t i : ChosenVehicleIndexes(s, Field(H::kVEHICLE)))
      TrackReading(RecordMileage, OverallMinMileage[static_cast<size_t>(i)], OverallMaxMileage[static_cast<size_t>(i)]);
    VehicleVolume += RecordVolume;
    VehicleCost += RecordCost;
    CategoryCost += RecordCost;
    GrandCost += RecordCost;
  }

  void PrintVehicleTotal() {
    PageTest();
    const double miles = VehicleMaxMileage - VehicleMinMileage;
    const std::string units = LookUpUnits(s, GroupVehicle, GroupCategory);
    WriteTotalLine(s, {{1, GroupCategory}, {17, GroupVehicle}}, miles, VehicleVolume, VehicleCost,
                   Ratio(VehicleCost, miles), Ratio(miles, VehicleVolume), units, "*");
    // Miles and volume move up to the category only here, before they are zeroed. Cost is not
    // added, because PrintDetailLine has already put it into CategoryCost; adding it again would
    // count it twice.
    CategoryMiles += miles;
    CategoryVolume += VehicleVolume;
    VehicleMinMileage = VehicleMaxMileage = VehicleVolume = VehicleCost = 0;
  }

  void PrintCategoryTotal() {
    PageTest();
    WriteTotalLine(s, {{1, GroupCategory}}, CategoryMiles, CategoryVolume, CategoryCost,
                   Ratio(CategoryCost, CategoryMiles), Ratio(CategoryMiles, CategoryVolume), std::nullopt, "**");
    CategoryMiles = CategoryVolume = CategoryCost = 0;
  }

  void PrintGrandTotal() {
    GrandMiles = 0;
    // Adding up the category miles would count shared distance twice. A vehicle with readings 1000
    // to 5000 in one category and 3000 to 9000 in another has 4000 and 6000 miles there, but adds
    // 8000 here.
    for (size_t i = 1; i < OverallMinMileage.size(); ++i) GrandMiles += OverallMaxMileage[i] - OverallMinMileage[i];
    WriteTotalLine(s, {{1, "ALL CATEGORIES"}}, GrandMiles, std::nullopt, GrandCost, Ratio(GrandCost, GrandMiles), 0,
                   std::nullopt, "***");
    GrandMiles = GrandCost = 0;
  }

  void OnSelected() {
    ControlBreak(s.GroupsOpen, {{Field(H::kCATEGORY), GroupCategory, [this] { PrintCategoryTotal(); }},
                                {Field(H::kVEHICLE), GroupVehicle, [this] { PrintVehicleTotal(); }}});
    PrintDetailLine();
  }

  void Run() {
    ShowPassBox("      BUILDING PRINT FILE ");
    BeginReportPass(s, kFirstSlot, "PASS 2 OF 2");
    // The slot and the key length must belong to the same index, the one named in kCategoryReport.
    if (!WalkSlot(s, kReportIndexSlot, frame::kHistoryByCategory.keyLength, true, [this] { OnSelected(); }))
      NothingToReport(s);
    // The last groups have no following record to close them. The vehicle total must run first,
    // since the category line prints the miles and volume it hands up.
    PrintVehicleTotal();
    PrintCategoryTotal();
    PrintGrandTotal();
    EndReportPass(s, kFirstSlot);
  }
};

}  // namespace

void RunCategoryReportPass(ReportState& s) {
  CategoryReport report(s);
  report.Run();
}

void CategoryReportMain() {
  ReportState s(kCategoryReport);
  CleanUpGuard guard(s);
  StartReport(s);
  RunSelections(s, {
      [&] { return RunPick(s, PickKind::kCategories, kCategoryPick) != 0; },
      [&] { return RunPick(s, PickKind::kVehicles, kVehiclePick) != 0; },
      [&] { return AskSummary(s, "DO YOU WANT THE REPORT SUMMARIZED BY VEHICLE ?"); },
      [&] { return frame::AskDateRange(s.Choice.Dates) != prim::keys::kEsc.text(); },
  });
  BuildReportIndex(s);
  RunCategoryReportPass(s);
  FinishReport(s);
}

}  // namespace reports
