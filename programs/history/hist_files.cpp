// The routines of the history program's four file pairs (vehicles S, categories A, links I,
// history D): open, close, find and read, and the builders of the vehicle, category and
// record menus.
#include <span>

#include "frame/startup.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "primitives/arrays.h"
#include "primitives/strings.h"
#include "programs/history/hist_state.h"

namespace history {
namespace {

std::string Num(double value) { return console::NumberText(value); }
std::string Num(int16_t value) { return console::NumberText(value); }

// The digits a record number carries in a record menu line while the menu is sorted: enough
// for every record a data file can hold.
constexpr size_t kNumberDigits = 10;
constexpr size_t kDateAndVendor = frame::kDateWidth + frame::kNameWidth;

// A field of the pair's record buffer by name; a failure is shown and the value is empty.
std::string FieldByName(FilePair& p, const char* name) {
  HistoryState& s = State();
  std::string value;
  p.FieldStatus = 0;
  GetFLD(p.DbfHandle, p.FieldStatus, 0, name, value, p.RecordBuffer);
  if (p.FieldStatus != 0) {
    s.ErrorText = "error " + Num(p.FieldStatus) + " in GetFLD for " + name;
    ShowError(p.FieldStatus);
  }
  return value;
}

// The vehicle or category file walked by record number into MenuLines 1 on, live records
// only, at most PickCapacity of them.
void ListMaster(FilePair& p, const char* keyField) {
  HistoryState& s = State();
  s.ListCount = 0;
  for (double n = 1; s.ListCount < s.PickCapacity; ++n) {
    p.DbfStatus = 0;
    GetREC(p.DbfHandle, p.DbfStatus, n, p.RecordBuffer);
    if (p.DbfStatus != 0) break;  // the end of the file
    if (FieldByName(p, "DELETE") == frame::kDeletedMark) continue;
    s.MenuLines[static_cast<size_t>(++s.ListCount)] = FieldByName(p, keyField);
  }
}

// The end of an index walk: told when the search failed for another reason than the end,
// so that a damaged index is not taken for one without more records (an index that did not
// open was told at its open).
void SearchEnded(FilePair& p) {
  if (frame::IsSearchEnd(p.NdxStatus) || !p.ndxOpen) return;
  State().ErrorText = "error " + Num(p.NdxStatus) + " on GetKEY for " + p.spec.ndxName;
  ShowError(p.NdxStatus);
}

std::string RecordNumberDigits(double recordNumber) {
  const std::string digits = std::string(kNumberDigits, '0') + prim::StripBlanksOutsideQuotes(Num(recordNumber));
  return digits.substr(digits.size() - kNumberDigits);
}

}  // namespace

void OPENDATA(FilePair& p) {
  HistoryState& s = State();
  const frame::DataFileSpec& f = p.spec;
  p.usable = true;
  p.openStatus = 0;
  auto fail = [&](int16_t status, const std::string& text) {
    if (p.usable) p.openStatus = status;
    p.usable = false;
    s.ErrorText = "error " + Num(status) + text;
    ShowError(status);
  };
  p.DbfHandle = 0;
  p.DbfStatus = 0;
  OpenDBF(p.DbfHandle, p.DbfStatus, f.dbfName, 3, 0);
  p.dbfOpen = p.DbfStatus == 0;
  if (p.DbfStatus != 0) fail(p.DbfStatus, std::string(" on .DBF open for ") + f.dbfName);
  p.NdxHandle = 0;
  p.NdxStatus = 0;
  OpenNDX(p.NdxHandle, p.NdxStatus, f.ndxName, 3, 1, f.keyExpression, f.keyLength, 0, 0);
  p.ndxOpen = p.NdxStatus == 0;
  if (p.NdxStatus != 0) fail(p.NdxStatus, std::string(" on .NDX open for ") + f.ndxName);
  int16_t status = 0, headerLength = 0, version = 0;
  std::string updated;
  p.RecordCount = 0;
  p.FieldCount = 0;
  p.RecordLength = 0;
  StatusDBF(p.DbfHandle, status, headerLength, version, p.RecordCount, p.FieldCount, p.RecordLength, updated);
  if (status != 0) {
    p.RecordCount = 0;
    p.FieldCount = 0;
    p.RecordLength = 0;
    fail(status, std::string(" in StatusDBF for ") + f.dbfName);
  }
}

void CLOSEDATA(FilePair& p) {
  HistoryState& s = State();
  if (p.dbfOpen) {
    p.dbfOpen = false;
    p.DbfStatus = 0;
    CloseDBF(p.DbfHandle, p.DbfStatus, 0);
    if (p.DbfStatus != 0) {
      s.ErrorText = "error " + Num(p.DbfStatus) + " on CloseDNF for " + p.spec.dbfName;
      ShowError(p.DbfStatus);
    }
  }
  if (p.ndxOpen) {
    p.ndxOpen = false;
    p.NdxStatus = 0;
    CloseNDX(p.NdxHandle, p.NdxStatus);
    if (p.NdxStatus != 0) {
      s.ErrorText = "error " + Num(p.NdxStatus) + " on CloseNDX for " + p.spec.ndxName;
      ShowError(p.NdxStatus);
    }
  }
  p.usable = false;
}

void FINDDATA(FilePair& p) {
  p.HitFlag = " ";
  p.NdxStatus = 0;
  GetKEY(p.NdxHandle, p.NdxStatus, p.SearchKey, p.RecordNumber, p.KeyMode);
  if (p.NdxStatus != 0) {
    p.HitFlag = "N";
    return;
  }
  // A record the index names but that cannot be read is no hit: the field array would
  // still hold the record read before it.
  p.HitFlag = READDATA(p) ? "H" : "R";
}

bool READDATA(FilePair& p) {
  HistoryState& s = State();
  p.DbfStatus = 0;
  GetREC(p.DbfHandle, p.DbfStatus, p.RecordNumber, p.RecordBuffer);
  if (p.DbfStatus != 0) {
    s.ErrorText = "record " + Num(p.RecordNumber) + " not found by GetREC in " + p.readName + " routine ";
    ShowError(p.DbfStatus);
    return false;
  }
  p.readBuffer = p.RecordBuffer;
  for (int16_t k = 1; k <= p.FieldCount; ++k) {
    std::string name, type, value;
    int16_t width = 0, decimals = 0;
    p.FieldStatus = 0;
    GetFLD(p.DbfHandle, p.FieldStatus, k, name, value, p.RecordBuffer);
    if (p.FieldStatus != 0) {
      s.ErrorText = "error " + Num(p.FieldStatus) + " on GEtFLD for " + Num(k);
      ShowError(p.FieldStatus);
    }
    p.FieldStatus = 0;
    ReturnSTR(p.DbfHandle, p.FieldStatus, k, name, type, width, decimals);
    if (p.FieldStatus != 0) {
      s.ErrorText = "error " + Num(p.FieldStatus) + " on ReturnSTR for " + Num(k);
      ShowError(p.FieldStatus);
    }
    if (k > kFieldBound) continue;  // beyond what the field array holds
    std::string& field = p.Fields[static_cast<size_t>(k)];
    field = value;
    if (type == "N") field = prim::StripBlanksOutsideQuotes(field);
  }
  return true;
}

void SOPENDATA() { OPENDATA(State().S); }
void SCLOSEDATA() { CLOSEDATA(State().S); }
void SFINDDATA() {
  State().S.KeyMode = 0;
  FINDDATA(State().S);
}
void AOPENDATA() { OPENDATA(State().A); }
void ACLOSEDATA() { CLOSEDATA(State().A); }
void AFINDDATA() {
  State().A.KeyMode = 0;
  FINDDATA(State().A);
}
void IOPENDATA() { OPENDATA(State().I); }
void ICLOSEDATA() { CLOSEDATA(State().I); }
void IFINDDATA() {
  State().I.KeyMode = 0;
  FINDDATA(State().I);
}
void DOPENDATA() { OPENDATA(State().D); }
void DCLOSEDATA() { CLOSEDATA(State().D); }
void DFINDDATA() { FINDDATA(State().D); }
bool DREADDATA() { return READDATA(State().D); }

void SLISTDATA() {
  HistoryState& s = State();
  SOPENDATA();
  ListMaster(s.S, "VEHICLE");
  SCLOSEDATA();
  prim::SortStringArray(std::span<std::string>(s.MenuLines), 1, s.ListCount, 0);
}

void ALISTDATA() {
  HistoryState& s = State();
  AOPENDATA();
  ListMaster(s.A, "CATEGORY");
  ACLOSEDATA();
}

void MARKLINKS() {
  HistoryState& s = State();
  FilePair& l = s.I;
  IOPENDATA();
  const int16_t n = s.ListCount;
  l.SearchKey = s.CurrentVehicle + std::string(frame::kNameWidth, ' ');
  for (int16_t mode = 3;; mode = 1) {
    l.NdxStatus = 0;
    GetKEY(l.NdxHandle, l.NdxStatus, l.SearchKey, l.RecordNumber, mode);
    if (l.NdxStatus != 0) {
      SearchEnded(l);
      break;
    }
    l.DbfStatus = 0;
    GetREC(l.DbfHandle, l.DbfStatus, l.RecordNumber, l.RecordBuffer);
    if (l.DbfStatus != 0) {
      s.ErrorText = "error " + Num(l.DbfStatus) + " on GetREC for " + l.SearchKey;
      ShowError(l.DbfStatus);
      break;
    }
    if (FieldByName(l, "VEHICLE") != s.CurrentVehicle) break;
    if (FieldByName(l, "DELETE") == frame::kDeletedMark) continue;
    const std::string category = FieldByName(l, "CATEGORY");
    bool marked = false;
    for (int16_t i = 1; i <= n && !marked; ++i) {
      std::string& line = s.MenuLines[static_cast<size_t>(i)];
      if (line == category) {
        line += kPickMark;
        marked = true;
      }
    }
    if (marked) continue;
    if (s.ListCount >= s.PickCapacity) break;
    s.MenuLines[static_cast<size_t>(++s.ListCount)] = category + kPickMark;
  }
  ICLOSEDATA();
  prim::SortStringArray(std::span<std::string>(s.MenuLines), 1, s.ListCount, 0);
}

void DLISTDATA() {
  HistoryState& s = State();
  FilePair& d = s.D;
  s.ListOverflow = 0;
  DOPENDATA();
  s.ListCount = 0;
  size_t next = 2;
  d.SearchKey = s.CurrentVehicle + s.CurrentCategory + std::string(frame::kDateWidth, ' ');
  for (int16_t mode = 3;; mode = 1) {
    d.NdxStatus = 0;
    GetKEY(d.NdxHandle, d.NdxStatus, d.SearchKey, d.RecordNumber, mode);
    if (d.NdxStatus != 0) {
      SearchEnded(d);
      break;
    }
    d.DbfStatus = 0;
    GetREC(d.DbfHandle, d.DbfStatus, d.RecordNumber, d.RecordBuffer);
    if (d.DbfStatus != 0) {
      s.ErrorText = "error " + Num(d.DbfStatus) + " on GetREC for " + d.SearchKey;
      ShowError(d.DbfStatus);
      break;
    }
    if (FieldByName(d, "VEHICLE") != s.CurrentVehicle || FieldByName(d, "CATEGORY") != s.CurrentCategory) break;
    if (FieldByName(d, "DELETE") == frame::kDeletedMark) continue;
    const std::string date = FieldByName(d, "DATE");
    if ((s.DateFromSet == 1 && date < s.DateFrom) || (s.DateToSet == 1 && date > s.DateTo)) continue;
    if (s.ListCount >= s.PickCapacity) {
      s.ListOverflow = 1;
      break;
    }
    s.MenuLines[next++] = frame::FitToWidth(date, frame::kDateWidth, false) +
                          frame::FitToWidth(FieldByName(d, "VENDOR"), frame::kNameWidth, false) +
                          RecordNumberDigits(d.RecordNumber);
    ++s.ListCount;
  }
  DCLOSEDATA();
  prim::SortStringArray(std::span<std::string>(s.MenuLines), 2, s.ListCount, 0);
  for (size_t i = 2; i < next; ++i) {
    std::string& line = s.MenuLines[i];
    s.MenuRecordNumbers[i] = console::Val(line.substr(kDateAndVendor));
    line = line.substr(4, 2) + "-" + line.substr(6, 2) + "-" + line.substr(0, 4) + " " +
           line.substr(frame::kDateWidth, frame::kNameWidth);
  }
}

}  // namespace history
