// The record routines of a master program: the menu list, the look-up by key, reading and
// writing a record field by field, the add, the delete and the closing of both files. The
// index follows the data file and never runs ahead of it: a key is added only for a record
// that was written, and removed only when the deletion mark was.
#include <span>

#include "frame/records.h"
#include "frame/rewrite.h"
#include "frame/startup.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "platform/dos/chain.h"
#include "primitives/arrays.h"
#include "primitives/strings.h"
#include "programs/masters/master_state.h"

namespace masters {
namespace {

std::string Num(double value) { return console::NumberText(value); }
std::string Num(int16_t value) { return console::NumberText(value); }

// A message of WRITEDATA: written at the cursor, then a line input taken and dropped.
void WriteMessage(const std::string& text) {
  console::PrintLine(text);
  console::LineInput("");
}

// Fits a value to its field: numbers right-aligned as the file keeps them, every other type
// left-aligned; too long a value keeps its first `width` characters.
std::string FitToField(const std::string& value, const std::string& type, int16_t width) {
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  if (type == "N") {
    const size_t first = value.find_first_not_of(' ');
    std::string digits = first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(' ') - first + 1);
    if (digits.size() >= w) return digits.substr(0, w);
    return std::string(w - digits.size(), ' ') + digits;
  }
  if (value.size() >= w) return value.substr(0, w);
  return value + std::string(w - value.size(), ' ');
}

bool OnForm(const MasterTable& t, int16_t field) {
  for (int16_t row = kKeyRow; row < t.statusRow; ++row)
    if (t.recordFieldOfRow[static_cast<size_t>(row)] == field) return true;
  return false;
}

// Puts every field into the record buffer; false when any could not be put.
bool PutFields() {
  MasterState& s = State();
  bool allPut = true;
  for (int16_t k = 1; k <= s.FieldCount && k <= s.table->recordFieldBound; ++k) {
    std::string type;
    int16_t width = 0, decimals = 0;
    s.FieldStatus = 0;
    ReturnSTR(s.DbfHandle, s.FieldStatus, k, s.FieldName, type, width, decimals);
    if (s.FieldStatus != 0) {
      const std::string text = "error " + console::NumberItem(s.FieldStatus) + " on ReturnSTR in write rtn for " +
                               console::NumberItem(k);
      WriteMessage(text);
      dos::FatalRuntimeError(text);
    }
    std::string& value = s.RecordFields[static_cast<size_t>(k)];
    value = FitToField(value, type, width);
    s.FieldValue = value;
    PutFLD(s.DbfHandle, s.FieldStatus, k, s.FieldName, s.FieldValue, s.RecordBuffer);
    if (s.FieldStatus != 0) {
      WriteMessage("error " + console::NumberItem(s.FieldStatus) + " on PutFLD for " + console::NumberItem(k));
      allPut = false;
    }
  }
  return allPut;
}

}  // namespace

void LISTDATA() {
  MasterState& s = State();
  s.ListCount = 0;
  s.RecordNumber = 0;
  s.DbfStatus = 0;
  s.DeletedCount = 0;
  size_t next = 2;
  for (;;) {
    s.RecordNumber += 1;
    GetREC(s.DbfHandle, s.DbfStatus, s.RecordNumber, s.RecordBuffer);
    if (s.DbfStatus != 0) break;  // the end of the file
    auto readByName = [&s](const char* name) {
      s.FieldName = name;
      s.FieldValue.clear();
      s.FieldStatus = 0;
      GetFLD(s.DbfHandle, s.FieldStatus, 0, s.FieldName, s.FieldValue, s.RecordBuffer);
      if (s.FieldStatus != 0) {
        s.ErrorText = "error " + Num(s.FieldStatus) + " in GetFLD for " + s.FieldName;
        ShowError(s.FieldStatus);
      }
    };
    readByName("DELETE");
    if (s.FieldValue == "*") {
      s.DeletedCount += 1;
      continue;
    }
    if (s.ListCount < s.PickCapacity) {
      readByName(s.table->keyFieldName);
      s.MenuLines[next++] = s.FieldValue;
      ++s.ListCount;
    }
  }
  prim::SortStringArray(std::span<std::string>(s.MenuLines), 2, s.ListCount, 0);
}

void FINDDATA() {
  MasterState& s = State();
  s.HitFlag = " ";
  s.recordRead = false;
  s.NdxStatus = 0;
  GetKEY(s.NdxHandle, s.NdxStatus, s.SearchKey, s.RecordNumber, 0);
  if (s.NdxStatus != 0) {
    s.HitFlag = "N";
    if (s.AddMode != 1 && !s.table->silentFind) {
      s.ErrorText = "no hit in GetKEY for " + s.SearchKey;
      ShowError(s.NdxStatus);
    }
    return;
  }
  s.recordRead = READDATA();
  s.HitFlag = "H";
}

bool READDATA() {
  MasterState& s = State();
  s.DbfStatus = 0;
  GetREC(s.DbfHandle, s.DbfStatus, s.RecordNumber, s.RecordBuffer);
  if (s.DbfStatus != 0) {
    s.ErrorText = "record " + Num(s.RecordNumber) + " not found by GetREC in READDATA routine ";
    ShowError(s.DbfStatus);
    return false;
  }
  s.readBuffer = s.RecordBuffer;
  s.FieldStatus = 0;
  for (int16_t k = 1; k <= s.FieldCount; ++k) {
    std::string type;
    int16_t width = 0, decimals = 0;
    GetFLD(s.DbfHandle, s.FieldStatus, k, s.FieldName, s.FieldValue, s.RecordBuffer);
    if (s.FieldStatus != 0) {
      s.ErrorText = "error " + Num(s.FieldStatus) + " on GEtFLD for " + Num(k);
      ShowError(s.FieldStatus);
    }
    ReturnSTR(s.DbfHandle, s.FieldStatus, k, s.FieldName, type, width, decimals);
    if (s.FieldStatus != 0) {
      s.ErrorText = "error " + Num(s.FieldStatus) + " on ReturnSTR for " + Num(k);
      ShowError(s.FieldStatus);
    }
    if (k > s.table->recordFieldBound) continue;
    std::string& field = s.RecordFields[static_cast<size_t>(k)];
    field = s.FieldValue;
    if (type == "N") field = prim::StripBlanksOutsideQuotes(field);
  }
  return true;
}

bool WRITEDATA() {
  MasterState& s = State();
  if (!PutFields()) {
    WriteMessage("record " + console::NumberItem(s.RecordNumber) + " not written");
    return false;
  }
  // A rewrite goes over the record only while, under its lock, it still holds what
  // READDATA read: a change or a delete by another program in the meantime is not undone.
  s.RecordLocked = s.RecordNumber != 0 ? 1 : 0;
  const bool written = frame::WriteRecordTold(s.DbfHandle, s.RecordNumber, s.readBuffer, s.RecordBuffer, s.DbfStatus);
  s.RecordLocked = 0;
  return written;
}

void ADDDATA() {
  MasterState& s = State();
  const MasterTable& t = *s.table;
  for (size_t k = 1; k < s.RecordFields.size(); ++k) s.RecordFields[k].clear();
  if (t.prepareAdd != nullptr) t.prepareAdd();
  s.DupFlag = 0;
  EDITDATA();
  if (s.FormState.LastKey == kEscKey || s.DupFlag == 1) return;
  // A duplicate test that hit read that other record into RecordFields: what the form does
  // not hold is emptied again, so the new record takes nothing of it.
  for (int16_t k = 1; k < static_cast<int16_t>(s.RecordFields.size()); ++k)
    if (!OnForm(t, k)) s.RecordFields[static_cast<size_t>(k)].clear();
  s.RecordNumber = 0;
  s.RecordBuffer.assign(static_cast<size_t>(s.RecordLength > 0 ? s.RecordLength : 0), ' ');
  if (!WRITEDATA()) return;
  s.SearchKey.clear();
  for (int16_t row = kKeyRow; row <= LastKeyRow(); ++row)
    s.SearchKey += s.RecordFields[static_cast<size_t>(t.recordFieldOfRow[static_cast<size_t>(row)])];
  s.NdxStatus = 0;
  AddKEY(s.NdxHandle, s.NdxStatus, s.SearchKey, s.RecordNumber);
  if (s.NdxStatus != 0) {
    // A record without its key could be neither found nor changed: it is marked deleted,
    // so that file and index agree, and the next reorganisation drops it.
    const int16_t status = s.NdxStatus;
    s.RecordFields[static_cast<size_t>(t.deleteField)] = frame::kDeletedMark;
    const bool dropped = WRITEDATA();
    s.ErrorText = "error " + Num(status) + " on AddKEY for " + s.SearchKey;
    ErrorMSG(status, s.LibErrorText);
    ERRORBOX(dropped ? frame::kRecordNotKept : frame::kReorganizeAdvice);
  }
}

void DELETEDATA() {
  MasterState& s = State();
  s.SearchKey = s.table->chosenKey != nullptr ? s.table->chosenKey()
                                              : s.MenuLines[static_cast<size_t>(s.CurrentLine)];
  FINDDATA();
  if (s.HitFlag != "H") {
    s.ErrorText = "no record found for key " + s.SearchKey;
    ShowError(s.NdxStatus);
    return;
  }
  if (!s.recordRead) return;
  s.RecordFields[static_cast<size_t>(s.table->deleteField)] = "*";
  if (!WRITEDATA()) return;
  s.NdxStatus = 0;
  DeleteKEY(s.NdxHandle, s.NdxStatus, s.SearchKey, s.RecordNumber);
  if (s.NdxStatus != 0) {
    // The key stays, so the record stays too: its deletion mark is taken back.
    const int16_t status = s.NdxStatus;
    s.RecordFields[static_cast<size_t>(s.table->deleteField)] = " ";
    const bool kept = WRITEDATA();
    s.ErrorText = "error " + Num(status) + " on DeleteKEY for " + s.SearchKey;
    ErrorMSG(status, s.LibErrorText);
    ERRORBOX(kept ? frame::kRecordKept : frame::kReorganizeAdvice);
  }
}

void CLOSEDATA() {
  MasterState& s = State();
  if (s.dbfOpen) {
    s.dbfOpen = false;
    s.DbfStatus = 0;
    CloseDBF(s.DbfHandle, s.DbfStatus, 0);
    if (s.DbfStatus != 0) {
      s.ErrorText = "error " + Num(s.DbfStatus) + " on CloseDNF for " + s.DbfName;
      ShowError(s.DbfStatus);
    }
  }
  if (s.ndxOpen) {
    s.ndxOpen = false;
    s.NdxStatus = 0;
    CloseNDX(s.NdxHandle, s.NdxStatus);
    if (s.NdxStatus != 0) {
      s.ErrorText = "error " + Num(s.NdxStatus) + " on CloseNDX for " + s.NdxName;
      ShowError(s.NdxStatus);
    }
  }
}

}  // namespace masters
