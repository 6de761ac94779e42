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
#include "primitives/arrays.h"
#include "primitives/keys.h"
#include "programs/masters/master_state.h"

namespace masters {
namespace {

std::string Num(int16_t value) { return console::NumberText(value); }

bool OnForm(const MasterTable& t, int16_t field) {
  for (int16_t row = kKeyRow; row < t.statusRow; ++row)
    if (t.recordFieldOfRow[static_cast<size_t>(row)] == field) return true;
  return false;
}

}  // namespace

void LISTDATA() {
  MasterState& s = State();
  s.ListCount = 0;
  s.Files.RecordNumber = 0;
  s.Files.DbfStatus = 0;
  s.DeletedCount = 0;
  size_t next = 2;
  for (;;) {
    s.Files.RecordNumber += 1;
    dbase::GetREC(s.Files.DbfHandle, s.Files.DbfStatus, s.Files.RecordNumber, s.Files.RecordBuffer);
    if (s.Files.DbfStatus != 0) break;  // the end of the file
    auto readByName = [&s](const char* name) {
      s.FieldName = name;
      s.FieldValue = frame::PairFieldByName(s.Files, s.FieldName, s.Files.RecordBuffer, PairMessages());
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
  s.Files.NdxStatus = 0;
  dbase::GetKEY(s.Files.NdxHandle, s.Files.NdxStatus, s.Files.SearchKey, s.Files.RecordNumber, 0);
  if (s.Files.NdxStatus != 0) {
    s.HitFlag = "N";
    if (s.AddMode != 1 && !s.table->silentFind) {
      s.ErrorText = "no hit in GetKEY for " + s.Files.SearchKey;
      ShowError(s.Files.NdxStatus);
    }
    return;
  }
  s.recordRead = READDATA();
  s.HitFlag = "H";
}

bool READDATA() { return frame::ReadPairRecord(State().Files, State().RecordFields, "READDATA", PairMessages()); }

bool WRITEDATA() {
  MasterState& s = State();
  s.RecordLocked = s.Files.RecordNumber != 0 ? 1 : 0;
  const bool written = frame::WritePairRecord(s.Files, s.RecordFields);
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
  if (s.FormState.LastKey == prim::keys::kEsc.code() || s.DupFlag == 1) return;
  // A duplicate test that hit read that other record into RecordFields: what the form does
  // not hold is emptied again, so the new record takes nothing of it.
  for (int16_t k = 1; k < static_cast<int16_t>(s.RecordFields.size()); ++k)
    if (!OnForm(t, k)) s.RecordFields[static_cast<size_t>(k)].clear();
  s.Files.RecordNumber = 0;
  s.Files.RecordBuffer.assign(static_cast<size_t>(s.Files.RecordLength > 0 ? s.Files.RecordLength : 0), ' ');
  if (!WRITEDATA()) return;
  s.Files.SearchKey.clear();
  for (int16_t row = kKeyRow; row <= LastKeyRow(); ++row)
    s.Files.SearchKey += s.RecordFields[static_cast<size_t>(t.recordFieldOfRow[static_cast<size_t>(row)])];
  s.Files.NdxStatus = 0;
  dbase::AddKEY(s.Files.NdxHandle, s.Files.NdxStatus, s.Files.SearchKey, s.Files.RecordNumber);
  if (s.Files.NdxStatus != 0) {
    // A record without its key could be neither found nor changed: it is marked deleted,
    // so that file and index agree, and the next reorganisation drops it.
    const int16_t status = s.Files.NdxStatus;
    s.RecordFields[static_cast<size_t>(t.deleteField)] = frame::kDeletedMark;
    const bool dropped = WRITEDATA();
    s.ErrorText = "error " + Num(status) + " on AddKEY for " + s.Files.SearchKey;
    dbase::ErrorMSG(status, s.LibErrorText);
    ERRORBOX(dropped ? frame::kRecordNotKept : frame::kReorganizeAdvice);
  }
}

void DELETEDATA() {
  MasterState& s = State();
  s.Files.SearchKey = s.table->chosenKey != nullptr ? s.table->chosenKey()
                                              : s.MenuLines[static_cast<size_t>(s.CurrentLine)];
  FINDDATA();
  if (s.HitFlag != "H") {
    s.ErrorText = "no record found for key " + s.Files.SearchKey;
    ShowError(s.Files.NdxStatus);
    return;
  }
  if (!s.recordRead) return;
  s.RecordFields[static_cast<size_t>(s.table->deleteField)] = "*";
  if (!WRITEDATA()) return;
  s.Files.NdxStatus = 0;
  dbase::DeleteKEY(s.Files.NdxHandle, s.Files.NdxStatus, s.Files.SearchKey, s.Files.RecordNumber);
  if (s.Files.NdxStatus != 0) {
    // The key stays, so the record stays too: its deletion mark is taken back.
    const int16_t status = s.Files.NdxStatus;
    s.RecordFields[static_cast<size_t>(s.table->deleteField)] = " ";
    const bool kept = WRITEDATA();
    s.ErrorText = "error " + Num(status) + " on DeleteKEY for " + s.Files.SearchKey;
    dbase::ErrorMSG(status, s.LibErrorText);
    ERRORBOX(kept ? frame::kRecordKept : frame::kReorganizeAdvice);
  }
}

void CLOSEDATA() { frame::ClosePair(State().Files, PairMessages()); }

}  // namespace masters
