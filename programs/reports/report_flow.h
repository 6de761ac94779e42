// The common flow of the five report programs: start-up, the pick lists, the summary
// question, the work file with its column rule and page header, the history walk with its
// progress bar, the two first passes (report index rebuild, highest-mileage scan), the
// view, the print question and the clean-up. Each report adds its own dialogs and the hook
// routines that write its lines.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "frame/config.h"
#include "frame/filter.h"
#include "frame/progress.h"
#include "frame/records.h"
#include "frame/slots.h"
#include "platform/console/console.h"
#include "widgets/screen_settings.h"

namespace reports {

inline constexpr const char* kMenuProgram = "VELMMENU";
inline constexpr const char* kProgramTitle = "MOTOR VELLUM 2.1";
constexpr int16_t kPageLimit = 58;   // a page test writes a header when LineCount is above this
constexpr int16_t kNoPageYet = 99;   // LineCount before the first header
constexpr int16_t kHistorySlot = 4;
constexpr int16_t kReportIndexSlot = 5;

// Number pictures of the work file.
inline constexpr const char* kPagePicture = "####";
inline constexpr const char* kMilesPicture = "######.#";
inline constexpr const char* kVolumePicture = "#####.#";
inline constexpr const char* kCostPicture = "###,###.##";
inline constexpr const char* kCostPerMilePicture = "####.###";

// The work file: a sequential text output with CR LF lines, items placed at 1-based columns.
// An item for column n after column n has been passed ends the line and starts the new one
// with n - 1 blanks. A form feed does not move the column, so a header's first item after
// the feed of a page left at column 1 follows it directly, and after a line left open it
// starts a new line.
// A work file that cannot be made or written (a full disk) is shown as a program error, and
// the program goes back to the main menu.
class ReportFile {
 public:
  void Create(const std::string& name);  // an existing file of the name is deleted first
  bool IsOpen() const { return file_.IsOpen(); }
  void Close();
  // Closed without writing what is still buffered: for a file about to be deleted.
  void Abandon();
  void At(int column, const std::string& item);
  void EndLine();
  void FormFeed();
  int Column() const { return column_; }

 private:
  static constexpr size_t kPendingBytes = 16 * 1024;
  void Flush();
  void Wrote();
  template <class Step>
  void Guarded(const Step& step);

  console::TextFile file_;
  std::string name_;
  std::string pending_;  // written, not yet handed to the file
  int column_ = 1;
};

// What makes one report program what it is.
struct ReportDefinition {
  const char* programName;  // "VELMRPT1"
  const char* title;        // ReportTitle
  const char* workFile;     // "VELM1PRT.WRK"
  int16_t progressRow;
  const frame::DataFileSpec* reportIndex;  // the category and vendor reports' index, else null
  bool pageNumbers;
};

// The instruction lines above a pick list (rows 3 to 6, column 9).
using PickTexts = std::array<const char*, 4>;

// Module-level state of a report program.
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
  std::vector<double> HighestMileage;  // 0 to ChosenVehicleCount; element 0 unused
  // The category LookUpUnits looked up last in this pass, and whether it was found: the
  // groups of one category follow each other, and its record stays in the category slot.
  struct {
    bool known = false, found = false;
    std::string key;
  } LastCategory;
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
// From the start of the report until then, a program ended by a signal from outside (a
// hang-up, a terminate) deletes the two files on its way out too.
void CleanUp(ReportState& s);

// StartProgram, the slot table with its templates (and the report index copy).
void StartReport(ReportState& s);

// --- Dialogs ------------------------------------------------------------------------------

enum class PickKind { kVehicles, kCategories };
// Loads the list and runs the pick. An empty list shows the set-up message and chains to
// the main menu. Returns the number of lines chosen (copied into the choice).
int16_t RunPick(ReportState& s, PickKind kind, const PickTexts& texts);
// The summary question. Returns false on Esc; SummaryOnly set otherwise.
bool AskSummary(ReportState& s, const char* question);
// One selection of a report's dialogue: true when the user went on, false on Esc (or an
// empty pick).
using SelectionStep = std::function<bool()>;
// Runs the selections in order: Esc on one goes back to the one before, Esc on the first
// returns to the main menu.
void RunSelections(ReportState& s, const std::vector<SelectionStep>& steps);
// The box text at row 10, column 20 in the box over rows 8 to 13, columns 10 to 65.
void ShowPassBox(const std::string& text);
// The view of the work file, the print question and the clean-up; then the main menu.
[[noreturn]] void FinishReport(ReportState& s);
void ViewReport(ReportState& s);
// Back to the main menu with the clean-up done.
[[noreturn]] void ReturnToMenu(ReportState& s);

// --- Passes -------------------------------------------------------------------------------

// GroupsOpen false, PageNo 1, LineCount 99, the work file created, OpenSlots from
// `firstSlot`, every SlotFields entry empty, the working banner, the label and the bar.
void BeginReportPass(ReportState& s, int16_t firstSlot, const std::string& label);
// Walks `slot` in key order from blanks of `keyLength`, calling `onSelected` for every record
// FilterRecord selects (or every record, with `filter` false). False when the index holds no
// key (nothing called).
bool WalkSlot(ReportState& s, int16_t slot, int keyLength, bool filter, const std::function<void()>& onSelected);
// The empty index: the work file closed and deleted, the slots closed, the main menu.
[[noreturn]] void NothingToReport(ReportState& s);
// CloseSlots from `firstSlot`, the closing form feed, the work file closed.
void EndReportPass(ReportState& s, int16_t firstSlot);

// The report index built from every physical record of the history file (slot 5).
void BuildReportIndex(ReportState& s);
// The highest odometer reading of every chosen vehicle, over every physical record.
void ScanHighestMileage(ReportState& s);

// --- Page layout --------------------------------------------------------------------------

// A form feed unless LineCount is 99, line 1 (date, product, title and the page number when
// the report has them), the blank line, the headings (each a line of column items), and,
// unless `trailingBlank` is false, one blank line. PageNo + 1; LineCount := 5.
using LineItems = std::vector<std::pair<int, std::string>>;
void WritePageHeader(ReportState& s, const std::string& title, const std::vector<LineItems>& headings,
                     bool trailingBlank = true);
// The leading column titles followed by the amount titles of the history reports (MILEAGE,
// VOLUME, COST, COST/M, M/VOL and UNITS from column 64).
LineItems WithAmountTitles(const LineItems& leading);
// The amounts a history detail line ends with: mileage, volume and cost by their pictures,
// from column 63.
void WriteAmounts(ReportState& s, double mileage, double volume, double cost);
// One level of a report's groups: the record's key at that level, the open group's key, and
// what closes the group (its total line), if anything.
struct GroupLevel {
  const std::string& key;
  std::string& group;
  std::function<void()> close;
};
// The control break, levels outermost first: the first record opens every group; a new key
// at a level closes the groups from the innermost out to that level, then opens them anew
// with the record's keys.
void ControlBreak(bool& groupsOpen, std::initializer_list<GroupLevel> levels);
// The mileage, volume and cost of the record in a slot.
void ReadAmounts(ReportState& s, int16_t slot, double& mileage, double& volume, double& cost);
// A detail line of the history reports, unless the report is summarized: the page test
// (`header` on a new page), the leading columns, the amounts, then the remark lines at
// `remarksColumn`.
void WriteDetailLine(ReportState& s, int16_t slot, const LineItems& leading, double mileage, double volume,
                     double cost, int remarksColumn, const std::function<void()>& header);
// The page test: `header` when LineCount is above 58.
void PageTest(ReportState& s, const std::function<void()>& header);
// MM/DD/YYYY of a stored YYYYMMDD.
std::string ShownDate(const std::string& stored);
// The numeric value of a field text (leading blanks skipped, empty is 0).
double NumberOf(const std::string& text);
std::string Picture(const char* picture, double value);
// Text without its trailing blanks.
std::string Trimmed(const std::string& text);
// The chosen vehicle whose line without trailing blanks equals `vehicle` without them; 0 when
// none.
std::vector<int16_t> ChosenVehicleIndexes(const ReportState& s, const std::string& vehicle);

// The odometer span of a group: a reading of 0 is ignored.
void TrackReading(double reading, double& lowest, double& highest);
// The figures of a total line.
double Ratio(double numerator, double denominator);

// The remark lines of a detail line (each neither empty nor all blanks) at `column`.
void WriteRemarks(ReportState& s, int16_t slot, int column);
// A total line: the names, miles at 63, the volume at 73 when given, the cost at 83, the
// cost per mile at 95 and miles per volume at 105 when not 0, the units at 114 when given,
// the marker at 126; then the blank line. LineCount + 2.
void WriteTotalLine(ReportState& s, const LineItems& names, double miles, std::optional<double> volume,
                    double cost, double costPerMile, double milesPerVolume,
                    const std::optional<std::string>& units, const char* marker);
// The unit text of a vehicle-and-category group: the category's UNITS, then the link's when
// a link record exists. Empty names look nothing up. The category is looked up again
// whenever it differs from the one before in the pass.
std::string LookUpUnits(ReportState& s, const std::string& vehicle, const std::string& category);

}  // namespace reports
