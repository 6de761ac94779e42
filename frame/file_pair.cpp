// A data file and its index: open, measure and close, the field-by-field read of a record
// and the write of its fields.
#include "frame/file_pair.h"

#include "frame/notice.h"
#include "frame/rewrite.h"
#include "frame/startup.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "platform/dos/chain.h"
#include "primitives/strings.h"

namespace frame {
namespace {

std::string Num(double value) { return console::NumberText(value); }
std::string Num(int16_t value) { return console::NumberText(value); }

// For texts already worded here: messages.word is not asked, and the step is always kRead. The
// program's tell may end the program instead of returning, so a caller must have its state in
// order before it calls this.
void Tell(const PairMessages& messages, const std::string& text, int16_t status) {
  messages.tell(PairStep::kRead, text, status);
}

// Every field into RecordBuffer, each fitted in place; false when any could not be put.
bool PutFields(FilePair& p, std::span<std::string> fields) {
  // The loop goes on after a failed PutFLD, so one attempt reports each field that could not be
  // put, not just the first. Element 0 of the array is unused, which is why an array of n elements
  // covers fields 1 to n - 1.
  bool allPut = true;
  for (int16_t k = 1; k <= p.FieldCount && static_cast<size_t>(k) < fields.size(); ++k) {
    std::string name, type;
    int16_t width = 0, decimals = 0;
    p.FieldStatus = 0;
    dbase::ReturnSTR(p.DbfHandle, p.FieldStatus, k, name, type, width, decimals);
    if (p.FieldStatus != 0) {
      const std::string text = "error " + console::NumberItem(p.FieldStatus) + " on ReturnSTR in write rtn for " +
                               console::NumberItem(k);
      PrintLineAndWait(text);
      // Without the field's type and width the value cannot be fitted, so this failure ends the
      // program, where a failed PutFLD only blocks the record.
      dos::FatalRuntimeError(text);
    }
    // A reference into the caller's array: after a write the caller's fields hold the fitted
    // texts, padded or cut, even when the record itself was not written.
    std::string& value = fields[static_cast<size_t>(k)];
    value = FitToField(value, type, width);
    p.FieldStatus = 0;
    dbase::PutFLD(p.DbfHandle, p.FieldStatus, k, name, value, p.RecordBuffer);
    if (p.FieldStatus != 0) {
      PrintLineAndWait("error " + console::NumberItem(p.FieldStatus) + " on PutFLD for " + console::NumberItem(k));
      allPut = false;
    }
  }
  return allPut;
}

}  // namespace

std::string RecordProgramText(PairStep step, int16_t status, const std::string& name) {
  const char* what = "";
  switch (step) {
    case PairStep::kOpenData: what = " on .DBF open for "; break;
    case PairStep::kOpenIndex: what = " on .NDX open for "; break;
    case PairStep::kMeasure: what = " in StatusDBF for "; break;
    case PairStep::kCloseData: what = " on CloseDNF for "; break;
    case PairStep::kCloseIndex: what = " on CloseNDX for "; break;
    case PairStep::kRead: what = " on "; break;
  }
  return "error " + Num(status) + what + name;
}

void OpenPair(FilePair& p, const PairMessages& messages) {
  const DataFileSpec& f = p.spec;
  p.usable = true;
  p.openStatus = 0;
  auto fail = [&](PairStep step, int16_t status, const std::string& name) {
    // Only the first failure finds usable still true, so its status is the one kept. If the data
    // file fails with 2 and the measure then fails with 7, openStatus stays 2. Both members are
    // set before the tell, which may not return.
    if (p.usable) p.openStatus = status;
    p.usable = false;
    messages.tell(step, messages.word(step, status, name), status);
  };
  p.DbfHandle = 0;
  p.DbfStatus = 0;
  dbase::OpenDBF(p.DbfHandle, p.DbfStatus, f.dbfName, p.DbfOpenParam, p.DbfOpenMode);
  p.dbfOpen = p.DbfStatus == 0;
  if (p.DbfStatus != 0) fail(PairStep::kOpenData, p.DbfStatus, f.dbfName);
  p.NdxHandle = 0;
  p.NdxStatus = 0;
  // Cleared before the attempt, so when the index is skipped a later ClosePair or ReleasePair does
  // not close a handle that was never opened here.
  p.ndxOpen = false;
  // The index is tried only beside its own data file: opened after another, or after none,
  // it could be taken for another file's pair.
  if (p.dbfOpen) {
    dbase::OpenNDX(p.NdxHandle, p.NdxStatus, f.ndxName, p.NdxOpenParam, p.NdxOpenMode, f.keyExpression, f.keyLength,
                   p.NdxOption1, p.NdxOption2);
    p.ndxOpen = p.NdxStatus == 0;
    if (p.NdxStatus != 0) fail(PairStep::kOpenIndex, p.NdxStatus, f.ndxName);
  }
  int16_t status = 0, headerLength = 0, version = 0;
  std::string updated;
  p.RecordCount = 0;
  p.FieldCount = 0;
  p.RecordLength = 0;
  dbase::StatusDBF(p.DbfHandle, status, headerLength, version, p.RecordCount, p.FieldCount, p.RecordLength, updated);
  if (status != 0) {
    // Zeroed again because the failed call was given these members to fill. A FieldCount of 0 also
    // makes the field loops of reading and writing do nothing.
    p.RecordCount = 0;
    p.FieldCount = 0;
    p.RecordLength = 0;
    fail(PairStep::kMeasure, status, f.dbfName);
  }
}

void ClosePair(FilePair& p, const PairMessages& messages) {
  p.usable = false;
  if (p.dbfOpen) {
    // The flag drops before the close is tried: whether the close fails or the tell does not
    // return, a later ClosePair or ReleasePair will not close the same handle a second time.
    p.dbfOpen = false;
    p.DbfStatus = 0;
    dbase::CloseDBF(p.DbfHandle, p.DbfStatus, 0);
    if (p.DbfStatus != 0) {
      messages.tell(PairStep::kCloseData, messages.word(PairStep::kCloseData, p.DbfStatus, p.spec.dbfName),
                    p.DbfStatus);
    }
  }
  if (p.ndxOpen) {
    p.ndxOpen = false;
    p.NdxStatus = 0;
    dbase::CloseNDX(p.NdxHandle, p.NdxStatus);
    if (p.NdxStatus != 0) {
      messages.tell(PairStep::kCloseIndex, messages.word(PairStep::kCloseIndex, p.NdxStatus, p.spec.ndxName),
                    p.NdxStatus);
    }
  }
}

// Uses a status of its own, so DbfStatus and NdxStatus keep what the last real step left there.
// Calling it on a closed pair does nothing, since both flags are then false.
void ReleasePair(FilePair& p) {
  int16_t status = 0;
  if (p.dbfOpen) dbase::CloseDBF(p.DbfHandle, status, 0);
  if (p.ndxOpen) dbase::CloseNDX(p.NdxHandle, status);
  p.dbfOpen = p.ndxOpen = p.usable = false;
}

// For width 5, type "N" turns " 42 " into "   42" and "123456" into "12345"; another type turns
// "42" into "42   ". An all-blank number becomes an empty text first and comes out as blanks.
std::string FitToField(const std::string& text, const std::string& type, int16_t width) {
  if (type != "N") return FitToWidth(text, width, false);
  const size_t first = text.find_first_not_of(' ');
  const std::string digits =
      first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
  // Too long a number keeps its first digits, not its last.
  if (width > 0 && digits.size() >= static_cast<size_t>(width)) return digits.substr(0, static_cast<size_t>(width));
  return FitToWidth(digits, width, true);
}

std::string PairFieldByName(FilePair& p, const std::string& name, const std::string& buffer,
                            const PairMessages& messages) {
  std::string value;
  PairFieldByName(p, name, buffer, messages, value);
  return value;
}

void PairFieldByName(FilePair& p, const std::string& name, const std::string& buffer,
                     const PairMessages& messages, std::string& value) {
  // Emptied first so that the text of the record before cannot pass for this one's; clear also
  // keeps the string's storage for the next record.
  value.clear();
  p.FieldStatus = 0;
  // The field is asked for by its name, with 0 in place of the field number that the numbered
  // reads pass.
  dbase::GetFLD(p.DbfHandle, p.FieldStatus, 0, name, value, buffer);
  if (p.FieldStatus != 0) Tell(messages, "error " + Num(p.FieldStatus) + " in GetFLD for " + name, p.FieldStatus);
}

bool ReadPairRecord(FilePair& p, std::span<std::string> fields, const std::string& routine,
                    const PairMessages& messages) {
  p.DbfStatus = 0;
  dbase::GetREC(p.DbfHandle, p.DbfStatus, p.RecordNumber, p.RecordBuffer);
  if (p.DbfStatus != 0) {
    Tell(messages, "record " + Num(p.RecordNumber) + " not found by GetREC in " + routine + " routine ", p.DbfStatus);
    return false;
  }
  // Taken only after a successful GetREC and kept apart from RecordBuffer, which PutFields changes
  // in place. WritePairRecord needs this untouched copy to see whether the record on disk is still
  // the one read.
  p.readBuffer = p.RecordBuffer;
  for (int16_t k = 1; k <= p.FieldCount; ++k) {
    std::string name, type, value;
    int16_t width = 0, decimals = 0;
    p.FieldStatus = 0;
    dbase::GetFLD(p.DbfHandle, p.FieldStatus, k, name, value, p.RecordBuffer);
    if (p.FieldStatus != 0) Tell(messages, "error " + Num(p.FieldStatus) + " on GEtFLD for " + Num(k), p.FieldStatus);
    p.FieldStatus = 0;
    // Asked for the type alone, which decides whether the value loses its blanks below. A failure
    // here or in GetFLD is told and, if the tell returns, the walk goes on with the next field.
    dbase::ReturnSTR(p.DbfHandle, p.FieldStatus, k, name, type, width, decimals);
    if (p.FieldStatus != 0) {
      Tell(messages, "error " + Num(p.FieldStatus) + " on ReturnSTR for " + Num(k), p.FieldStatus);
    }
    if (static_cast<size_t>(k) >= fields.size()) continue;  // beyond what the field array holds
    std::string& field = fields[static_cast<size_t>(k)];
    field = type == "N" ? prim::StripBlanksOutsideQuotes(value) : value;
  }
  return true;
}

bool WritePairRecord(FilePair& p, std::span<std::string> fields) {
  // The fields must all be in RecordBuffer before anything goes to the file. On a failure the file
  // is untouched, but RecordBuffer may already hold some of the new fields.
  if (!PutFields(p, fields)) {
    PrintLineAndWait("record " + console::NumberItem(p.RecordNumber) + " not written");
    return false;
  }
  // A rewrite goes over the record only while, under its lock, it still holds what
  // ReadPairRecord read: a change or a delete by another program in the meantime is not undone.
  return WriteRecordTold(p.DbfHandle, p.RecordNumber, p.readBuffer, p.RecordBuffer, p.DbfStatus);
}

bool NextPairRecord(FilePair& p, int16_t mode, const PairMessages& messages) {
  p.NdxStatus = 0;
  // SearchKey is both the starting point and the result, so calling again steps on from the key
  // just found. The mode comes from the parameter; the pair's own SearchMode is not looked at.
  dbase::GetKEY(p.NdxHandle, p.NdxStatus, p.SearchKey, p.RecordNumber, mode);
  if (p.NdxStatus != 0) {
    PairSearchEnded(p, messages);
    return false;
  }
  p.DbfStatus = 0;
  // Fills RecordBuffer but not readBuffer. A record reached by this walk has to go through
  // ReadPairRecord before it is rewritten, or the rewrite would be checked against an earlier
  // record.
  dbase::GetREC(p.DbfHandle, p.DbfStatus, p.RecordNumber, p.RecordBuffer);
  if (p.DbfStatus != 0) {
    Tell(messages, "error " + Num(p.DbfStatus) + " on GetREC for " + p.SearchKey, p.DbfStatus);
    return false;
  }
  return true;
}

void PairSearchEnded(FilePair& p, const PairMessages& messages) {
  // An index that is not open stays silent here, because OpenPair has already told its failure or
  // that of its data file.
  if (IsSearchEnd(p.NdxStatus) || !p.ndxOpen) return;
  Tell(messages, "error " + Num(p.NdxStatus) + " on GetKEY for " + p.spec.ndxName, p.NdxStatus);
}

}  // namespace frame
