/*
 * Walks the history once in index order and prints it in two nested groups, category inside
 * vehicle. Each selected record goes first to ControlBreak, which is given the total methods for
 * finished groups, and then to PrintDetailLine, which adds it to the running sums. The entry point
 * asks the selection questions and then runs the pass over the same ReportState. Miles are the
 * span between the lowest and highest reading of a group, not a sum of readings.
 */
#include "programs/reports/velmrpt1.h"

#include "frame/daterange.h"
#include "frame/startup.h"
#include "primitives/keys.h"

namespace reports {

const ReportDefinition kVehicleReport = {"VELMRPT1", "VEHICLE REPORT", "VELM1PRT.WRK", 20, nullptr, true};

namespace {

using H = frame::HistoryRecord;
constexpr int16_t kFirstSlot = 2;

const PickTexts kVehiclePick = {"Select the vehicle(s) that you want to work with, or <ESC> to exit.",
                                "          Use the space bar to select/deselect a vehicle.",
                                "              Use F4 to select/deselect ALL vehicles",
                                "               Press [ESC] after making selections.  "};
const PickTexts kCategoryPick = {"Select the category(s) that you want to work with, or <ESC> to exit.",
                                 "            Use the space bar to select/deselect a category.",
                                 "              Use F4 to select/deselect all categories.",
                                 "                Press [ESC] after making selections."};

struct VehicleReport {
  explicit VehicleReport(ReportState& state) : s(state) {}
  ReportState& s;
  std::string GroupVehicle, GroupCategory;
  double RecordMileage = 0, RecordVolume = 0, RecordCost = 0;
  // Bounds are kept per level because a vehicle's miles are not the sum of its categories' miles.
  // Readings 1000 to 5000 in one category and 2000 to 6000 in another give 4000 miles each, but
  // 5000 for the vehicle.
  double CategoryMinMileage = 0, CategoryMaxMileage = 0, CategoryVolume = 0, CategoryCost = 0;
  double VehicleMinMileage = 0, VehicleMaxMileage = 0, VehicleCost = 0;
  double GrandMiles = 0, GrandCost = 0;

  const std::string& Field(int16_t k) const { return s.Table.Fields(kHistorySlot, k); }

  void PrintPageHeader() {
    WritePageHeader(s, "VEHICLE REPORT",
                    {WithAmountTitles({{1, "VEHICLE"}, {17, "CATEGORY"}, {34, "DATE"}, {46, "VENDOR/REMARKS"}})});
  }
  // The qualified name is needed: inside the struct a plain PageTest finds this member, which
  // takes no arguments, and hides the namespace function.
  void PageTest() { reports::PageTest(s, [this] { PrintPageHeader(); }); }

  void PrintDetailLine() {
    ReadAmounts(s, kHistorySlot, RecordMileage, RecordVolume, RecordCost);
    WriteDetailLine(s, kHistorySlot,
                    {{1, Field(H::kVEHICLE)}, {17, Field(H::kCATEGORY)},
                     {34, ShownDate(Field(H::kDATE))}, {46, Field(H::kVENDOR)}},
                    RecordMileage, RecordVolume, RecordCost, 46, [this] { PrintPageHeader(); });
    TrackReading(RecordMileage, CategoryMinMileage, CategoryMaxMileage);
    TrackReading(RecordMileage, VehicleMinMileage, VehicleMaxMileage);
    CategoryVolume += RecordVolume;
    CategoryCost += RecordCost;
    VehicleCost += RecordCost;
    GrandCost += RecordCost;
  }

  void PrintCategoryTotal() {
    PageTest();
    const double miles = CategoryMaxMileage - CategoryMinMileage;
    const std::string units = LookUpUnits(s, GroupVehicle, GroupCategory);
    WriteTotalLine(s, {{1, GroupVehicle}, {17, GroupCategory}}, miles, CategoryVolume, CategoryCost,
                   Ratio(CategoryCost, miles), Ratio(miles, CategoryVolume), units, "*");
    CategoryVolume = CategoryCost = CategoryMinMileage = CategoryMaxMileage = 0;
  }

  void PrintVehicleTotal() {
    PageTest();
    const double miles = VehicleMaxMileage - VehicleMinMileage;
    WriteTotalLine(s, {{1, GroupVehicle}}, miles, std::nullopt, VehicleCost, Ratio(VehicleCost, miles), 0,
                   std::nullopt, "**");
    // A vehicle is the outer group, so its span is complete here and can simply be added to the
    // grand miles.
    GrandMiles += miles;
    VehicleCost = VehicleMinMileage = VehicleMaxMileage = 0;
  }

  void PrintGrandTotal() {
    WriteTotalLine(s, {{1, "ALL VEHICLES"}}, GrandMiles, std::nullopt, GrandCost, Ratio(GrandCost, GrandMiles), 0,
                   std::nullopt, "***");
    GrandMiles = GrandCost = 0;
  }

  void OnSelected() {
    // The break comes before the detail line, as the old group's sums must be printed and zeroed
    // before the new record is added to them.
    ControlBreak(s.GroupsOpen, {{Field(H::kVEHICLE), GroupVehicle, [this] { PrintVehicleTotal(); }},
                                {Field(H::kCATEGORY), GroupCategory, [this] { PrintCategoryTotal(); }}});
    PrintDetailLine();
  }

  void Run() {
    BeginReportPass(s, kFirstSlot, "PASS 1 OF 1");
    if (!WalkSlot(s, kHistorySlot, frame::kHistoryFile.keyLength, true, [this] { OnSelected(); }))
      NothingToReport(s);
    // No later record closes the last groups, so they are closed here, inner before outer. The
    // grand total comes last because PrintVehicleTotal adds the final vehicle's miles to it.
    PrintCategoryTotal();
    PrintVehicleTotal();
    PrintGrandTotal();
    EndReportPass(s, kFirstSlot);
  }
};

}  // namespace

void RunVehicleReportPass(ReportState& s) {
  VehicleReport report(s);
  report.Run();
}

void VehicleReportMain() {
  ReportState s(kVehicleReport);
  // Declared after the state, so it is destroyed first, while the state it was given still exists.
  CleanUpGuard guard(s);
  StartReport(s);
  RunSelections(s, {
      [&] { return RunPick(s, PickKind::kVehicles, kVehiclePick) != 0; },
      [&] { return RunPick(s, PickKind::kCategories, kCategoryPick) != 0; },
      [&] { return AskSummary(s, "DO YOU WANT THE REPORT SUMMARIZED BY CATEGORY ?"); },
      [&] { return frame::AskDateRange(s.Choice.Dates) != prim::keys::kEsc.text(); },
  });
  RunVehicleReportPass(s);
  FinishReport(s);
}

}  // namespace reports
