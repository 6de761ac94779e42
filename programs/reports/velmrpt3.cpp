/*
 * Prints the vendor report in one pass over the history in vendor index order, with vendor,
 * category and vehicle groups nested in that sequence. VendorReport adds a vendor level to
 * CategoryGroups, with its own cost, volume and mileage ranges. Detail lines feed the cost and the
 * ranges, vehicle totals feed the volume, and PrintVendorTotal turns the ranges into miles. The
 * levels must therefore close from the vehicle outwards.
 */
#include "programs/reports/velmrpt3.h"

#include "programs/reports/category_groups.h"

namespace reports {

const ReportDefinition kVendorReport = {"VELMRPT3", "VENDOR REPORT", "VELM3PRT.WRK", 20, &frame::kHistoryByVendor,
                                        true};

namespace {

using H = frame::HistoryRecord;

const PickTexts kCategoryPick = {"Select the category(s) that you want to work with, or <ESC> to exit.",
                                 "         Use the space bar to select/deselect a category.",
                                 "            Use F4 to select/deselect all categories.",
                                 "              Press [ESC] after making selections."};
const PickTexts kVehiclePick = {"Select the vehicle(s) that you want to work with, or <ESC> to exit.",
                                "         Use the space bar to select/deselect a vehicle.",
                                "             Use F4 to select/deselect all vehicles.",
                                "               Press [ESC] after making selections."};

struct VendorReport : CategoryGroups {
  // The base part is built first, so OverallMinMileage is ready to copy. Both vectors take its
  // length and are indexed by the same line numbers.
  explicit VendorReport(ReportState& state)
      : CategoryGroups(state, [this] { PrintPageHeader(); }),
        VendorMinMileage(OverallMinMileage),
        VendorMaxMileage(OverallMinMileage) {}
  std::string GroupVendor;
  double VendorMiles = 0, VendorVolume = 0, VendorCost = 0;
  std::vector<double> VendorMinMileage, VendorMaxMileage;  // 0 to ChosenVehicleCount

  void PrintPageHeader() {
    WritePageHeader(s, "VENDOR REPORT",
                    {WithAmountTitles({{1, "VENDOR"}, {17, "CATEGORY"}, {33, "VEHICLE"}, {49, "DATE/REMARKS"}})});
  }

  void PrintDetailLine() {
    const std::vector<int16_t>& chosen = CategoryGroups::PrintDetailLine(
        {{1, Field(H::kVENDOR)}, {17, Field(H::kCATEGORY)}, {33, Field(H::kVEHICLE)}, {49, ShownDate(Field(H::kDATE))}},
        49);
    // A vehicle chosen on several lines has its reading tracked under each of them, while the cost
    // below is added once for the record.
    for (int16_t i : chosen) {
      const auto k = static_cast<size_t>(i);
      TrackReading(RecordMileage, VendorMinMileage[k], VendorMaxMileage[k]);
    }
    VendorCost += RecordCost;
  }

  void PrintVehicleTotal() {
    // This is the one place the vendor's volume grows, so a vehicle total must print before the
    // vendor total that includes it.
    VendorVolume += VehicleVolume;
    CategoryGroups::PrintVehicleTotal({{1, GroupVendor}, {17, GroupCategory}, {33, GroupVehicle}});
  }
  void PrintCategoryTotal() {
    PrintLevelTotal({{1, GroupVendor}, {17, GroupCategory}}, CategoryMiles, CategoryVolume, CategoryCost, "**");
  }
  void PrintVendorTotal() {
    VendorMiles = 0;
    // Miles are the highest less the lowest reading of each chosen line, added up: 12000 to 12500
    // and 8000 to 8300 give 500 + 300 = 800. Both ends go back to 0, so a vehicle without readings
    // under the next vendor adds nothing.
    for (size_t i = 1; i < VendorMinMileage.size(); ++i) {
      VendorMiles += VendorMaxMileage[i] - VendorMinMileage[i];
      VendorMinMileage[i] = VendorMaxMileage[i] = 0;
    }
    PrintLevelTotal({{1, GroupVendor}}, VendorMiles, VendorVolume, VendorCost, "***");
  }
  void PrintGrandTotal() { CategoryGroups::PrintGrandTotal("ALL VENDORS", "****"); }

  void OnSelected() {
    // A new vendor closes all three levels even when category and vehicle stay the same, because
    // ControlBreak closes everything inside the first level that differs.
    ControlBreak(s.GroupsOpen, {{Field(H::kVENDOR), GroupVendor, [this] { PrintVendorTotal(); }},
                                {Field(H::kCATEGORY), GroupCategory, [this] { PrintCategoryTotal(); }},
                                {Field(H::kVEHICLE), GroupVehicle, [this] { PrintVehicleTotal(); }}});
    PrintDetailLine();
  }

  void Run() {
    RunPass(frame::kHistoryByVendor.keyLength, [this] { OnSelected(); }, [this] {
      PrintVehicleTotal();
      PrintCategoryTotal();
      PrintVendorTotal();
      PrintGrandTotal();
    });
  }
};

}  // namespace

void RunVendorReportPass(ReportState& s) {
  VendorReport report(s);
  report.Run();
}

void VendorReportMain() { RunCategoryGroupsReport(kVendorReport, kCategoryPick, kVehiclePick, RunVendorReportPass); }

}  // namespace reports
