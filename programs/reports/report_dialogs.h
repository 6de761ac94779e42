// The selection dialogs of a report: the pick lists, the summary question, the steps run in
// order with Esc leading back, and the box shown before a pass.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programs/reports/report_state.h"

namespace reports {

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

}  // namespace reports
