// What makes one report program what it is, its module-level state, and the two ends of its
// life: the start, and the clean-up on every way out.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/config.h"
#include "frame/filter.h"
#include "frame/progress.h"
#include "frame/records.h"
#include "frame/slots.h"
#include "programs/reports/report_file.h"
#include "widgets/screen_settings.h"

namespace reports {

inline constexpr const char* kMenuProgram = "VELMMENU";
inline constexpr const char* kProgramTitle = "MOTOR VELLUM 2.1";
constexpr int16_t kPageLimit = 58;   // a page test writes a header when LineCount is above this
constexpr int16_t kNoPageYet = 99;   // LineCount before the first header
constexpr int16_t kHistorySlot = 4;
constexpr int16_t kReportIndexSlot = 5;

struct ReportDefinition {
  const char* programName;  // "VELMRPT1"
  const char* title;        // ReportTitle
  const char* workFile;     // "VELM1PRT.WRK"
  int16_t progressRow;
  const frame::DataFileSpec* reportIndex;  // the category and vendor reports' index, else null
  bool pageNumbers;
};

// The chosen vehicles by name (trailing blanks aside): the numbers of the lines of each, so
// that a record's vehicle is found at once however many were chosen.
class ChosenVehicleLookup {
 public:
  void Build(const frame::RecordChoice& choice);
  bool Built() const { return built_; }
  // The numbers of the lines of `name` (trailing blanks aside), in order; none when no line.
  const std::vector<int16_t>& Find(std::string_view name) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::vector<int16_t>, Hash, std::equal_to<>> lines_;
  std::vector<int16_t> none_;
  bool built_ = false;
};

// The instruction lines above a pick list (rows 3 to 6, column 9).
using PickTexts = std::array<const char*, 4>;

struct ReportState {
  explicit ReportState(const ReportDefinition& def);

  const ReportDefinition& def;
  std::string ReportTitle;
  widgets::ScreenSettings ScreenSettings;
  frame::ProgramConfig Config;
  int16_t PickCapacity = frame::kMaxPickCapacity;
  frame::SlotTable Table;
  frame::RecordChoice Choice;
  int16_t SummaryOnly = 0;
  int16_t PageNo = 1;
  int16_t LineCount = kNoPageYet;
  bool GroupsOpen = false;
  double RecordsRead = 0;
  frame::ProgressBar Bar;
  ReportFile Out;
  // The records of the report index in its key order, as BuildReportIndex wrote the index
  // this run: the report pass walks them from here rather than reading back a file made a
  // moment ago for this run alone. Empty when the index was not written whole.
  std::vector<uint32_t> ReportIndexOrder;
  std::vector<double> HighestMileage;  // 0 to ChosenVehicleCount; element 0 unused
  // Made from the choice at the start of every pass (or at the first look-up before one).
  mutable ChosenVehicleLookup ChosenVehicles;
  // The category LookUpUnits looked up last in this pass, and whether it was found: the
  // groups of one category follow each other, and its record stays in the category slot.
  struct {
    bool known = false, found = false;
    std::string key;
  } LastCategory;
  // The links LookUpUnits looked up in this pass, by vehicle-and-category key: the link's
  // UNITS, or nothing when there is no link. The vendor report totals each pair again under
  // every vendor; the pass sees a link as it was at the pair's first look-up, as it sees a
  // history record as its kept block holds it.
  std::unordered_map<std::string, std::optional<std::string>> LinkUnits;
};

// Whatever way the program leaves (chain, fatal error, an exception), the files of the table
// are released, the work file is closed and deleted, and so is the report index.
class CleanUpGuard {
 public:
  explicit CleanUpGuard(ReportState& s) : s_(s) {}
  ~CleanUpGuard();
  CleanUpGuard(const CleanUpGuard&) = delete;
  CleanUpGuard& operator=(const CleanUpGuard&) = delete;

 private:
  ReportState& s_;
};
// The clean-up itself: files released, work file and report index deleted when present.
// From the start of the report until then, the two files are on the list of files to delete
// if the program ends here (a hang-up, a terminate: dos::DeleteIfEndedHere).
void CleanUp(ReportState& s);

// StartProgram, the slot table with its templates (and the report index copy).
void StartReport(ReportState& s);

// Back to the main menu with the clean-up done.
[[noreturn]] void ReturnToMenu(ReportState& s);

}  // namespace reports
