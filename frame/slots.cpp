// The file-slot table: set-up with the data files made from their templates, open and
// close, key search, record and field reads and the write-back of a record in place.
#include "frame/slots.h"

#include "frame/startup.h"
#include "frame/templates.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "primitives/dosfile.h"

namespace frame {

// --- SlotFields -------------------------------------------------------------------------------

SlotFields::SlotFields(int16_t slotCount)
    : rows_(static_cast<size_t>(slotCount < 0 ? 0 : slotCount) + 1,
            std::vector<std::string>(static_cast<size_t>(MaxFields) + 1)) {}

const std::string& SlotFields::operator()(int16_t slot, int16_t field) const {
  if (slot < 1 || field < 1 || static_cast<size_t>(slot) >= rows_.size()) return empty_;
  const auto& row = rows_[static_cast<size_t>(slot)];
  if (static_cast<size_t>(field) >= row.size()) return empty_;
  return row[static_cast<size_t>(field)];
}

void SlotFields::Set(int16_t slot, int16_t field, const std::string& value) {
  if (std::string* entry = Entry(slot, field)) *entry = value;
}

std::string* SlotFields::Entry(int16_t slot, int16_t field) {
  if (slot < 1 || field < 1 || static_cast<size_t>(slot) >= rows_.size()) return nullptr;
  auto& row = rows_[static_cast<size_t>(slot)];
  if (static_cast<size_t>(field) >= row.size()) return nullptr;
  return &row[static_cast<size_t>(field)];
}

void SlotFields::Clear() {
  for (size_t slot = 1; slot < rows_.size(); ++slot) ClearSlot(static_cast<int16_t>(slot));
}

void SlotFields::ClearSlot(int16_t slot) {
  if (slot < 1 || static_cast<size_t>(slot) >= rows_.size()) return;
  for (std::string& entry : rows_[static_cast<size_t>(slot)]) entry.clear();
}

int16_t SlotFields::FieldBound(int16_t slot) const {
  if (slot < 1 || static_cast<size_t>(slot) >= rows_.size()) return 0;
  return static_cast<int16_t>(rows_[static_cast<size_t>(slot)].size() - 1);
}

void SlotFields::MakeRoom(int16_t slot, int16_t fieldCount) {
  if (slot < 1 || static_cast<size_t>(slot) >= rows_.size()) return;
  auto& row = rows_[static_cast<size_t>(slot)];
  if (fieldCount > 0 && static_cast<size_t>(fieldCount) >= row.size()) row.resize(static_cast<size_t>(fieldCount) + 1);
}

// --- SlotTable --------------------------------------------------------------------------------

SlotTable::SlotTable(int16_t slotCount, SlotMessages messageForm)
    : SlotCount(slotCount < 0 ? 0 : slotCount),
      messages(messageForm),
      Slots(static_cast<size_t>(SlotCount) + 1),
      Fields(SlotCount) {}

FileSlot& SlotTable::Slot(int16_t slot) {
  if (slot < 1 || slot > SlotCount) {
    spare_ = FileSlot{};
    return spare_;
  }
  return Slots[static_cast<size_t>(slot)];
}

FileSlot& SlotTable::Current() { return Slot(CurrentSlot); }

namespace {

std::string LibraryText(int16_t status) {
  std::string text;
  dbase::ErrorMSG(status, text);
  return text;
}

std::string Numbered(int16_t status) { return "error " + console::NumberText(status); }

// The lines an error screen adds for a damaged index: the library's text (unless the
// message holds it already) and what to do about it.
std::vector<std::string> DamageLines(const SlotTable& table, int16_t status) {
  if (!NeedsReorganize(status)) return {};
  std::vector<std::string> lines;
  if (table.messages != SlotMessages::kLibraryText) lines.push_back(LibraryText(status));
  lines.push_back(ReorganizeAdvice(status));
  return lines;
}

[[noreturn]] void Fatal(SlotTable& table, const std::string& text, int16_t status = 0) {
  table.ErrorText = text;
  ReleaseSlots(table);
  ShowFatalError(text, DamageLines(table, status));
}

void ProgramError(SlotTable& table, const std::string& text, int16_t status = 0) {
  table.ErrorText = text;
  ShowProgramError(text, DamageLines(table, status));
}

// How the table words and tells a failure of a pair: an open or status failure with the
// library's text and what failed, or the status number; a close failure with the number.
// Every one is fatal; only an open failure adds what a damaged index needs.
PairMessages SlotPairMessages(SlotTable& table) {
  auto word = [&table](PairStep step, int16_t status, const std::string& name) -> std::string {
    const bool library = table.messages == SlotMessages::kLibraryText;
    switch (step) {
      case PairStep::kOpenData:
      case PairStep::kOpenIndex:
        return library ? LibraryText(status) + "-" + name + " OPEN" : Numbered(status) + " on " + name + " open.";
      case PairStep::kMeasure:
        return library ? LibraryText(status) + "-" + name + " STATUS" : Numbered(status) + " in " + name + " StatusDBF ";
      case PairStep::kCloseData: return Numbered(status) + " on CloseDBF for " + name;
      case PairStep::kCloseIndex: return Numbered(status) + " on CloseNDX for " + name;
      case PairStep::kRead: break;
    }
    return Numbered(status) + " on " + name;
  };
  auto tell = [&table](PairStep step, const std::string& text, int16_t status) {
    const bool open = step == PairStep::kOpenData || step == PairStep::kOpenIndex;
    Fatal(table, text, open ? status : 0);
  };
  return {word, tell};
}

std::string SearchMessage(const SlotTable& table, int16_t status, const std::string& name) {
  if (table.messages == SlotMessages::kLibraryText) return LibraryText(status) + "-" + name + " GETKEY";
  return Numbered(status) + " on " + name + " GetKEY.";
}

std::string ReadMessage(const SlotTable& table, int16_t status, double recordNumber, const char* routine) {
  if (table.messages == SlotMessages::kLibraryText) {
    return LibraryText(status) + "-" + routine + "-" + console::NumberText(recordNumber);
  }
  return "No hit in GETBYKEY GetREC for record" + console::NumberText(recordNumber);
}

// A failed look or copy of a template ends the program: a report must not run on a file it
// could not make.
TemplateErrorReport FatalReport(SlotTable& table) {
  return [&table](const std::string& text, const std::string&) { Fatal(table, text); };
}

// The description of field k of the current slot into the shared field values.
void DescribeField(SlotTable& table, int16_t k) {
  FileSlot& slot = table.Current();
  table.FieldStatus = 0;
  if (slot.dbfOpen) {
    // A data file's fields do not change while it is open: each is asked for once.
    auto& known = slot.fieldDescriptions;
    if (k >= 1 && static_cast<size_t>(k) <= known.size() && known[static_cast<size_t>(k) - 1].known) {
      const FileSlot::FieldDescription& d = known[static_cast<size_t>(k) - 1];
      table.FieldName = d.name;
      table.FieldTypeLetter = d.type;
      table.FieldWidth = d.width;
      table.FieldDecimals = d.decimals;
      return;
    }
    dbase::ReturnSTR(slot.DbfHandle, table.FieldStatus, k, table.FieldName, table.FieldTypeLetter, table.FieldWidth,
              table.FieldDecimals);
    if (table.FieldStatus == 0 && k >= 1 && k <= slot.FieldCount) {
      if (known.size() < static_cast<size_t>(k)) known.resize(static_cast<size_t>(k));
      known[static_cast<size_t>(k) - 1] = {true, table.FieldName, table.FieldTypeLetter, table.FieldWidth,
                                           table.FieldDecimals};
    }
  } else {
    table.FieldStatus = dbase::kBadHandle;
  }
  if (table.FieldStatus != 0) {
    Fatal(table, Numbered(table.FieldStatus) + " on ReturnSTR for " + table.FieldName);
  }
}

// The record of RecordNumber into RecordBuffer; a failure is shown and the slot's fields
// emptied, so nothing of the last record stands for this one.
bool ReadRecord(SlotTable& table, const char* routine) {
  FileSlot& slot = table.Current();
  if (slot.dbfOpen) {
    dbase::GetREC(slot.DbfHandle, slot.DbfStatus, slot.RecordNumber, slot.RecordBuffer);
  } else {
    slot.DbfStatus = dbase::kBadHandle;
  }
  if (slot.DbfStatus == 0) return true;
  table.Fields.ClearSlot(table.CurrentSlot);
  slot.fieldsRecord = 0;
  ProgramError(table, ReadMessage(table, slot.DbfStatus, slot.RecordNumber, routine), slot.DbfStatus);
  return false;
}

// Field FieldNumber (or FieldName) of RecordBuffer into `value`; a failure is fatal.
void ReadField(SlotTable& table, std::string& value) {
  FileSlot& slot = table.Current();
  if (slot.dbfOpen) {
    dbase::GetFLD(slot.DbfHandle, table.FieldStatus, table.FieldNumber, table.FieldName, value, slot.RecordBuffer);
  } else {
    table.FieldStatus = dbase::kBadHandle;
  }
  if (table.FieldStatus != 0) {
    Fatal(table, Numbered(table.FieldStatus) + " on GetFLD for " + table.FieldName);
  }
}

// Every field of RecordBuffer into SlotFields, fitted to its width or as it comes.
void ReadFields(SlotTable& table, bool fitted) {
  FileSlot& slot = table.Current();
  table.Fields.MakeRoom(table.CurrentSlot, slot.FieldCount);
  const auto& known = slot.fieldDescriptions;
  for (int16_t k = 1; k <= slot.FieldCount; ++k) {
    std::string* entry = fitted ? nullptr : table.Fields.Entry(table.CurrentSlot, k);
    if (entry && k < slot.FieldCount && slot.dbfOpen && static_cast<size_t>(k) <= known.size() &&
        known[static_cast<size_t>(k) - 1].known) {
      // Straight into the table from the description asked for once; the last field's
      // description and value stay in the shared fields as well.
      const FileSlot::FieldDescription& d = known[static_cast<size_t>(k) - 1];
      dbase::GetFLD(slot.DbfHandle, table.FieldStatus, k, d.name, *entry, slot.RecordBuffer);
      if (table.FieldStatus != 0) {
        DescribeField(table, k);
        table.FieldNumber = k;
        Fatal(table, Numbered(table.FieldStatus) + " on GetFLD for " + table.FieldName);
      }
      continue;
    }
    // The description first, so that a failing read names its own field.
    DescribeField(table, k);
    table.FieldStatus = 0;
    table.FieldNumber = k;
    if (entry && k < slot.FieldCount) {
      ReadField(table, *entry);
      continue;
    }
    GetFieldValue(table);
    if (fitted) {
      table.Fields.Set(table.CurrentSlot, k, FitToWidth(table.FieldValue, table.FieldWidth, table.FieldTypeLetter == "N"));
    } else {
      table.Fields.Set(table.CurrentSlot, k, table.FieldValue);
    }
  }
  slot.fieldsRecord = slot.RecordNumber;
}

}  // namespace

// --- Set-up -----------------------------------------------------------------------------------

void SetSlot(SlotTable& table, int16_t slotNumber, const DataFileSpec& files) {
  if (slotNumber < 1 || slotNumber > table.SlotCount) return;
  FileSlot& slot = table.Slot(slotNumber);
  slot = FileSlot{};
  slot.spec = files;
}

void CreateMissingFiles(SlotTable& table, const DataFileSpec& files) {
  CopyMissingFromTemplates(files, FatalReport(table));
}

void CopyReportIndex(SlotTable& table, const DataFileSpec& files) {
  CopyTemplate(files.ndxTemplate, files.ndxName, FatalReport(table));
}

void SetUpSlots(SlotTable& table, const DataFileSpec& reportIndex) {
  const DataFileSpec* const standard[] = {&kVehicleFile, &kCategoryFile, &kVehicleCategoryFile, &kHistoryFile};
  for (int16_t slot = 1; slot <= 4 && slot <= table.SlotCount; ++slot) {
    SetSlot(table, slot, *standard[slot - 1]);
    CreateMissingFiles(table, *standard[slot - 1]);
  }
  if (table.SlotCount >= 5) {
    SetSlot(table, 5, reportIndex);
    CopyReportIndex(table, reportIndex);
  }
}

// --- Open and close ---------------------------------------------------------------------------

void OpenSlot(SlotTable& table) {
  FileSlot& slot = table.Current();
  if (slot.dbfOpen || slot.ndxOpen) CloseSlot(table);  // opened twice: no handle left behind
  slot.fieldsRecord = 0;
  slot.fieldDescriptions.clear();
  OpenPair(slot, SlotPairMessages(table));
  slot.RecordBuffer.assign(static_cast<size_t>(slot.RecordLength > 0 ? slot.RecordLength : 0), ' ');
  table.Fields.MakeRoom(table.CurrentSlot, slot.FieldCount);
}

void CloseSlot(SlotTable& table) {
  FileSlot& slot = table.Current();
  slot.fieldsRecord = 0;
  ClosePair(slot, SlotPairMessages(table));
}

void OpenSlots(SlotTable& table, int16_t firstSlot) {
  for (int16_t slot = firstSlot < 1 ? 1 : firstSlot; slot <= table.SlotCount; ++slot) {
    table.CurrentSlot = slot;
    OpenSlot(table);
  }
}

void CloseSlots(SlotTable& table, int16_t firstSlot) {
  for (int16_t slot = firstSlot < 1 ? 1 : firstSlot; slot <= table.SlotCount; ++slot) {
    table.CurrentSlot = slot;
    CloseSlot(table);
  }
}

void ReleaseSlots(SlotTable& table) {
  for (int16_t n = 1; n <= table.SlotCount; ++n) {
    FileSlot& slot = table.Slot(n);
    ReleasePair(slot);
    slot.fieldsRecord = 0;
  }
}

// --- Search and reads -------------------------------------------------------------------------

void FindSlotKey(SlotTable& table) {
  FileSlot& slot = table.Current();
  table.HitFlag = "N";
  if (!slot.ndxOpen) {
    slot.NdxStatus = dbase::kBadHandle;
    return;
  }
  dbase::GetKEY(slot.NdxHandle, slot.NdxStatus, slot.SearchKey, slot.RecordNumber, slot.SearchMode);
  if (slot.NdxStatus == 0) {
    table.HitFlag = "H";
    return;
  }
  // Anything but the ordinary end (a damaged block, a read that failed) would make a walk
  // stop as if the file had no more records.
  if (!IsSearchEnd(slot.NdxStatus)) Fatal(table, SearchMessage(table, slot.NdxStatus, slot.spec.ndxName), slot.NdxStatus);
}

void GETBYKEY(SlotTable& table) {
  FindSlotKey(table);
  if (table.HitFlag == "H") ReadFoundRecord(table);
}

void ReadFoundRecord(SlotTable& table) {
  table.HitFlag = "H";
  if (!ReadRecord(table, "GETBYKEY")) return;
  ReadFields(table, false);
}

void GetFieldValue(SlotTable& table) { ReadField(table, table.FieldValue); }

bool ReadSlotRecord(SlotTable& table) {
  if (!ReadRecord(table, "GETREC")) return false;
  ReadSlotFields(table);
  return true;
}

void ReadSlotFields(SlotTable& table) { ReadFields(table, true); }

// --- Write-back -------------------------------------------------------------------------------

void WriteSlotRecord(SlotTable& table) {
  FileSlot& slot = table.Current();
  if (!slot.dbfOpen || slot.RecordNumber < 1 || slot.fieldsRecord != slot.RecordNumber) {
    ProgramError(table, std::string("error on PutREC for ") + slot.spec.dbfName + ": record" + console::NumberText(slot.RecordNumber) +
                            " was not read");
    return;
  }
  for (int16_t k = 1; k <= slot.FieldCount; ++k) {
    DescribeField(table, k);
    const std::string value = FitToWidth(table.Fields(table.CurrentSlot, k), table.FieldWidth,
                                         table.FieldTypeLetter != "C");
    table.Fields.Set(table.CurrentSlot, k, value);
    table.FieldStatus = 0;
    dbase::PutFLD(slot.DbfHandle, table.FieldStatus, k, table.FieldName, value, slot.RecordBuffer);
    if (table.FieldStatus != 0) {
      Fatal(table, Numbered(table.FieldStatus) + " on PutFld for " + table.FieldName);
    }
  }
  dbase::PutREC(slot.DbfHandle, slot.DbfStatus, slot.RecordNumber, slot.RecordBuffer);
  if (slot.DbfStatus != 0) Fatal(table, Numbered(slot.DbfStatus) + " on PutREC for " + slot.spec.dbfName);
}

void ClearSlotFields(SlotTable& table) {
  table.Fields.Clear();
  for (int16_t n = 1; n <= table.SlotCount; ++n) table.Slot(n).fieldsRecord = 0;
}

}  // namespace frame
