// The selection dialogs of a report.
#include "programs/reports/report_dialogs.h"

#include "frame/loaders.h"
#include "frame/notice.h"
#include "frame/startup.h"
#include "primitives/keys.h"
#include "primitives/mouse.h"
#include "widgets/picklist.h"

namespace reports {

// Asks the user what a report should cover and leaves the answers in the ReportState.
// RunSelections drives the steps back and forth on their true or false result. RunPick replaces
// one list in s.Choice and AskSummary sets s.SummaryOnly afresh, so either can be run again after
// the user has gone back.
void ShowPassBox(const std::string& text) {
  frame::PrintAt(10, 20, text);
  console::ShowCursor(false);
  frame::NoticeBox(8, 10, 13, 65);
}

int16_t RunPick(ReportState& s, PickKind kind, const PickTexts& texts) {
  frame::ShowWorking();
  // One element more than the capacity: the lists count from 1 and element 0 stays unused.
  std::vector<std::string> items(static_cast<size_t>(s.PickCapacity) + 1);
  int16_t itemCount = 0;
  if (kind == PickKind::kVehicles) {
    frame::LoadVehicleList(s.Table, s.PickCapacity, items, itemCount);
  } else {
    frame::LoadCategoryList(s.Table, s.PickCapacity, items, itemCount);
    frame::AddLinkCategories(s.Table, s.PickCapacity, items, itemCount);
  }
  if (itemCount == 0) {
    frame::ShowSetUpNotice(kind == PickKind::kVehicles
                               ? "       YOU MUST SET UP VEHICLES BEFORE REQUESTING REPORTS !"
                               : "      YOU MUST SET UP CATEGORIES BEFORE REQUESTING REPORTS !");
    ReturnToMenu(s);
  }
  std::vector<int16_t> picked(static_cast<size_t>(s.PickCapacity) + 1, 0);
  int16_t pickedCount = 0;
  console::Cls();
  console::ShowCursor(false);
  frame::PrintAt(1, 34, s.ReportTitle);
  for (int i = 0; i < 4; ++i) frame::PrintAt(3 + i, 9, texts[static_cast<size_t>(i)]);
  console::Locate(10, 25);
  prim::MouseSetPointerColors(-2, -2);
  prim::MouseShow();
  widgets::PickList(items, picked, pickedCount, s.ScreenSettings);
  prim::MouseHide();

  std::vector<std::string> chosen(1);
  // picked holds numbers into items: with picked[1] = 7, chosen[1] becomes items[7]. When nothing
  // is picked, chosen keeps just its unused element 0.
  for (int16_t i = 1; i <= pickedCount; ++i) chosen.push_back(items[static_cast<size_t>(picked[static_cast<size_t>(i)])]);
  if (kind == PickKind::kVehicles) {
    s.Choice.ChosenVehicles = chosen;
    s.Choice.ChosenVehicleCount = pickedCount;
    // Sized with the choice, so a chosen vehicle's number is also the index of its reading; a new
    // pick clears the earlier readings.
    s.HighestMileage.assign(static_cast<size_t>(pickedCount) + 1, 0.0);
  } else {
    s.Choice.ChosenCategories = chosen;
    s.Choice.ChosenCategoryCount = pickedCount;
  }
  return pickedCount;
}

void RunSelections(ReportState& s, const std::vector<SelectionStep>& steps) {
  size_t step = 0;
  while (step < steps.size()) {
    if (steps[step]()) {
      ++step;
    } else if (step == 0) {
      ReturnToMenu(s);
    } else {
      // Step 0 is handled above, which keeps the unsigned counter from wrapping below 0.
      --step;
    }
  }
}

bool AskSummary(ReportState& s, const char* question) {
  for (;;) {
    // Reset on every turn, so N needs no assignment and an earlier Y cannot survive. Other keys
    // redraw the question.
    s.SummaryOnly = 0;
    console::Cls();
    frame::PrintAt(10, 15, question);
    frame::PrintAt(11, 15, "                    (Y,N)");
    console::ShowCursor(false);
    frame::NoticeBox(8, 10, 13, 65);
    const std::string key = frame::WaitForKey();
    if (key == prim::keys::kEsc.text()) return false;
    if (key == "Y" || key == "y") {
      s.SummaryOnly = 1;
      return true;
    }
    if (key == "N" || key == "n") return true;
  }
}

}  // namespace reports
