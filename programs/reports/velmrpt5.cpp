/*
 * Gathers the pages of a report in two passes that share one ReportState. VehicleMasterListMain
 * takes the user's choice and scans for the highest mileages, then MasterList walks the vehicle
 * index and prints each vehicle that was chosen. For such a vehicle the categories are first
 * collected in PickItems, from the category file and then from the vehicle's own links, and only
 * then printed. A "*" at the end of an entry tells the printing step which of the two files to
 * read again. Every lookup sets CurrentSlot in the shared slot table first, so a new lookup must
 * do the same.
 */
#include "programs/reports/velmrpt5.h"

#include <span>

#include "frame/loaders.h"
#include "frame/startup.h"
#include "primitives/arrays.h"

namespace reports {

const ReportDefinition kVehicleMasterList = {"VELMRPT5", "VEHICLE MASTER REPORT", "VELM5PRT.WRK", 21, nullptr,
                                             false};

namespace {

using V = frame::VehicleRecord;
using C = frame::CategoryRecord;
using L = frame::VehicleCategoryRecord;
constexpr int16_t kFirstSlot = 1;

const PickTexts kVehiclePick = {"Select the vehicle(s) that you want to work with, or <ESC> to exit.",
                                "          Use the space bar to select/deselect a vehicle.",
                                "            Use F4 to select/deselect all vehicles.",
                                "              Press [ESC] after making selections.  "};

struct MasterList {
  // Entries are numbered from 1, so one element more than PickCapacity is needed; element 0 stays
  // unused.
  explicit MasterList(ReportState& state)
      : s(state), PickItems(static_cast<size_t>(state.PickCapacity) + 1) {}
  ReportState& s;
  // "X" while the vehicle record at hand is a chosen one, otherwise empty.
  std::string SelectFlag;
  double CurrentMileage = 0, InitialOdometer = 0, ElapsedMileage = 0;
  // PrintPageHeader reads this, so it must be set for the vehicle before any PageTest that may
  // print a header.
  std::string DistanceUnitText = "MILES";
  std::vector<std::string> PickItems;
  // The valid entries are PickItems[1] to PickItems[PickItemCount], and the count must not pass
  // PickCapacity.
  int16_t PickItemCount = 0;

  const std::string& Field(int16_t k) const { return s.Table.Fields(frame::kVehicleSlot, k); }

  void FilterVehicleRecord() {
    SelectFlag.clear();
    if (!ChosenVehicleIndexes(s, Field(V::kVEHICLE)).empty()) SelectFlag = "X";
  }

  void PrintPageHeader() {
    WritePageHeader(s, "VEHICLE MASTER REPORT",
                    {{{1, "---------------VEHICLE-------------------"}, {71, "CURRENT"}, {81, "INITIAL"},
                      {91, "ELAPSED"}},
                     {{70, "ODOMETER"}, {80, "ODOMETER"}, {92, DistanceUnitText + " "}}},
                    /*trailingBlank=*/false);
  }

  // Makes no check for room: both callers compare PickItemCount with PickCapacity before they
  // append again.
  void Append(const std::string& entry) {
    ++PickItemCount;
    PickItems[static_cast<size_t>(PickItemCount)] = entry;
  }

  void ListAllCategories() {
    frame::ShowWorking();
    for (auto& item : PickItems) item.clear();
    PickItemCount = 0;
    frame::SlotTable& t = s.Table;
    t.CurrentSlot = frame::kCategorySlot;
    t.Current().SearchKey = std::string(frame::kNameWidth, ' ');
    // The first find starts from the blank key with mode 3, the later ones go on with mode 1. The
    // loop ends at the first find without a hit or when the list is full.
    for (int16_t mode = 3; PickItemCount < s.PickCapacity; mode = 1) {
      t.CurrentSlot = frame::kCategorySlot;
      t.Current().SearchMode = mode;
      frame::FindSlotKey(t);
      if (t.HitFlag != "H") break;
      frame::ReadSlotRecord(t);
      // Three blanks fill the place of the "  *" a link entry gets, so both kinds have the same
      // width and the last character alone tells them apart.
      Append(frame::FitToWidth(t.Fields(frame::kCategorySlot, C::kCATEGORY), frame::kNameWidth, false) + "   ");
    }
  }

  void AddVehicleLinkCategories() {
    frame::ShowWorking();
    if (PickItemCount >= s.PickCapacity) return;
    const std::string vehicle = Trimmed(Field(V::kVEHICLE));
    frame::SlotTable& t = s.Table;
    t.CurrentSlot = frame::kLinkSlot;
    t.Current().SearchKey = frame::VehicleCategoryKey(vehicle, "");
    for (int16_t mode = 3;; mode = 1) {
      t.CurrentSlot = frame::kLinkSlot;
      t.Current().SearchMode = mode;
      frame::FindSlotKey(t);
      if (t.HitFlag != "H") break;
      frame::ReadSlotRecord(t);
      // The finds can run on into the links of another vehicle, so the first record with a
      // different VEHICLE ends the loop.
      if (Trimmed(t.Fields(frame::kLinkSlot, L::kVEHICLE)) != vehicle) break;
      const std::string category = Trimmed(t.Fields(frame::kLinkSlot, L::kCATEGORY));
      bool listed = false;
      for (int16_t i = 1; i <= PickItemCount && !listed; ++i)
        listed = Trimmed(PickItems[static_cast<size_t>(i)]) == category;
      // A category already taken from the category file keeps its entry without the star, and its
      // line will show that file's description and intervals.
      if (listed) continue;
      Append(frame::FitToWidth(category, frame::kNameWidth, false) + "  *");
      if (PickItemCount >= s.PickCapacity) return;
    }
    // The sort starts at 1 to leave the unused element out, and places the starred entries among
    // the others.
    prim::SortStringArray(std::span<std::string>(PickItems), 1, PickItemCount, 0);
  }

  // Cuts the name out of the entry and reads its record by key: a starred entry from the links of
  // the current vehicle, another from the category file. Without a hit the three texts stay empty
  // and the line is still printed.
  void PrintCategoryLine(const std::string& entry) {
    std::string desc, days, miles;
    frame::SlotTable& t = s.Table;
    const std::string name = entry.substr(0, frame::kNameWidth);
    if (!entry.empty() && entry.back() == '*') {
      t.CurrentSlot = frame::kLinkSlot;
      t.Current().SearchKey = frame::VehicleCategoryKey(Field(V::kVEHICLE), name);
      t.Current().SearchMode = 0;
      frame::GETBYKEY(t);
      if (t.HitFlag == "H") {
        desc = t.Fields(frame::kLinkSlot, L::kCATDESC);
        days = t.Fields(frame::kLinkSlot, L::kDAYS);
        miles = t.Fields(frame::kLinkSlot, L::kMILES);
      }
    } else {
      t.CurrentSlot = frame::kCategorySlot;
      t.Current().SearchKey = frame::CategoryKey(name);
      t.Current().SearchMode = 0;
      frame::GETBYKEY(t);
      if (t.HitFlag == "H") {
        desc = t.Fields(frame::kCategorySlot, C::kCATDESC);
        days = t.Fields(frame::kCategorySlot, C::kDAYS);
        miles = t.Fields(frame::kCategorySlot, C::kMILES);
      }
    }
    s.Out.At(1, entry);
    s.Out.At(20, desc);
    s.Out.At(74, Picture("####", NumberOf(days)));
    s.Out.At(82, Picture("######", NumberOf(miles)));  // the line is left open: the next item ends it
    s.LineCount = static_cast<int16_t>(s.LineCount + 1);
    PageTest(s, [this] { PrintPageHeader(); });
  }

  // The unit and the category list are made ready before the first PageTest. Collecting the list
  // reads only the category and link slots, so the vehicle's fields can still be printed
  // afterwards.
  void PrintVehicleEntry() {
    CurrentMileage = HighestMileageOf(s, Field(V::kVEHICLE));
    InitialOdometer = NumberOf(Field(V::kINITODOM));
    ElapsedMileage = CurrentMileage - InitialOdometer;
    // An initial reading above the highest one found gives no negative distance: 41000 - 45000 =
    // -4000 is printed as 0.
    if (ElapsedMileage < 0) ElapsedMileage = 0;
    DistanceUnitText = Field(V::kDISTUNIT) == "K" ? "KM" : "MILES";
    ListAllCategories();
    AddVehicleLinkCategories();
    PageTest(s, [this] { PrintPageHeader(); });
    s.Out.At(1, Field(V::kVEHICLE));
    s.Out.At(20, Field(V::kVEHINFO2));
    s.Out.At(70, Picture(kMilesPicture, CurrentMileage));
    s.Out.At(80, Picture(kMilesPicture, InitialOdometer));
    s.Out.At(90, Picture(kMilesPicture, ElapsedMileage));
    // Counts the line with the readings, which has no EndLine of its own: the next item at column
    // 1 begins a new line.
    s.LineCount = static_cast<int16_t>(s.LineCount + 1);
    s.Out.At(1, Field(V::kVEHINFO1));
    s.Out.EndLine();
    s.Out.At(1, " ");
    s.Out.EndLine();
    s.LineCount = static_cast<int16_t>(s.LineCount + 2);
    s.Out.At(1, "----------------------MAINTENANCE CATEGORIES--------------------------");
    s.Out.At(75, "DAYS");
    s.Out.At(83, "MILES");
    s.Out.EndLine();
    s.LineCount = static_cast<int16_t>(s.LineCount + 1);
    for (int16_t k = 1; k <= PickItemCount; ++k) PrintCategoryLine(PickItems[static_cast<size_t>(k)]);
    // Leaves the count high for the next PageTest, so that the next vehicle begins on a new page.
    s.LineCount = 98;
  }

  void Run() {
    console::Cls();
    ShowPassBox("         CREATING PRINT FILE");
    BeginReportPass(s, kFirstSlot, "PASS 2 OF 2");
    // The walk visits the whole vehicle index and the choice is tested record by record, so the
    // pages come in index order and not in the order of picking.
    const bool any = WalkSlot(s, frame::kVehicleSlot, frame::kVehicleFile.keyLength, false, [this] {
      FilterVehicleRecord();
      if (SelectFlag == "X") PrintVehicleEntry();
    });
    if (!any) NothingToReport(s);
    EndReportPass(s, kFirstSlot);
  }
};

}  // namespace

void RunVehicleMasterListPass(ReportState& s) {
  MasterList list(s);
  list.Run();
}

// The guard is declared after the state, so it is destroyed first and can still use it. The scan
// must come before the print pass, which asks for each vehicle's highest mileage; an empty choice
// leaves before either.
void VehicleMasterListMain() {
  ReportState s(kVehicleMasterList);
  CleanUpGuard guard(s);
  StartReport(s);
  if (RunPick(s, PickKind::kVehicles, kVehiclePick) == 0) ReturnToMenu(s);
  ScanHighestMileage(s);
  RunVehicleMasterListPass(s);
  FinishReport(s);
}

}  // namespace reports
