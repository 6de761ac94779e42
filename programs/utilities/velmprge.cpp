// VELMPRGE: vehicle choice, year entry, the warning, the marking pass over the history
// file in index order, and the hand-over to the reorganiser.
#include "programs/utilities/velmprge.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "frame/config.h"
#include "frame/loaders.h"
#include "frame/notice.h"
#include "frame/progress.h"
#include "frame/records.h"
#include "frame/slots.h"
#include "frame/startup.h"
#include "platform/console/console.h"
#include "primitives/keyboard.h"
#include "primitives/keys.h"
#include "primitives/mouse.h"
#include "primitives/strings.h"
#include "primitives/video.h"
#include "widgets/picklist.h"
#include "widgets/screen_settings.h"

namespace utilities {
namespace {

constexpr int16_t PickCapacity = 120;  // this program's own, whatever the hand-over file says
constexpr int16_t kHistorySlot = 4;
constexpr int16_t kSlotCount = 4;
constexpr const char* kMenuProgram = "VELMMENU";
constexpr const char* kReorganiser = "VELMREOR";

constexpr int16_t kYearRow = 10, kYearColumn = 38;
// 27 is 1 * 16 + 11, light cyan on blue; 112 below is 7 * 16 + 0, black on light grey.
constexpr int16_t kYearAttributeAfter = 27;    // 1Bh
constexpr int16_t kYearAttributeDuring = 112;  // 70h

// PickItems and PickedLines are numbered from 1, with element 0 unused, and PickedLines holds line
// numbers into PickItems. ChosenVehicles is an ordinary list of the names themselves, which the
// marking pass compares with.
struct PurgeState {
  widgets::ScreenSettings ScreenSettings;
  frame::ProgramConfig config;
  frame::SlotTable table{kSlotCount};
  std::vector<std::string> PickItems;
  int16_t PickItemCount = 0;
  std::vector<int16_t> PickedLines;
  int16_t PickedCount = 0;
  std::vector<std::string> ChosenVehicles;
  std::string PurgeYear;
};

std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

[[noreturn]] void BackToMenu(PurgeState& s) {
  frame::ReleaseSlots(s.table);
  console::Chain(kMenuProgram);
}

void StartUp(PurgeState& s) {
  frame::StartUp(s.ScreenSettings);
  frame::ShowWorking();
  frame::ReadConfig(s.config);  // read for the hand-over's sake; none of its lines is used
  frame::SetUpSlots(s.table);
}

[[noreturn]] void NoVehicles() {
  frame::ShowSetUpNotice("       YOU MUST SET UP VEHICLES BEFORE PURGEING FILES !");
  console::Chain(kMenuProgram);
}

// The vehicle list, loaded anew each time; chains to the main menu when nothing is chosen.
void ChooseVehicles(PurgeState& s) {
  frame::ShowWorking();
  // Esc at the year entry brings control back here, so the list and, below, the marks start
  // afresh.
  s.PickItems.assign(PickCapacity + 1, "");
  frame::LoadVehicleList(s.table, PickCapacity, s.PickItems, s.PickItemCount);
  if (s.PickItemCount == 0) NoVehicles();
  s.PickedLines.assign(PickCapacity + 1, 0);
  console::Cls();
  console::ShowCursor(false);
  frame::PrintAt(1, 34, "PURGE HISTORY FILE");
  frame::PrintAt(3, 9, "Select the vehicle(s) that you want to work with, or <ESC> to exit.");
  frame::PrintAt(4, 20, "Use the space bar to select/deselect one vehicle.");
  frame::PrintAt(5, 20, "Use F4 to select/deselect all vehicles.");
  frame::PrintAt(6, 10, "          Press [ESC] after making selections.  ");
  console::Locate(10, 25);
  prim::MouseSetPointerColors(-2, -2);
  prim::MouseShow();
  s.PickedCount = 0;
  widgets::PickList(s.PickItems, s.PickedLines, s.PickedCount, s.ScreenSettings);
  prim::MouseHide();
  if (s.PickedCount <= 0) BackToMenu(s);
  s.ChosenVehicles.clear();
  for (int16_t i = 1; i <= s.PickedCount; ++i) {
    // If PickedLines[1] is 3, the first name taken is PickItems[3].
    s.ChosenVehicles.push_back(s.PickItems[static_cast<size_t>(s.PickedLines[static_cast<size_t>(i)])]);
  }
}

void DrawYearScreen() {
  console::Cls();
  console::ShowCursor(false);
  frame::PrintAt(1, 31, "PURGE HISTORY FILE");
  frame::PrintAt(15, 12, "             Enter the LATEST YEAR to purge.");
  frame::PrintAt(16, 12, "All records before and including this year will be dropped.");
  frame::PrintAt(9, 17, "  ENTER THE PURGE YEAR (2 digits)");
  frame::NoticeBox(8, 5, 11, 75);
}

// The year entry: true with PurgeYear set after Enter on a field that holds a year of one
// or two digits, false after Esc; anything else draws the screen again.
bool EnterYear(PurgeState& s) {
  for (;;) {
    DrawYearScreen();
    // A refused entry is not offered again: each try starts with three blanks.
    std::string field = "   ";
    int16_t length = 0, mode = prim::kEditNewField;
    prim::EditField(field, length, mode, 0, 0, kYearAttributeAfter, kYearAttributeDuring, kYearRow, kYearColumn);
    if (mode == prim::keys::kEsc.code()) return false;
    // The check comes before CenturyRule85, which would turn any text into some year.
    if (mode == prim::keys::kEnter.code() && IsPurgeYearEntry(field)) {
      s.PurgeYear = CenturyRule85(field);
      return true;
    }
  }
}

// Returns on Y; N goes back to the main menu.
void ConfirmPurge(PurgeState& s) {
  console::Cls();
  console::ShowCursor(false);
  frame::PrintAt(8, 15, "       RECORDS WILL BE DELETED ! ! !");
  frame::PrintAt(9, 15, "       DO YOU WANT TO CONTINUE ?  Y,N");
  frame::NoticeBox(5, 6, 11, 65);
  console::Locate(7, 21);
  console::ShowCursor(false);
  prim::PrintAtCursorOnPage("  * *    W A R N I N G !    * *  ", prim::AttrFromColors(16, 7), prim::kActivePage);
  // Nothing has been marked in the history file up to here, so N leaves its records as they were.
  if (!frame::AnswerYes()) BackToMenu(s);
}

// One history record as GETBYKEY left it in the slot's fields: marked and written back
// when it is to be purged.
void MarkIfPurged(PurgeState& s) {
  frame::SlotTable& t = s.table;
  const std::string& vehicle = t.Fields(kHistorySlot, frame::HistoryRecord::kVEHICLE);
  const std::string& date = t.Fields(kHistorySlot, frame::HistoryRecord::kDATE);
  if (!CheckPurgeRecord(vehicle, date, s.PurgeYear, s.ChosenVehicles)) return;
  // DELETE is no part of the history key (VEHICLE, CATEGORY, DATE), so setting it does not disturb
  // the index walk under way.
  t.Fields.Set(kHistorySlot, frame::HistoryRecord::kDELETE, frame::kDeletedMark);
  frame::WriteSlotRecord(t);
}

// Visits the history records in index order: a blank key with mode 3 finds the first, mode 1 the
// following ones, until there is no hit.
void MarkingPass(PurgeState& s) {
  frame::SlotTable& t = s.table;
  frame::OpenSlots(t, kHistorySlot);
  frame::ClearSlotFields(t);
  t.CurrentSlot = kHistorySlot;
  frame::ShowWorking();
  frame::ProgressBar bar(20);
  bar.Draw("PASS 1 OF 1");
  double visited = 0;
  // Taken after CurrentSlot is set, since Current() gives the slot chosen there.
  frame::FileSlot& slot = t.Current();
  const double total = slot.RecordCount;
  slot.SearchKey = std::string(static_cast<size_t>(slot.spec.keyLength), ' ');
  slot.SearchMode = 3;
  frame::GETBYKEY(t);
  visited += 1;
  // An empty index ends the pass here, before any record's fields are looked at.
  if (t.HitFlag != "H") return;
  MarkIfPurged(s);
  for (;;) {
    slot.SearchMode = 1;
    frame::GETBYKEY(t);
    if (t.HitFlag != "H") return;
    visited += 1;
    bar.Advance(visited, total);
    MarkIfPurged(s);
  }
}

// The history slot is closed before the reorganiser starts, and the word in the file makes that
// program take all its files without asking. Chain comes last because it does not return.
[[noreturn]] void HandOver(PurgeState& s) {
  frame::CloseSlots(s.table, kHistorySlot);
  console::TextFile out;
  out.Open(kPurgeHandOverFile, console::FileMode::kOutput);
  out.WriteLine(kPurgeHandOverWord);
  out.Close();
  console::Chain(kReorganiser);
}

}  // namespace

// "7" becomes "007", then "07", and gives "2007"; "86" gives "1986"; "85" is not above "85" and
// gives "2085".
std::string CenturyRule85(const std::string& typed) {
  std::string text = typed;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  text = "00" + prim::StripBlanksOutsideQuotes(text);
  const std::string yy = text.substr(text.size() - 2);
  return (yy > "85" ? "19" : "20") + yy;
}

// An empty field must be refused, since CenturyRule85 would make "2000" of it. With the blanks
// dropped, " 9 " passes as "9", while "123" and "-5" do not.
bool IsPurgeYearEntry(const std::string& typed) {
  const std::string digits = prim::StripBlanksOutsideQuotes(typed);
  if (digits.empty() || digits.size() > 2) return false;
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool CheckPurgeRecord(const std::string& vehicle, const std::string& date, const std::string& PurgeYear,
                      const std::vector<std::string>& ChosenVehicles) {
  // Text order equals number order for four-digit years: with PurgeYear "1999", "19990315" goes on
  // to the name test and "20000101" is kept. An empty or blank date sorts before any year and so
  // counts as old.
  if (date.substr(0, 4) > PurgeYear) return false;
  const std::string name = TrimRight(vehicle);
  return std::any_of(ChosenVehicles.begin(), ChosenVehicles.end(),
                     [&](const std::string& chosen) { return TrimRight(chosen) == name; });
}

void PurgeMain() {
  PurgeState s;
  StartUp(s);
  // Esc at the year entry leads back to the vehicle choice; the warning lies outside the loop, so
  // N there goes to the menu instead.
  do {
    ChooseVehicles(s);
  } while (!EnterYear(s));
  ConfirmPurge(s);
  MarkingPass(s);
  HandOver(s);
}

}  // namespace utilities
