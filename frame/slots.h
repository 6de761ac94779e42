// The file-slot table of the report programs and the purge program: one FileSlot (a
// FilePair of frame/file_pair.h) per data file and index pair, the current record's field
// values per slot (SlotFields), and the routines that act on the slot named by CurrentSlot:
// open and close, key search, record read by key or by number, field read and the
// write-back of a record in place.
//
// Failures are worded as the program asks (SlotMessages) and shown on the frame's error
// screens, a damaged index with the library's text and the advice to reorganise: open,
// status, close, field and write failures end in ShowFatalError (back to the main menu), the
// table's open files closed first; a failed record read, and a refused write-back, in
// ShowProgramError, after which the caller goes on.
// A key search that finds nothing is ordinary flow: HitFlag "N", nothing shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/file_pair.h"

namespace frame {

// Fields per record the table is laid out for; a file with more gets room for all of them.
constexpr int16_t MaxFields = 20;

// A pair of the table, with what the slot keeps of the record it read.
struct FileSlot : FilePair {
  // The record whose fields the slot's SlotFields hold, 0 when none: a record is written
  // back only over the record it was read from.
  double fieldsRecord = 0;
  // The field descriptions of the open data file as ReturnSTR gave them, taken once an open.
  struct FieldDescription {
    bool known = false;
    std::string name, type;
    int16_t width = 0, decimals = 0;
  };
  std::vector<FieldDescription> fieldDescriptions;
};

// The text table of field values: entry (slot, k) is field k of the slot's current record;
// row 0 and column 0 carry nothing. Each row has room for MaxFields fields, or for every
// field of its file once the slot has been opened; an entry outside that reads empty and
// cannot be written.
class SlotFields {
 public:
  explicit SlotFields(int16_t slotCount = 0);
  const std::string& operator()(int16_t slot, int16_t field) const;
  void Set(int16_t slot, int16_t field, const std::string& value);
  // Entry (slot, field) to write in place; null outside the table, like Set's no-op.
  std::string* Entry(int16_t slot, int16_t field);
  // Every entry of every slot empty.
  void Clear();
  void ClearSlot(int16_t slot);
  // The last field number row `slot` has room for.
  int16_t FieldBound(int16_t slot) const;
  void MakeRoom(int16_t slot, int16_t fieldCount);

 private:
  std::vector<std::vector<std::string>> rows_;
  std::string empty_;
};

// How a program words its data-access messages: with the library's text for the status
// (the vendor and category reports) or with "error " and the status number (the rest).
enum class SlotMessages { kErrorNumber, kLibraryText };

// The table and the state its routines share.
struct SlotTable {
  explicit SlotTable(int16_t slotCount, SlotMessages messages = SlotMessages::kErrorNumber);

  int16_t SlotCount;
  SlotMessages messages;
  std::vector<FileSlot> Slots;  // 1 to SlotCount; element 0 unused
  SlotFields Fields;
  int16_t CurrentSlot = 1;
  std::string HitFlag = "N";  // "H" after a search that found an entry, "N" after one that did not

  int16_t FieldNumber = 0;
  std::string FieldName;
  std::string FieldTypeLetter;
  int16_t FieldWidth = 0;
  int16_t FieldDecimals = 0;
  std::string FieldValue;
  int16_t FieldStatus = 0;
  std::string ErrorText;  // the last message shown

  // The slot CurrentSlot names; a CurrentSlot outside 1 to SlotCount names a closed spare
  // slot, on which every routine fails as on files that are not open.
  FileSlot& Current();
  FileSlot& Slot(int16_t slot);

 private:
  FileSlot spare_;
};

// Puts the names, the open parameters (3, 0 and 3, kCheckTree, the key expression and
// length, 0, 0) of a data file and index pair into slot `slot`.
void SetSlot(SlotTable& table, int16_t slot, const DataFileSpec& files);
// Makes a data file and its index from their templates ("COPY " commands through
// the command shell) when the data file is absent. A look for the file that fails for
// another reason than its absence is a fatal error: it must never put an empty file over
// real data. A failed copy is fatal too.
void CreateMissingFiles(SlotTable& table, const DataFileSpec& files);
// Copies a report index template over its index, as every run of the report does.
// A failed copy is fatal: the old index would still hold the keys of the last run.
void CopyReportIndex(SlotTable& table, const DataFileSpec& files);
// The set-up of a report or purge program: slots 1 to 4 the vehicle, category, link and
// history pairs, each made from its template when missing, and when the table has a slot 5,
// the history file with `reportIndex` (copied from its template).
void SetUpSlots(SlotTable& table, const DataFileSpec& reportIndex = kHistoryByCategory);

// Opens the data file and the index of CurrentSlot, reads the file status and makes
// RecordBuffer RecordLength blanks. An open slot is closed first. On a failure what was opened is closed again before the
// fatal message, so the slot is left closed.
void OpenSlot(SlotTable& table);
// Closes the data file, then the index of CurrentSlot (both are tried; the first failure is
// reported). What is not open is left alone: its old handle may be another file's by now.
// Every routine below fails on a slot that is not open as on a handle that is not open.
void CloseSlot(SlotTable& table);
// OpenSlot / CloseSlot for slots firstSlot to SlotCount, CurrentSlot set to each in turn.
void OpenSlots(SlotTable& table, int16_t firstSlot);
void CloseSlots(SlotTable& table, int16_t firstSlot);
// Closes whatever of the table is still open, reporting nothing (the fatal error screen
// does this before it leaves for the main menu).
void ReleaseSlots(SlotTable& table);

// Index search of CurrentSlot with SearchKey and SearchMode: RecordNumber and SearchKey of
// the entry found, HitFlag "H"; no entry: HitFlag "N" and nothing changed. A search that
// fails for another reason than a missing key or the end of the index (a damaged index, a
// failed read) is fatal.
void FindSlotKey(SlotTable& table);
// FindSlotKey, then the record and every field into SlotFields, each as the library gives
// it (not fitted). No hit leaves SlotFields as they were. A failed record read is shown
// (ShowProgramError); HitFlag stays "H", since the key was found, but the slot's fields
// are emptied, so the record of the last read is not taken for this one.
void GETBYKEY(SlotTable& table);
// What GETBYKEY does once its search has found RecordNumber: HitFlag "H", the record and
// every field into SlotFields, a failed read shown and the fields emptied. For a walk that
// has the index's order at hand already.
void ReadFoundRecord(SlotTable& table);
// Field FieldNumber of RecordBuffer (by FieldName when FieldNumber is 0) into FieldValue.
void GetFieldValue(SlotTable& table);
// Record RecordNumber and every field, fitted to its width: type "N" right-aligned (a longer
// value keeps its last characters), every other type left-aligned (its first). False when
// the record could not be read: shown (ShowProgramError), the slot's fields emptied.
bool ReadSlotRecord(SlotTable& table);
// Every field of RecordBuffer into SlotFields, fitted as ReadSlotRecord does.
void ReadSlotFields(SlotTable& table);
// Every SlotFields entry of CurrentSlot fitted in place to its width (type "C" with blanks
// behind, every other type with blanks in front), put into RecordBuffer and written back at
// RecordNumber. Writes only over the record the fields were read from: with no such record
// (nothing read, a failed read, a record number below 1, files not open) nothing is written
// and the refusal is shown (ShowProgramError).
void WriteSlotRecord(SlotTable& table);
// Every entry of SlotFields emptied; no slot then holds a record to write back.
void ClearSlotFields(SlotTable& table);

}  // namespace frame
