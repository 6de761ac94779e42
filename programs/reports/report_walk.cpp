// The report pass and its control break.
#include "programs/reports/report_walk.h"

#include <optional>

#include "frame/startup.h"
#include "platform/dbase/dbase.h"

namespace reports {

void ReadAhead(frame::SlotTable& t, int16_t firstSlot) {
  for (int16_t n = firstSlot; n <= t.SlotCount; ++n) {
    int16_t status = 0;
    if (t.Slot(n).dbfOpen) dbase::ReadAheadDBF(t.Slot(n).DbfHandle, status);
  }
}

void BeginReportPass(ReportState& s, int16_t firstSlot, const std::string& label) {
  s.GroupsOpen = false;
  s.PageNo = 1;
  s.LineCount = kNoPageYet;
  s.Out.Create(s.def.workFile);
  frame::OpenSlots(s.Table, firstSlot);
  ReadAhead(s.Table, firstSlot);
  s.Table.Fields.Clear();
  frame::ShowWorking();
  s.Bar.Draw(label);
  s.RecordsRead = 0;
  s.LastCategory.known = false;
  s.LinkUnits.clear();
  s.ChosenVehicles.Build(s.Choice);
}

namespace {

// The walk's next entry into the slot, as GETBYKEY with `mode` gives it: from the order of
// the report index written this run when the slot is that index's and the order is at hand,
// otherwise from the index file.
class WalkSteps {
 public:
  WalkSteps(ReportState& s, int16_t slot)
      : t_(s.Table),
        slot_(slot),
        order_(slot == kReportIndexSlot && !s.ReportIndexOrder.empty() ? &s.ReportIndexOrder : nullptr) {}

  void Step(int16_t mode) {
    t_.CurrentSlot = slot_;
    frame::FileSlot& slot = t_.Current();
    if (!order_) {
      slot.SearchMode = mode;
      frame::GETBYKEY(t_);
      return;
    }
    const std::vector<uint32_t>& order = *order_;
    if (next_ == order.size()) {
      t_.HitFlag = "N";
      return;
    }
    slot.RecordNumber = order[next_++];
    // The records read after this one, brought near while it is worked on.
    dbase::PrefetchREC(slot.DbfHandle, next_ < order.size() ? order[next_] : 0,
                       next_ + 1 < order.size() ? order[next_ + 1] : 0);
    frame::ReadFoundRecord(t_);
  }

 private:
  frame::SlotTable& t_;
  int16_t slot_;
  const std::vector<uint32_t>* order_;
  size_t next_ = 0;
};

}  // namespace

bool WalkSlot(ReportState& s, int16_t slot, int keyLength, bool filter, const std::function<void()>& onSelected) {
  frame::SlotTable& t = s.Table;
  t.CurrentSlot = slot;
  t.Current().SearchKey = std::string(static_cast<size_t>(keyLength), ' ');
  WalkSteps steps(s, slot);
  steps.Step(3);
  s.RecordsRead += 1;
  if (t.HitFlag != "H") return false;
  // FilterRecord's test, made once for the walk.
  std::optional<frame::RecordFilter> selection;
  if (filter) selection.emplace(s.Choice);
  for (;;) {
    if (!filter || selection->Selected(t, slot)) onSelected();
    steps.Step(1);
    if (t.HitFlag != "H") break;
    s.RecordsRead += 1;
    s.Bar.Advance(s.RecordsRead, t.Slot(slot).RecordCount);
  }
  return true;
}

void NothingToReport(ReportState& s) {
  // CleanUp closes the slots, closes the work file and deletes it.
  ReturnToMenu(s);
}

void EndReportPass(ReportState& s, int16_t firstSlot) {
  frame::CloseSlots(s.Table, firstSlot);
  s.Out.FormFeed();
  s.Out.Close();
}

void ControlBreak(bool& groupsOpen, std::initializer_list<GroupLevel> levels) {
  const GroupLevel* level = levels.begin();
  const size_t count = levels.size();
  size_t changed = 0;
  if (groupsOpen) {
    while (changed < count && level[changed].key == level[changed].group) ++changed;
    for (size_t i = count; i-- > changed;)
      if (level[i].close) level[i].close();
  }
  groupsOpen = true;
  for (size_t i = changed; i < count; ++i) level[i].group = level[i].key;
}

}  // namespace reports
