// The master program's start-up, its menu build and menu screen, the dispatch of the menu's
// keys (Esc, F4 with the delete question, Enter on the ADD entry or on a record) and the
// error screen ERRORBOX.
#include "programs/masters/master_program.h"

#include "frame/config.h"
#include "frame/notice.h"
#include "frame/record_dialogs.h"
#include "frame/startup.h"
#include "frame/templates.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "primitives/dosfile.h"
#include "primitives/keys.h"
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

// The one instance behind State(). The record and form routines share it, so a value set here,
// such as AddMode, steers what they do later.
MasterState state;

// Needs state.table set. The template copy comes before the first BuildMenu, which opens the
// files.
void StartUp() {
  MasterState& s = state;
  StartCommon();
  console::Cls();
  s.Files = frame::FilePair(*s.table->files);
  frame::CopyMissingFromTemplates(*s.table->files, frame::ShowTemplateError);
}

void BuildMenu() {
  MasterState& s = state;
  // Element 0 stays unused, 1 is the ADD entry and records start at 2: a capacity of 100 gives 102
  // elements, with records in 2 to 101.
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
  s.Files.SearchKey = s.MenuLines[static_cast<size_t>(s.CurrentLine)];
  FINDDATA();
  if (s.HitFlag != "H") {
    s.ErrorText = "no record found for key " + s.Files.SearchKey;
    ShowError(s.Files.NdxStatus);
    return false;
  }
  return ChangeFound();
}

// One menu round; true when the list is to be built again.
bool Dispatch() {
  MasterState& s = state;
  if (s.ExitKey == prim::keys::kEsc.text()) {
    CLOSEDATA();
    console::Chain(kMenuProgram);
  }
  // Must come before the general F4 test, or the delete question would be asked about the ADD
  // entry.
  if (s.CurrentLine == 1 && s.ExitKey == widgets::kF4ExitKey) return false;
  if (s.ExitKey == widgets::kF4ExitKey) return AskAndDelete();
  if (s.CurrentLine == 1) return Add();
  return Change();
}

}  // namespace

MasterState& State() { return state; }

// One key row gives 2, the first key row itself; two key rows give 2 + 2 - 1 = 3.
int16_t LastKeyRow() { return static_cast<int16_t>(kKeyRow + state.table->keyRows - 1); }

const frame::PairMessages& PairMessages() {
  static const frame::PairMessages messages{frame::RecordProgramText,
                                            [](frame::PairStep, const std::string& text, int16_t status) {
                                              // Set first, because ShowError ends in ERRORBOX,
                                              // which displays ErrorText.
                                              state.ErrorText = text;
                                              ShowError(status);
                                            }};
  return messages;
}

void StartCommon() {
  MasterState& s = state;
  frame::ProgramConfig config;
  frame::StartProgram(s.ScreenSettings, config, s.PickCapacity);
  s.ConfigTitle = config.ConfigTitle;
  s.FieldTable.assign(1, forms::FieldRecord{});
  s.FormText = forms::FormText(0, 0);
  // One element more than the bound, so that a field number is used directly as the index.
  s.RecordFields.assign(static_cast<size_t>(s.table->recordFieldBound) + 1, "");
}

// Opens the data file and the index and measures the data file; each failure is shown and
// the next step still runs.
void OpenFiles() { frame::OpenPair(state.Files, PairMessages()); }

void ShowMenuScreen(double count, const std::string& row3) {
  MasterState& s = state;
  const MasterTable& t = *s.table;
  console::Cls();
  frame::PrintLineAt(1, 30, s.ConfigTitle);
  frame::PrintLineAt(2, 28, t.heading);
  if (!row3.empty()) {
    frame::PrintLineAt(3, 30, row3);
  }
  frame::PrintLineAt(4, 9, t.selectLine);
  frame::PrintLineAt(5, 25, t.deleteHint);
  frame::PrintAt(24, 22, "There are " + console::NumberItem(count) + t.countTail);
}

void RunMenu() {
  MasterState& s = state;
  console::Locate(kMenuTop, kMenuLeft);
  prim::MouseSetPointerColors(-2, -2);
  prim::MouseShow();
  // Set anew for each menu, since the form dialogue uses the same CallMode.
  s.CallMode = widgets::kCallModal;
  s.AddMode = 0;
  int16_t lowestRow = kMenuLowestRow;
  widgets::VertMenu(s.MenuLines, s.CurrentLine, kMenuWidth, lowestRow, s.ExitKey, s.CallMode,
                    s.ScreenSettings);
  prim::MouseHide();
}

bool ChangeFound() {
  MasterState& s = state;
  if (!s.recordRead) return false;
  s.ModeText = kUpdatingText;
  EDITDATA();
  if (s.FormState.LastKey == prim::keys::kEsc.code()) return false;
  WRITEDATA();
  CLOSEDATA();
  return true;
}

// A change of the files needs both open; otherwise the user is told and nothing is done.
bool FilesUsable() {
  MasterState& s = state;
  if (s.Files.usable) return true;
  s.ErrorText = std::string("no change possible: ") + s.Files.spec.dbfName + " and " + s.Files.spec.ndxName + " are not both open";
  ShowError(s.Files.openStatus);
  return false;
}

bool AskAndDelete() {
  MasterState& s = state;
  s.KeyPressed = frame::AskDeleteQuestion(s.MenuLines[static_cast<size_t>(s.CurrentLine)]);
  // Any answer but Y or y leaves the files open and the list as it is.
  if (s.KeyPressed != "Y" && s.KeyPressed != "y") return false;
  if (!FilesUsable()) return false;
  DELETEDATA();
  CLOSEDATA();
  return true;
}

bool Add() {
  MasterState& s = state;
  // ListCount leaves out the ADD entry: with a capacity of 100, an add is accepted at 99 listed
  // records and refused at 100.
  if (s.PickCapacity <= s.ListCount) return false;
  if (!FilesUsable()) return false;
  // Opens the key row for typing, turns on the duplicate test and keeps FINDDATA quiet about a key
  // not found. The next RunMenu resets it.
  s.AddMode = 1;
  s.ModeText = kAddingText;
  ADDDATA();
  CLOSEDATA();
  // True even after Esc in the form, because the files are now closed and only a rebuild reopens
  // them.
  return true;
}

void ERRORBOX(const std::string& advice) {
  state.KeyPressed = frame::ShowRecordErrorBox(state.ErrorText, state.LibErrorText, advice);
}

void ShowError(int16_t status) {
  dbase::ErrorMSG(status, state.LibErrorText);
  ERRORBOX(frame::ReorganizeAdvice(status));
}

void RunMasterProgram(const MasterTable& table) {
  state = MasterState{};
  state.table = &table;
  StartUp();
  for (bool rebuild = true;;) {
    if (rebuild) BuildMenu();
    // RecordCount includes records marked deleted: 40 records with 3 marked show as 37, even when
    // the menu is too small to list them all.
    ShowMenuScreen(state.Files.RecordCount - state.DeletedCount, "");
    RunMenu();
    rebuild = Dispatch();
  }
}

}  // namespace masters
