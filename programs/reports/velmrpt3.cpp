/*
 * Prints the history from a separately built index in three nested groups: vehicle inside category
 * inside vendor. Each selected record may close groups through ControlBreak and is then added to
 * the sums by PrintDetailLine. Miles are measured separately for the current vehicle group, for
 * each chosen vehicle within the current vendor, and for each chosen vehicle over the whole
 * report, because these spans can overlap and cannot all be added together. The selections come
 * first, then the index, then the pass.
 */
#include "programs/reports/velmrpt3.h"

#include "frame/daterange.h"
#include "primitives/keys.h"

namespace reports {

const ReportDefinition kVendorReport = {"VELMRPT3", "VENDOR REPORT", "VELM3PRT.WRK", 20, &frame::kHistoryByVendor,
                                        true};

namespace {

using H = frame::HistoryRecord;
constexpr int16_t kFirstSlot = 2;

const PickTexts kCategoryPick = {"Select the category(s) that you want to work with, or <ESC> to exit.",
                                 "         Use the space bar to select/deselect a category.",
                                 "            Use F4 to select/deselect all categories.",
                                 "              Press [ESC] after making selections."};
const PickTexts kVehiclePick = {"Select the vehicle(s) that you want to work with, or <ESC> to exit.",
                                "         Use the space bar to select/deselect a vehicle.",
                                "             Use F4 to select/deselect all vehicles.",
                                "               Press [ESC] after making selections."};

struct VendorReport {
  explicit VendorReport(ReportState& state)
      : s(state),
        VendorMinMileage(static_cast<size_t>(state.Choice.ChosenVehicleCount) + 1, 0.0),
        VendorMaxMileage(VendorMinMileage),
        OverallMinMileage(VendorMinMileage),
        OverallMaxMileage(VendorMinMileage) {}
  ReportState& s;
  std::string GroupVendor, GroupCategory, GroupVehicle;
  double RecordMileage = 0, RecordVolume = 0, RecordCost = 0;
  double VehicleMinMileage = 0, VehicleMaxMileage = 0, VehicleVolume = 0, VehicleCost = 0;
  double CategoryMiles = 0, CategoryVolume = 0, CategoryCost = 0;
  double VendorMiles = 0, VendorVolume = 0, VendorCost = 0;
  double GrandCost = 0, GrandMiles = 0;
  // Members are initialised in the order of declaration, and the other three arrays are copies of
  // VendorMinMileage, so it has to stay the first of the four.
  std::vector<double> VendorMinMileage, VendorMaxMileage, OverallMinMileage, OverallMaxMileage;

  const std::string& Field(int16_t k) const { return s.Table.Fields(kReportIndexSlot, k); }

  void PrintPageHeader() {
    WritePageHeader(s, "VENDOR REPORT",
                    {WithAmountTitles({{1, "VENDOR"}, {17, "CATEGORY"}, {33, "VEHICLE"}, {49, "DATE/REMARKS"}})});
  }
  void PageTest() { reports::PageTest(s, [this] { PrintPageHeader(); }); }

  void PrintDetailLine() {
    ReadAmounts(s, kReportIndexSlot, RecordMileage, RecordVolume, RecordCost);
    WriteDetailLine(s, kReportIndexSlot,
                    {{1, Field(H::kVENDOR)}, {17, Field(H::kCATEGORY)},
                     {33, Field(H::kVEHICLE)}, {49, ShownDate(Field(H::kDATE))}},
                    RecordMileage, RecordVolume, RecordCost, 49, [this] { PrintPageHeader(); });
    TrackReading(RecordMileage, VehicleMinMileage, VehicleMaxMileage);
    // A reading feeds the vendor and the overall bounds at the vehicle's own index. The two differ
    // in lifetime: PrintVendorTotal zeroes the vendor pair, while the overall pair is kept until
    // the grand total.
    for (int16_t i : ChosenVehicleIndexes(s, Field(H::kVEHICLE))) {
      const auto k = static_cast<size_t>(i);
      TrackReading(RecordMileage, OverallMinMileage[k], OverallMaxMileage[k]);
      TrackReading(RecordMileage, VendorMinMileage[k], VendorMaxMileage[k]);
    }
    VehicleVolume += RecordVolume;
    VehicleCost += RecordCost;
    CategoryCost += RecordCost;
    VendorCost += RecordCost;
    GrandCost += RecordCost;
  }

  void PrintVehicleTotal() {
    PageTest();
    const double miles = VehicleMaxMileage - VehicleMinMileage;
    // The Group names are used rather than Field, because at a break the slot already stands on
    // the record of the next group.
    const std::string units = LookUpUnits(s, GroupVehicle, GroupCategory);
    WriteTotalLine(s, {{1, GroupVendor}, {17, GroupCategory}, {33, GroupVehicle}}, miles, VehicleVolume,
                   VehicleCost, Ratio(VehicleCost, miles), Ratio(miles, VehicleVolume), units, "*");
    CategoryMiles += miles;
    CategoryVolume += VehicleVolume;
    // Volume goes to the vendor straight from here, not through the category total. The miles are
    // not passed to the vendor, which works them out from its own bounds.
    VendorVolume += VehicleVolume;
    VehicleMinMileage = VehicleMaxMileage = VehicleVolume = VehicleCost = 0;
  }

  void PrintCategoryTotal() {
    PageTest();
    WriteTotalLine(s, {{1, GroupVendor}, {17, GroupCategory}}, CategoryMiles, CategoryVolume, CategoryCost,
                   Ratio(CategoryCost, CategoryMiles), Ratio(CategoryMiles, CategoryVolume), std::nullopt, "**");
    CategoryMiles = CategoryVolume = CategoryCost = 0;
  }

  void PrintVendorTotal() {
    VendorMiles = 0;
    for (size_t i = 1; i < VendorMinMileage.size(); ++i) {
      // A vendor's miles are summed per vehicle, not per category. If one vehicle has readings
      // 1000 to 5000 in one category and 2000 to 6000 in another, the category lines show 4000
      // each, but the vendor gets 5000.
      VendorMiles += VendorMaxMileage[i] - VendorMinMileage[i];
      // Cleared in the same loop so that the next vendor's spans do not stretch back to this
      // vendor's readings.
      VendorMinMileage[i] = VendorMaxMileage[i] = 0;
    }
    PageTest();
    WriteTotalLine(s, {{1, GroupVendor}}, VendorMiles, VendorVolume, VendorCost, Ratio(VendorCost, VendorMiles),
                   Ratio(VendorMiles, VendorVolume), std::nullopt, "***");
    VendorMiles = VendorVolume = VendorCost = 0;
  }

  void PrintGrandTotal() {
    GrandMiles = 0;
    // The bounds span all vendors, so distance that a vehicle covered under two of them counts
    // once. That is why the vendor lines need not add up to this figure.
    for (size_t i = 1; i < OverallMinMileage.size(); ++i) GrandMiles += OverallMaxMileage[i] - OverallMinMileage[i];
    WriteTotalLine(s, {{1, "ALL VENDORS"}}, GrandMiles, std::nullopt, GrandCost, Ratio(GrandCost, GrandMiles), 0,
                   std::nullopt, "****");
    GrandMiles = GrandCost = 0;
  }

  void OnSelected() {
    // Listed from the outermost group to the innermost, matching the key order of the index. The
    // detail line follows, so the new record lands in sums that the break has already emptied.
    ControlBreak(s.GroupsOpen, {{Field(H::kVENDOR), GroupVendor, [this] { PrintVendorTotal(); }},
                                {Field(H::kCATEGORY), GroupCategory, [this] { PrintCategoryTotal(); }},
                                {Field(H::kVEHICLE), GroupVehicle, [this] { PrintVehicleTotal(); }}});
    PrintDetailLine();
  }

  void Run() {
    ShowPassBox("      BUILDING PRINT FILE ");
    BeginReportPass(s, kFirstSlot, "PASS 2 OF 2");
    if (!WalkSlot(s, kReportIndexSlot, frame::kHistoryByVendor.keyLength, true, [this] { OnSelected(); }))
      NothingToReport(s);
    // Closes the last groups from the inside out: the category line needs the miles from the
    // vehicle total, and the vendor line needs its volume.
    PrintVehicleTotal();
    PrintCategoryTotal();
    PrintVendorTotal();
    PrintGrandTotal();
    EndReportPass(s, kFirstSlot);
  }
};

}  // namespace

void RunVendorReportPass(ReportState& s) {
  VendorReport report(s);
  report.Run();
}

void VendorReportMain() {
  ReportState s(kVendorReport);
  CleanUpGuard guard(s);
  StartReport(s);
  // A step answers false when nothing was picked or Esc was pressed, and the order of the list is
  // the order of the questions.
  RunSelections(s, {
      [&] { return RunPick(s, PickKind::kCategories, kCategoryPick) != 0; },
      [&] { return RunPick(s, PickKind::kVehicles, kVehiclePick) != 0; },
      [&] { return AskSummary(s, "DO YOU WANT THE REPORT SUMMARIZED BY VEHICLE ?"); },
      [&] { return frame::AskDateRange(s.Choice.Dates) != prim::keys::kEsc.text(); },
  });
  BuildReportIndex(s);
  RunVendorReportPass(s);
  FinishReport(s);
}

}  // namespace reports
