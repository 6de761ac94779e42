// The history program's start-up, its four levels (vehicle menu, category menu, date range,
// record menu) with the dispatch of the record menu's keys, and the error screen ERRORBOX.
#include "programs/history/velmhist.h"

#include "frame/config.h"
#include "frame/daterange.h"
#include "frame/notice.h"
#include "frame/record_dialogs.h"
#include "frame/startup.h"
#include "frame/templates.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "primitives/dosfile.h"
#include "primitives/keys.h"
#include "primitives/mouse.h"
#include "programs/history/hist_state.h"
#include "widgets/vertmenu.h"

namespace history {
namespace {

// Drives four nested levels: vehicle, category, date range and record menu, where Esc on a menu
// goes back one level or, from the vehicle menu, chains to the main menu. Each level leaves its
// choice in the one shared state record, and the list builders and the form routines read it from
// there instead of taking parameters. The record menu runs with the history pair open:
// BuildRecordMenu opens it, and every path that rebuilds the menu or leaves it closes the pair
// first.
constexpr const char* kMenuProgram = "VELMMENU";
constexpr int16_t kLowestRow = 21;
constexpr int16_t kListWidth = 20, kRecordWidth = 27;

HistoryState state;

void StartUp() {
  HistoryState& s = state;
  frame::ProgramConfig config;
  frame::StartProgram(s.ScreenSettings, config, s.PickCapacity);
  s.ConfigTitle = config.ConfigTitle;
  s.FieldTable.assign(1, forms::FieldRecord{});
  s.FormText = forms::FormText(0, 0);
  // One element more than the highest field number, so that field k sits at index k and element 0
  // stays unused.
  for (HistoryPair* p : {&s.S, &s.A, &s.I, &s.D}) p->Fields.assign(kFieldBound + 1, "");
  for (HistoryPair* p : {&s.S, &s.A, &s.I, &s.D}) {
    frame::CopyMissingFromTemplates(p->spec, frame::ShowTemplateError);
  }
  s.VehicleMenuLine = 1;
}

// The notice of a missing list, then the main menu.
[[noreturn]] void NothingToList(const std::string& line, const std::string& pressKeyLine) {
  state.KeyPressed = frame::ShowSetUpNotice(line, pressKeyLine);
  console::Chain(kMenuProgram);
}

void Heading(int headingColumn) {
  console::Cls();
  frame::PrintLineAt(1, 30, state.ConfigTitle);
  frame::PrintLineAt(2, headingColumn, "HISTORY FILE UPDATE");
}

// The menu call of every level; the chosen line goes back into `line`.
void RunMenu(int16_t& line, int16_t width) {
  HistoryState& s = state;
  prim::MouseSetPointerColors(-2, -2);
  prim::MouseShow();
  s.CallMode = widgets::kCallModal;
  s.AddMode = 0;
  int16_t lowestRow = kLowestRow;
  widgets::VertMenu(s.MenuLines, line, width, lowestRow, s.ExitKey, s.CallMode, s.ScreenSettings);
  prim::MouseHide();
}

bool Escaped() { return state.ExitKey == prim::keys::kEsc.text(); }

// The vehicle menu; false on Esc.
bool ChooseVehicle() {
  HistoryState& s = state;
  // Menu lines count from 1, hence the extra element. Assigning afresh also drops the lines of
  // whatever menu was shown before.
  s.MenuLines.assign(static_cast<size_t>(s.PickCapacity) + 1, "");
  SLISTDATA();
  if (s.ListCount == 0)
    NothingToList("    YOU MUST SET UP VEHICLES BEFORE ENTERING HISTORICAL DATA !", frame::kPressKeyToContinue);
  Heading(25);
  frame::PrintLineAt(4, 9, "Select the vehicle that you want to work with, or <ESC> to exit.");
  console::Locate(6, 25);
  RunMenu(s.VehicleMenuLine, kListWidth);
  if (Escaped()) return false;
  s.CurrentVehicle = s.MenuLines[static_cast<size_t>(s.VehicleMenuLine)];
  // Another vehicle may have a different category list, so the old cursor line is not carried
  // over.
  s.CategoryMenuLine = 1;
  return true;
}

// The category menu; false on Esc.
bool ChooseCategory() {
  HistoryState& s = state;
  s.MenuLines.assign(static_cast<size_t>(s.PickCapacity) + 1, "");
  // The order matters: MARKLINKS appends the pick mark to lines ALISTDATA has already stored, adds
  // linked categories missing from them, and then sorts the whole list.
  ALISTDATA();
  MARKLINKS();
  if (s.ListCount == 0)
    NothingToList("   YOU MUST SET UP CATEGORIES BEFORE ENTERING HISTORICAL DATA !",
                  "                  PRESS A KEY TO CONTINUE.");
  Heading(28);
  frame::PrintLineAt(3, 30, s.CurrentVehicle);
  frame::PrintLineAt(4, 9, "Select the category that you want to work with, or <ESC> to exit.");
  console::Locate(6, 25);
  RunMenu(s.CategoryMenuLine, kListWidth);
  if (Escaped()) return false;
  const std::string& line = s.MenuLines[static_cast<size_t>(s.CategoryMenuLine)];
  s.CurrentCategory = line.substr(0, frame::kNameWidth);
  // The mark, when present, is the character right after the name. The length is tested first
  // because an unmarked line may end there.
  s.LinkedFlag = line.size() > frame::kNameWidth && line[frame::kNameWidth] == kPickMark ? 1 : 0;
  return true;
}

void AskDates() {
  HistoryState& s = state;
  frame::DateRange range;
  frame::AskDateRange(range);  // whatever key confirmed the dates, the program goes on
  s.DateFrom = range.DateFrom;
  s.DateTo = range.DateTo;
  s.DateFromSet = range.DateFromSet;
  s.DateToSet = range.DateToSet;
  s.RecordMenuLine = 1;
}

void BuildRecordMenu() {
  HistoryState& s = state;
  // Element 0 is unused and element 1 is the add entry, so records start at 2: a capacity of 100
  // needs 102 elements, with records in 2 to 101.
  const size_t size = static_cast<size_t>(s.PickCapacity) + 2;
  s.MenuLines.assign(size, "");
  s.MenuRecordNumbers.assign(size, 0);
  s.MenuLines[1] = kAddEntry;
  DLISTDATA();
  // DLISTDATA closes the pair when it is done; it is opened again here because reading, adding,
  // changing and deleting all work on the open files.
  DOPENDATA();
}

void ShowRecordMenu() {
  HistoryState& s = state;
  Heading(28);
  frame::PrintLineAt(3, 30, s.CurrentVehicle);
  frame::PrintLineAt(4, 30, s.CurrentCategory);
  frame::PrintLineAt(5, 9, "Select the record that you want to work with, or <ESC> to exit.");
  frame::PrintLineAt(6, 25, "Use F4 to delete a record");
  if (s.ListOverflow == 1) {
    frame::PrintAt(23, 12, "ALL REQUESTED DATES COULD NOT BE DISPLAYED ON THIS MENU!");
    frame::PrintAt(24, 12, "TRY REDUCING THE NUMBER BY SUPPLYING BEGIN AND END DATES.");
  }
  console::Locate(7, 20);
  RunMenu(s.RecordMenuLine, kRecordWidth);
}

// A write of the history file needs both of its files open; otherwise the user is told and
// nothing is done.
bool FilesUsable() {
  HistoryState& s = state;
  if (s.D.usable) return true;
  s.ErrorText = std::string("no change possible: ") + s.D.spec.dbfName + " and " + s.D.spec.ndxName +
                " are not both open";
  ShowError(s.D.openStatus);
  return false;
}

// The delete question; true when the menu is to be rebuilt.
bool AskAndDelete(const std::string& line) {
  HistoryState& s = state;
  s.KeyPressed = frame::AskDeleteQuestion(line);
  if (s.KeyPressed != "Y" && s.KeyPressed != "y") return false;
  if (!FilesUsable()) return false;
  DELETEDATA();
  DCLOSEDATA();
  return true;
}

// Returns true even when the form was left with Esc, since ADDDATA reports no outcome; the menu is
// then simply rebuilt.
bool Add() {
  HistoryState& s = state;
  if (!FilesUsable()) return false;
  s.AddMode = 1;
  s.ModeText = kAddingText;
  ADDDATA();
  DCLOSEDATA();
  return true;
}

// Fetches the record directly by the number stored beside its menu line, without an index search.
// Esc returns before the write, so the edits stay in memory only and the menu is shown again with
// the files still open.
bool Change(size_t i) {
  HistoryState& s = state;
  if (!FilesUsable()) return false;
  s.D.SearchKey = s.CurrentVehicle + s.CurrentCategory + s.DateKey;
  s.D.HitFlag = "H";
  s.D.RecordNumber = s.MenuRecordNumbers[i];
  if (!DREADDATA()) return false;
  s.ModeText = kUpdatingText;
  EDITDATA();
  if (s.FormState.LastKey == prim::keys::kEsc.code()) return false;
  DWRITEDATA();
  DCLOSEDATA();
  return true;
}

// One round of the record menu: 0 redisplay, 1 rebuild, -1 back to the categories.
int RecordRound() {
  HistoryState& s = state;
  ShowRecordMenu();
  if (Escaped()) {
    DCLOSEDATA();
    return -1;
  }
  const size_t i = static_cast<size_t>(s.RecordMenuLine);
  // Guards the indexing of MenuLines and MenuRecordNumbers below, which have the same size.
  if (i < 1 || i >= s.MenuLines.size()) return 0;
  // The add entry is not a record, so there is nothing to delete.
  if (i == 1 && s.ExitKey == widgets::kF4ExitKey) return 0;
  const std::string line = s.MenuLines[i];
  // Turns the displayed date back into the stored form: "03-15-1998" gives "1998" + "03" + "15" =
  // "19980315". DELETEDATA compares it with the record's date field, and FILLFORM shows it on the
  // form.
  if (i != 1) s.DateKey = line.substr(6, 4) + line.substr(0, 2) + line.substr(3, 2);
  if (s.ExitKey == widgets::kF4ExitKey) return AskAndDelete(line) ? 1 : 0;
  if (i == 1) return Add() ? 1 : 0;
  return Change(i) ? 1 : 0;
}

}  // namespace

HistoryState& State() { return state; }

// Shows whatever the two error texts hold, so the caller must set both first; ShowError fills
// LibErrorText itself and needs only ErrorText.
void ERRORBOX(const std::string& advice) {
  state.KeyPressed = frame::ShowRecordErrorBox(state.ErrorText, state.LibErrorText, advice);
}

void ShowError(int16_t status) {
  dbase::ErrorMSG(status, state.LibErrorText);
  ERRORBOX(frame::ReorganizeAdvice(status));
}

// Takes YYYYMMDD. Comparing as text works because both sides have equal length, and a blank-padded
// day such as " 5" fails, a blank sorting before "0". Each part is tested by itself against its
// own range.
bool DatePassesCheck(const std::string& date) {
  if (date.size() != 8) return false;
  const std::string year = date.substr(0, 4), month = date.substr(4, 2), day = date.substr(6, 2);
  return day >= "01" && day <= "31" && month >= "01" && month <= "12" && year >= "1970" && year <= "2065";
}

void HistoryMain() {
  state = HistoryState{};
  StartUp();
  for (;;) {
    if (!ChooseVehicle()) console::Chain(kMenuProgram);
    while (ChooseCategory()) {
      AskDates();
      // Starting at 1 forces a build on first entry. A 0 shows the same lines again without
      // rereading the files, and -1 ends the loop and returns to the category menu.
      for (int round = 1; round >= 0;) {
        if (round == 1) BuildRecordMenu();
        round = RecordRound();
      }
    }
  }
}

}  // namespace history
