// A report program's state, its start and its clean-up.
#include "programs/reports/report_state.h"

#include <algorithm>

#include "frame/startup.h"
#include "platform/dos/end_files.h"

namespace reports {
namespace {

frame::SlotMessages MessagesOf(const ReportDefinition& def) {
  return def.reportIndex ? frame::SlotMessages::kLibraryText : frame::SlotMessages::kErrorNumber;
}

// The report's own files, which do not outlive the run.
std::vector<const char*> RunFiles(const ReportDefinition& def) {
  std::vector<const char*> files = {def.workFile};
  if (def.reportIndex) files.push_back(def.reportIndex->ndxName);
  return files;
}

}  // namespace

void ChosenVehicleLookup::Build(const frame::RecordChoice& choice) {
  lines_.clear();
  // Element 0 is unused, so the last line number is the smaller of the count and the size less
  // one: a count of 5 with 4 elements gives 3. A negative count or an empty vector gives 0, and
  // the loop does nothing.
  const size_t last = std::min(static_cast<size_t>(std::max<int16_t>(choice.ChosenVehicleCount, 0)),
                               choice.ChosenVehicles.empty() ? 0 : choice.ChosenVehicles.size() - 1);
  for (size_t i = 1; i <= last; ++i) {
    std::string name = choice.ChosenVehicles[i];
    // For an all-blank name the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    name.erase(name.find_last_not_of(' ') + 1);
    lines_[name].push_back(static_cast<int16_t>(i));
  }
  built_ = true;
}

// The reference holds until the next Build, which clears the map.
const std::vector<int16_t>& ChosenVehicleLookup::Find(std::string_view name) const {
  const auto found = lines_.find(name);
  return found == lines_.end() ? none_ : found->second;
}

ReportState::ReportState(const ReportDefinition& d)
    : def(d), ReportTitle(d.title), Table(d.reportIndex ? 5 : 4, MessagesOf(d)), Bar(d.progressRow) {}

// ReturnToMenu runs this and a guard may run it again, so each file is looked for before it is
// deleted.
void CleanUp(ReportState& s) {
  frame::ReleaseSlots(s.Table);
  s.Out.Abandon();
  for (const char* name : RunFiles(s.def)) {
    if (console::FileExists(name)) console::DeleteFile(name);
    dos::KeepIfEndedHere(name);
  }
}

CleanUpGuard::~CleanUpGuard() { CleanUp(s_); }

void StartReport(ReportState& s) {
  // Listed before StartProgram, so that a program ended during its start is covered too.
  for (const char* name : RunFiles(s.def)) dos::DeleteIfEndedHere(name);
  frame::StartProgram(s.ScreenSettings, s.Config, s.PickCapacity);
  s.ReportTitle = s.def.title;
  s.Bar.ProgressRow = s.def.progressRow;
  frame::SetUpSlots(s.Table, s.def.reportIndex ? *s.def.reportIndex : frame::kHistoryByCategory);
}

void ReturnToMenu(ReportState& s) {
  CleanUp(s);
  console::Chain(kMenuProgram);
}

}  // namespace reports
