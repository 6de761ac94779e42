// The first passes: the report index rebuild and the highest-mileage scan.
#include "programs/reports/first_passes.h"

#include <functional>

#include "frame/startup.h"
#include "platform/dbase/dbase.h"
#include "programs/reports/report_dialogs.h"
#include "programs/reports/report_layout.h"
#include "programs/reports/report_walk.h"

namespace reports {
namespace {

std::string LibraryText(int16_t status) {
  std::string text;
  dbase::ErrorMSG(status, text);
  return text;
}

// The numbers of the named fields in the slot's file, 0 for a name no field has exactly (it
// is then looked up by name at each read, which tells its failure).
std::vector<int16_t> FieldNumbers(const frame::FileSlot& slot, const std::vector<const char*>& names) {
  std::vector<int16_t> numbers(names.size(), 0);
  for (int16_t k = 1; k <= slot.FieldCount; ++k) {
    std::string name, type;
    int16_t status = 0, width = 0, decimals = 0;
    dbase::ReturnSTR(slot.DbfHandle, status, k, name, type, width, decimals);
    for (size_t i = 0; status == 0 && i < names.size(); ++i)
      if (numbers[i] == 0 && name == names[i]) numbers[i] = k;
  }
  return numbers;
}

// One record by number into the slot's buffer and the named fields out of it, with the
// messages of the first passes. False when the record is to be passed over.
bool ReadFields(ReportState& s, frame::FileSlot& slot, double record, const std::vector<const char*>& names,
                const std::vector<int16_t>& numbers, std::vector<std::string>& values) {
  int16_t status = 0;
  dbase::GetREC(slot.DbfHandle, status, record, slot.RecordBuffer);
  if (status != 0) {
    // The buffer still holds the record before: its fields must not be taken for this one.
    frame::ShowProgramError(LibraryText(status) + "-GetREC in REORG ");
    return false;
  }
  values.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    status = 0;
    dbase::GetFLD(slot.DbfHandle, status, numbers[i], names[i], values[i], slot.RecordBuffer);
    if (status != 0) {
      frame::ShowProgramError(LibraryText(status) + "-GetFLD in REORG-" + names[i]);
      return false;
    }
  }
  return true;
}

// A first pass: its box and bar, then every physical record of the slot by number, its named
// fields handed to `onRecord` (a record that cannot be read is passed over), the bar advanced
// for each; the slot open for the pass only. `fromEmpty`: the slot's index is opened in its
// starting-empty form.
void EveryRecord(ReportState& s, int16_t slotNumber, const char* box, bool fromEmpty,
                 const std::vector<const char*>& names,
                 const std::function<void(double, const std::vector<std::string>&)>& onRecord) {
  console::Cls();
  ShowPassBox(box);
  s.Bar.Draw("PASS 1 OF 2");
  frame::SlotTable& t = s.Table;
  t.CurrentSlot = slotNumber;
  frame::FileSlot& slot = t.Current();
  if (fromEmpty) slot.NdxOption2 = 6;
  frame::OpenSlot(t);
  if (fromEmpty) slot.NdxOption2 = 0;
  ReadAhead(t, slotNumber);
  const double count = slot.RecordCount;
  const std::vector<int16_t> numbers = FieldNumbers(slot, names);
  std::vector<std::string> values;
  for (double r = 1; r <= count; ++r) {
    s.Bar.Advance(r, count);
    if (ReadFields(s, slot, r, names, numbers, values)) onRecord(r, values);
  }
  t.CurrentSlot = slotNumber;
  frame::CloseSlot(t);
}

}  // namespace

void BuildReportIndex(ReportState& s) {
  frame::FileSlot& slot = s.Table.Slot(kReportIndexSlot);
  const bool byVendor = s.def.reportIndex == &frame::kHistoryByVendor;
  const std::vector<const char*> names =
      byVendor ? std::vector<const char*>{"VENDOR", "CATEGORY", "VEHICLE", "DATE"}
               : std::vector<const char*>{"CATEGORY", "VEHICLE", "DATE"};
  // The keys are gathered and the index written whole once the file is read: it is made
  // for this run and thrown away after it. Its file is opened in its starting-empty form, so
  // no key of an earlier run (a copy of the template that failed, an index left behind) can
  // stay in it.
  dbase::NdxBulk keys(slot.spec.keyLength);
  s.ReportIndexOrder.clear();
  EveryRecord(s, kReportIndexSlot, "    INDEX IS BEING BUILT    ", true, names,
              [&](double r, const std::vector<std::string>& values) {
                slot.SearchKey.clear();
                for (const std::string& v : values) slot.SearchKey += v;
                const int16_t status = keys.Add(slot.SearchKey, static_cast<uint32_t>(r));
                if (status != 0) frame::ShowProgramError(LibraryText(status) + "-ADDKEY -" + slot.SearchKey);
              });
  const int16_t status = keys.Write(slot.spec.ndxName, slot.spec.keyExpression, true);
  if (status != 0) {
    frame::ShowProgramError(LibraryText(status) + "-ADDKEY -" + slot.spec.ndxName);
  } else {
    slot.NdxOpenMode = 0;  // written whole a moment ago: the pass's open need not walk it again
    s.ReportIndexOrder = keys.SortedRecords();
  }
}

void ScanHighestMileage(ReportState& s) {
  s.ChosenVehicles.Build(s.Choice);
  EveryRecord(s, kHistorySlot, "GETTING HIGHEST MILEAGE FOR EACH VEHICLE", false, {"VEHICLE", "MILEAGE"},
              [&](double, const std::vector<std::string>& values) {
                const double mileage = NumberOf(values[1]);
                for (int16_t i : ChosenVehicleIndexes(s, values[0])) {
                  double& highest = s.HighestMileage[static_cast<size_t>(i)];
                  if (highest < mileage) highest = mileage;
                }
              });
}

double HighestMileageOf(const ReportState& s, const std::string& vehicle) {
  const std::vector<int16_t>& chosen = ChosenVehicleIndexes(s, vehicle);
  return chosen.empty() ? 0 : s.HighestMileage[static_cast<size_t>(chosen.front())];
}

}  // namespace reports
