// A report program's state, its start and its clean-up.
#include "programs/reports/report_state.h"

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

ReportState::ReportState(const ReportDefinition& d)
    : def(d), ReportTitle(d.title), Table(d.reportIndex ? 5 : 4, MessagesOf(d)), Bar(d.progressRow) {}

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
