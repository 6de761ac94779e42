// The vehicle-category link program: the vehicle level (the vehicles listed from the vehicle
// file), the category level (the categories of the category file in index order, each linked
// one marked, links to categories the category file does not hold as marked lines of their
// own), and its differences from the master program core: the link file's two-part key,
// look-ups that say nothing, writes without record locks, and new links that take their
// category's values as defaults. The vehicle and category files are only read.
#include "programs/masters/velmvhct.h"

#include <span>
#include <string>
#include <vector>

#include "forms/form_file.h"
#include "frame/notice.h"
#include "frame/record_dialogs.h"
#include "frame/startup.h"
#include "frame/templates.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "primitives/arrays.h"
#include "primitives/keys.h"
#include "programs/masters/master_state.h"
#include "widgets/picklist.h"
#include "widgets/vertmenu.h"

namespace masters {
namespace {

constexpr char kPickMark = static_cast<char>(widgets::kPickMark);  // behind a linked category
constexpr const char* kMenuProgram = "VELMMENU";
constexpr int16_t kCategoryFieldBound = 10;
constexpr int16_t kVehicleRow = 2;   // the form rows of the link's key
constexpr int16_t kCategoryRow = 3;

// Form rows 5 and 6, the vehicle's own intervals in days (DAYS) and in miles (MILES).
constexpr NumberRow kLinkNumbers[] = {{5, 5, "#####"}, {6, 6, "#######.#"}};

struct LinkState {
  // Opened only for one walk or one look-up.
  frame::FilePair vehicles{frame::kVehicleFile};
  frame::FilePair categories{frame::kCategoryFile};
  std::vector<std::string> CategoryFields;
  std::string CurrentVehicle;   // the chosen vehicle line, as stored
  std::string CurrentCategory;  // the chosen category line without its mark
  int16_t VehicleMenuLine = 1, CategoryMenuLine = 1;
  double liveVehicles = 0;      // of the last vehicle list
  double liveCategories = 0;    // of the category file, at the last category list
};

LinkState linkState;

void OpenPair(frame::FilePair& f) { frame::OpenPair(f, PairMessages()); }
void ClosePair(frame::FilePair& f) { frame::ClosePair(f, PairMessages()); }

// A field of the record in `buffer`, by name; a failure is shown and gives "".
std::string ReadByName(frame::FilePair& f, const char* name, const std::string& buffer) {
  return frame::PairFieldByName(f, name, buffer, PairMessages());
}

void SortLines(size_t first, int16_t count) {
  prim::SortStringArray(std::span<std::string>(State().MenuLines), first, count, 0);
}

// ---- the vehicle level ----

// The live vehicles of the vehicle file into MenuLines from element 1, sorted.
void SLISTDATA() {
  MasterState& s = State();
  frame::FilePair& v = linkState.vehicles;
  s.MenuLines.assign(static_cast<size_t>(s.PickCapacity) + 1, "");
  OpenPair(v);
  s.ListCount = 0;
  s.DeletedCount = 0;
  size_t next = 1;
  std::string buffer;
  for (double record = 1; v.dbfOpen; ++record) {
    int16_t status = 0;
    dbase::GetREC(v.DbfHandle, status, record, buffer);
    if (status != 0) break;  // the end of the file
    if (ReadByName(v, "DELETE", buffer) == "*") {
      s.DeletedCount += 1;
      continue;
    }
    if (s.ListCount < s.PickCapacity) {
      s.MenuLines[next++] = ReadByName(v, "VEHICLE", buffer);
      ++s.ListCount;
    }
  }
  linkState.liveVehicles = v.RecordCount - s.DeletedCount;
  ClosePair(v);
  SortLines(1, s.ListCount);
}

[[noreturn]] void NoVehicles() {
  State().KeyPressed = frame::ShowSetUpNotice("       YOU MUST SET UP VEHICLES BEFORE VEHICLE CATEGORIES !");
  console::Chain(kMenuProgram);
}

void ShowVehicleScreen() {
  MasterState& s = State();
  console::Cls();
  frame::PrintLineAt(1, 30, s.ConfigTitle);
  frame::PrintLineAt(2, 25, "VEHICLE/CATEGORY UPDATE");
  frame::PrintLineAt(4, 9, "Select the vehicle that you want to work with, or <ESC> to exit.");
  frame::PrintAt(24, 22, "There are " + console::NumberItem(linkState.liveVehicles) + " vehicles in the file.");
}

// ---- the category file ----

void AOPENDATA() { OpenPair(linkState.categories); }
void ACLOSEDATA() { ClosePair(linkState.categories); }

// The category record `record` into CategoryFields; false (and CategoryFields as they
// were) when it cannot be read.
bool AREADDATA(double record) {
  frame::FilePair& c = linkState.categories;
  c.RecordNumber = record;
  return frame::ReadPairRecord(c, std::span<std::string>(linkState.CategoryFields), "AREADDATA", PairMessages());
}

// The category CurrentCategory, read into CategoryFields; true when it was found and read.
bool AFINDDATA() {
  frame::FilePair& c = linkState.categories;
  std::string key = linkState.CurrentCategory;
  double record = 0;
  int16_t status = 0;
  dbase::GetKEY(c.NdxHandle, status, key, record, 0);
  if (status != 0) return false;
  return AREADDATA(record);
}

// The live categories of the category file in index order into lines 2 to PickCapacity;
// the walk goes on past a full list to count them all.
void ALISTDATA() {
  MasterState& s = State();
  frame::FilePair& c = linkState.categories;
  AOPENDATA();
  s.ListCount = 0;
  linkState.liveCategories = 0;
  size_t next = 2;
  c.SearchKey = std::string(frame::kNameWidth, ' ');
  for (int16_t mode = 3;; mode = 1) {
    if (!frame::NextPairRecord(c, mode, PairMessages())) break;
    if (ReadByName(c, "DELETE", c.RecordBuffer) == "*") continue;
    ++linkState.liveCategories;
    if (next > static_cast<size_t>(s.PickCapacity)) continue;
    s.MenuLines[next++] = ReadByName(c, "CATEGORY", c.RecordBuffer);
    ++s.ListCount;
  }
  ACLOSEDATA();
}

// ---- the category level ----

// Marks the listed categories linked to CurrentVehicle and adds the links to categories
// not listed as lines of their own; then sorts the category lines.
void MARKLINKS() {
  MasterState& s = State();
  const std::string& vehicle = linkState.CurrentVehicle;
  const size_t lastListed = static_cast<size_t>(s.ListCount) + 1;
  size_t next = lastListed + 1;
  s.Files.SearchKey = vehicle + std::string(frame::kNameWidth, ' ');
  for (int16_t mode = 3;; mode = 1) {
    if (!frame::NextPairRecord(s.Files, mode, PairMessages())) break;
    if (ReadByName(s.Files, "VEHICLE", s.Files.RecordBuffer) != vehicle) break;
    if (ReadByName(s.Files, "DELETE", s.Files.RecordBuffer) == "*") continue;
    const std::string category = ReadByName(s.Files, "CATEGORY", s.Files.RecordBuffer);
    bool listed = false;
    for (size_t line = 2; line <= lastListed && !listed; ++line) {
      if (s.MenuLines[line] != category) continue;
      s.MenuLines[line] += kPickMark;
      listed = true;
    }
    if (listed) continue;
    if (next >= s.MenuLines.size()) break;
    s.MenuLines[next] = category + kPickMark;
    ++s.ListCount;
    if (next >= static_cast<size_t>(s.PickCapacity)) break;
    ++next;
  }
  SortLines(2, s.ListCount);
}

// Enter on a category line: its link changed when there is one, else a new link to it.
bool EnterOnCategory() {
  MasterState& s = State();
  if (!FilesUsable()) return false;
  s.Files.SearchKey = linkState.CurrentVehicle + linkState.CurrentCategory;
  FINDDATA();
  if (s.HitFlag == "H") return ChangeFound();
  s.AddMode = 1;
  s.ModeText = kAddingText;
  ADDDATA();
  CLOSEDATA();
  return true;
}

void CategoryLevel() {
  MasterState& s = State();
  linkState.CategoryMenuLine = 1;
  for (bool rebuild = true;;) {
    if (rebuild) {
      s.MenuLines.assign(static_cast<size_t>(s.PickCapacity) + 2, "");
      s.MenuLines[1] = LinkTable.addEntry;
      ALISTDATA();
      OpenFiles();
      MARKLINKS();
    }
    rebuild = false;
    ShowMenuScreen(linkState.liveCategories, linkState.CurrentVehicle);
    s.CurrentLine = linkState.CategoryMenuLine;
    RunMenu();
    linkState.CategoryMenuLine = s.CurrentLine;
    if (s.ExitKey == prim::keys::kEsc.text()) {
      CLOSEDATA();
      return;
    }
    if (s.CurrentLine < 1 || static_cast<size_t>(s.CurrentLine) >= s.MenuLines.size()) continue;
    if (s.CurrentLine == 1 && s.ExitKey == widgets::kF4ExitKey) continue;
    linkState.CurrentCategory = frame::FitToWidth(s.MenuLines[static_cast<size_t>(s.CurrentLine)], frame::kNameWidth, false);
    if (s.ExitKey == widgets::kF4ExitKey)
      rebuild = AskAndDelete();
    else if (s.CurrentLine == 1)
      rebuild = Add();
    else
      rebuild = EnterOnCategory();
  }
}

// ---- the hooks of the core ----

// A new link is the chosen vehicle's; one made from a category line takes that category
// with its description, intervals and unit.
void PrepareLink() {
  MasterState& s = State();
  s.RecordFields[1] = linkState.CurrentVehicle;
  if (s.CurrentLine == 1) return;
  s.RecordFields[2] = linkState.CurrentCategory;
  AOPENDATA();
  const bool found = AFINDDATA();
  ACLOSEDATA();
  if (!found) return;
  for (size_t k = 4; k <= 7; ++k) s.RecordFields[k] = linkState.CategoryFields[k - 1];
}

// The vehicle and the category are the link's key: only a link added from the ADD entry has
// its category typed. Both rows are protected otherwise whatever the form file says, so that
// a change can never write a record under a key its index entry does not have.
void ProtectLinkForm() {
  MasterState& s = State();
  s.FieldTable[kVehicleRow].Protected = forms::kProtected;
  s.FieldTable[kCategoryRow].Protected = s.CurrentLine == 1 && s.AddMode == 1 ? 0 : forms::kProtected;
}

std::string ChosenLink() { return linkState.CurrentVehicle + linkState.CurrentCategory; }

}  // namespace

const MasterTable LinkTable = {
    .formName = "VELMVHCT",
    .files = &frame::kVehicleCategoryFile,
    .keyFieldName = "CATEGORY",
    .recordFieldBound = 10,
    .deleteField = 3,
    .addEntry = "-- ADD A CATEGORY --",
    .heading = "  CATEGORY UPDATE",
    .selectLine = "Select the category that you want to work with, or <ESC> to exit.",
    .deleteHint = "Use F4 to delete a category",
    .countTail = " categories in the file.",
    // rows: 1 title, 2 VEHICLE, 3 CATEGORY, 4 CATDESC, 5 DAYS, 6 MILES, 7 UNITS, 8 status
    .recordFieldOfRow = {0, 0, 1, 2, 4, 5, 6, 7, 0},
    .numberRows = kLinkNumbers,
    .newRecordRow = 0,
    .newRecordText = "",
    .highlightAddAfterRebuild = false,
    .statusRow = 8,
    .keyRows = 2,
    .silentFind = true,
    .prepareAdd = PrepareLink,
    .protectForm = ProtectLinkForm,
    .chosenKey = ChosenLink,
};

void VehicleCategoryMain() {
  MasterState& s = State();
  s = MasterState{};
  s.table = &LinkTable;
  linkState = LinkState{};
  StartCommon();
  linkState.CategoryFields.assign(static_cast<size_t>(kCategoryFieldBound) + 1, "");
  // A data file is made from its template only when it is surely absent: a look that failed
  // for another reason must never put an empty file over real data.
  for (const frame::DataFileSpec* f : {&frame::kVehicleFile, &frame::kCategoryFile, LinkTable.files})
    frame::CopyMissingFromTemplates(*f, frame::ShowTemplateError);
  s.Files = frame::FilePair(*LinkTable.files);
  linkState.VehicleMenuLine = 1;
  for (;;) {
    SLISTDATA();
    if (s.ListCount == 0) NoVehicles();
    ShowVehicleScreen();
    s.CurrentLine = linkState.VehicleMenuLine;
    RunMenu();
    linkState.VehicleMenuLine = s.CurrentLine;
    if (s.ExitKey == prim::keys::kEsc.text()) console::Chain(kMenuProgram);
    if (s.CurrentLine < 1 || s.CurrentLine > s.ListCount) continue;
    linkState.CurrentVehicle = s.MenuLines[static_cast<size_t>(s.CurrentLine)];
    CategoryLevel();
  }
}

}  // namespace masters
