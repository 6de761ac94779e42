// The report pass: its start and end, the walk of a slot in key order, and the control break
// that closes and opens the groups as the walk goes.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "programs/reports/report_state.h"

namespace reports {

// GroupsOpen false, PageNo 1, LineCount 99, the work file created, OpenSlots from
// `firstSlot`, every SlotFields entry empty, the working banner, the label and the bar.
void BeginReportPass(ReportState& s, int16_t firstSlot, const std::string& label);
// Walks `slot` in key order from blanks of `keyLength`, calling `onSelected` for every record
// FilterRecord selects (or every record, with `filter` false). False when the index holds no
// key (nothing called). The report index written this run is walked in the order kept from
// its writing (ReportIndexOrder), the same entries its file gives, each record read as
// GETBYKEY reads it.
bool WalkSlot(ReportState& s, int16_t slot, int keyLength, bool filter, const std::function<void()>& onSelected);
// The empty index: the work file closed and deleted, the slots closed, the main menu.
[[noreturn]] void NothingToReport(ReportState& s);
// CloseSlots from `firstSlot`, the closing form feed, the work file closed.
void EndReportPass(ReportState& s, int16_t firstSlot);
// The passes only read their data files: the open data files from `firstSlot` on give their
// records from large blocks read ahead.
void ReadAhead(frame::SlotTable& t, int16_t firstSlot);

// One level of a report's groups: the record's key at that level, the open group's key, and
// what closes the group (its total line), if anything.
struct GroupLevel {
  const std::string& key;
  std::string& group;
  std::function<void()> close;
};
// The control break, levels outermost first: the first record opens every group; a new key
// at a level closes the groups from the innermost out to that level, then opens them anew
// with the record's keys.
void ControlBreak(bool& groupsOpen, std::initializer_list<GroupLevel> levels);

}  // namespace reports
