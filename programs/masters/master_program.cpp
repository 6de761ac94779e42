// The master program's start-up, its menu build and menu screen, the dispatch of the menu's
// keys (Esc, F4 with the delete question, Enter on the ADD entry or on a record) and the
// error screen ERRORBOX.
#include "programs/masters/master_program.h"

#include "frame/config.h"
#include "frame/record_dialogs.h"
#include "frame/startup.h"
#include "frame/templates.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "primitives/dosfile.h"
#include "primitives/mouse.h"
#include "primitives/rect.h"
#include "primitives/video.h"
#include "programs/masters/master_state.h"
#include "widgets/vertmenu.h"

namespace masters {
namespace {

constexpr const char* kMenuProgram = "VELMMENU";
constexpr int16_t kMenuWidth = 20;
constexpr int16_t kMenuLowestRow = 21;
constexpr int16_t kMenuTop = 6, kMenuLeft = 25;

MasterState state;

void StartUp() {
  MasterState& s = state;
  StartCommon();
  console::Cls();
  s.DbfName = s.table->dbfName;
  s.NdxName = s.table->ndxName;
  CreateMissingFiles(s.DbfName, s.table->dbfTemplate, s.NdxName, s.table->ndxTemplate);
}

void BuildMenu() {
  MasterState& s = state;
  s.MenuLines.assign(static_cast<size_t>(s.PickCapacity) + 2, "");
  s.MenuLines[1] = s.table->addEntry;
  OpenFiles();
  LISTDATA();
  if (s.table->highlightAddAfterRebuild) s.CurrentLine = 1;
}

bool Change() {
  MasterState& s = state;
  if (!FilesUsable()) return false;
  console::Locate(10, 20);
  s.SearchKey = s.MenuLines[static_cast<size_t>(s.CurrentLine)];
  FINDDATA();
  if (s.HitFlag != "H") {
    s.ErrorText = "no record found for key " + s.SearchKey;
    ShowError(s.NdxStatus);
    return false;
  }
  if (!s.recordRead) return false;
  s.ModeText = kUpdatingText;
  EDITDATA();
  if (s.FormState.LastKey == kEscKey) return false;
  WRITEDATA();
  CLOSEDATA();
  return true;
}

// One menu round; true when the list is to be built again.
bool Dispatch() {
  MasterState& s = state;
  if (s.ExitKey == "\x1B") {
    CLOSEDATA();
    console::Chain(kMenuProgram);
  }
  if (s.CurrentLine == 1 && s.ExitKey == "F4") return false;
  if (s.ExitKey == "F4") return AskAndDelete();
  if (s.CurrentLine == 1) return Add();
  return Change();
}

}  // namespace

MasterState& State() { return state; }

int16_t LastKeyRow() { return static_cast<int16_t>(kKeyRow + state.table->keyRows - 1); }

// A data file is made from its template only when it is surely absent: a look that failed
// for another reason must never put an empty file over real data.
void CreateMissingFiles(const std::string& dbfName, const std::string& dbfTemplate, const std::string& ndxName,
                        const std::string& ndxTemplate) {
  frame::CopyMissingFromTemplates(dbfName, dbfTemplate, ndxName, ndxTemplate,
                                  frame::ShowTemplateError);
}

void StartCommon() {
  MasterState& s = state;
  frame::ProgramConfig config;
  frame::StartProgram(s.ScreenSettings, config, s.PickCapacity);
  s.ConfigTitle = config.ConfigTitle;
  s.FieldTable.assign(1, forms::FieldRecord{});
  s.FormText = forms::FormText(0, 0);
  s.RecordFields.assign(static_cast<size_t>(s.table->recordFieldBound) + 1, "");
}

// Opens the data file and the index and measures the data file; each failure is shown and
// the next step still runs.
void OpenFiles() {
  MasterState& s = state;
  const MasterTable& t = *s.table;
  s.filesUsable = true;
  s.openStatus = 0;
  s.DbfHandle = 0;
  s.DbfStatus = 0;
  OpenDBF(s.DbfHandle, s.DbfStatus, s.DbfName, 3, 0);
  s.dbfOpen = s.DbfStatus == 0;
  if (s.DbfStatus != 0) {
    s.filesUsable = false;
    s.openStatus = s.DbfStatus;
    s.ErrorText = "error " + console::NumberText(s.DbfStatus) + " on .DBF open for " + s.DbfName;
    ShowError(s.DbfStatus);
  }
  s.NdxHandle = 0;
  s.NdxStatus = 0;
  OpenNDX(s.NdxHandle, s.NdxStatus, s.NdxName, 3, 1, t.keyExpression, t.keyLength, 0, 0);
  s.ndxOpen = s.NdxStatus == 0;
  if (s.NdxStatus != 0) {
    if (s.filesUsable) s.openStatus = s.NdxStatus;
    s.filesUsable = false;
    s.ErrorText = "error " + console::NumberText(s.NdxStatus) + " on .NDX open for " + s.NdxName;
    ShowError(s.NdxStatus);
  }
  int16_t status = 0, headerLength = 0, version = 0;
  std::string updated;
  s.RecordCount = 0;
  s.FieldCount = 0;
  s.RecordLength = 0;
  StatusDBF(s.DbfHandle, status, headerLength, version, s.RecordCount, s.FieldCount, s.RecordLength,
            updated);
  if (status != 0) {
    if (s.filesUsable) s.openStatus = status;
    s.filesUsable = false;
    s.RecordCount = 0;
    s.FieldCount = 0;
    s.RecordLength = 0;
    s.ErrorText = "error " + console::NumberText(status) + " in StatusDBF for " + s.DbfName;
    ShowError(status);
  }
}


void ShowMenuScreen(double count, const std::string& row3) {
  MasterState& s = state;
  const MasterTable& t = *s.table;
  console::Cls();
  console::Locate(1, 30);
  console::PrintLine(s.ConfigTitle);
  console::Locate(2, 28);
  console::PrintLine(t.heading);
  if (!row3.empty()) {
    console::Locate(3, 30);
    console::PrintLine(row3);
  }
  console::Locate(4, 9);
  console::PrintLine(t.selectLine);
  console::Locate(5, 25);
  console::PrintLine(t.deleteHint);
  console::Locate(24, 22);
  console::Print("There are " + console::NumberItem(count) + t.countTail);
}

void RunMenu() {
  MasterState& s = state;
  console::Locate(kMenuTop, kMenuLeft);
  prim::MouseSetPointerColors(-2, -2);
  prim::MouseShow();
  s.CallMode = widgets::kCallModal;
  s.AddMode = 0;
  int16_t lowestRow = kMenuLowestRow;
  widgets::VertMenu(s.MenuLines, s.CurrentLine, kMenuWidth, lowestRow, s.ExitKey, s.CallMode,
                    s.ScreenSettings);
  prim::MouseHide();
}

// A change of the files needs both open; otherwise the user is told and nothing is done.
bool FilesUsable() {
  MasterState& s = state;
  if (s.filesUsable) return true;
  s.ErrorText = "no change possible: " + s.DbfName + " and " + s.NdxName + " are not both open";
  ShowError(s.openStatus);
  return false;
}

bool AskAndDelete() {
  MasterState& s = state;
  s.KeyPressed = frame::AskDeleteQuestion(s.MenuLines[static_cast<size_t>(s.CurrentLine)]);
  if (s.KeyPressed != "Y" && s.KeyPressed != "y") return false;
  if (!FilesUsable()) return false;
  DELETEDATA();
  CLOSEDATA();
  return true;
}

bool Add() {
  MasterState& s = state;
  if (s.PickCapacity <= s.ListCount) return false;
  if (!FilesUsable()) return false;
  s.AddMode = 1;
  s.ModeText = kAddingText;
  ADDDATA();
  CLOSEDATA();
  return true;
}

void ERRORBOX(const std::string& advice) {
  state.KeyPressed = frame::ShowRecordErrorBox(state.ErrorText, state.LibErrorText, advice);
}

void ShowError(int16_t status) {
  ErrorMSG(status, state.LibErrorText);
  ERRORBOX(frame::ReorganizeAdvice(status));
}

void RunMasterProgram(const MasterTable& table) {
  state = MasterState{};
  state.table = &table;
  StartUp();
  for (bool rebuild = true;;) {
    if (rebuild) BuildMenu();
    ShowMenuScreen(state.RecordCount - state.DeletedCount, "");
    RunMenu();
    rebuild = Dispatch();
  }
}

}  // namespace masters
