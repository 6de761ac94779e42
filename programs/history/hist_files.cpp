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

// The digits a record number carries in a record menu line while the menu is sorted: enough
// for every record a data file can hold.
constexpr size_t kNumberDigits = 10;
constexpr size_t kDateAndVendor = frame::kDateWidth + frame::kNameWidth;

std::string FieldByName(HistoryPair& p, const char* name) {
  return frame::PairFieldByName(p, name, p.RecordBuffer, PairMessages());
}

// The vehicle or category file walked by record number into MenuLines 1 on, live records
// only, at most PickCapacity of them.
void ListMaster(HistoryPair& p, const char* keyField) {
  HistoryState& s = State();
  s.ListCount = 0;
  for (double n = 1; s.ListCount < s.PickCapacity; ++n) {
    p.DbfStatus = 0;
    dbase::GetREC(p.DbfHandle, p.DbfStatus, n, p.RecordBuffer);
    if (p.DbfStatus != 0) break;  // the end of the file
    if (FieldByName(p, "DELETE") == frame::kDeletedMark) continue;
    s.MenuLines[static_cast<size_t>(++s.ListCount)] = FieldByName(p, keyField);
  }
}

std::string RecordNumberDigits(double recordNumber) {
  const std::string digits = std::string(kNumberDigits, '0') + prim::StripBlanksOutsideQuotes(Num(recordNumber));
  return digits.substr(digits.size() - kNumberDigits);
}

}  // namespace

const frame::PairMessages& PairMessages() {
  static const frame::PairMessages messages{frame::RecordProgramText,
                                            [](frame::PairStep, const std::string& text, int16_t status) {
                                              State().ErrorText = text;
                                              ShowError(status);
                                            }};
  return messages;
}

void OPENDATA(HistoryPair& p) { frame::OpenPair(p, PairMessages()); }
void CLOSEDATA(HistoryPair& p) { frame::ClosePair(p, PairMessages()); }

void FINDDATA(HistoryPair& p) {
  p.HitFlag = " ";
  p.NdxStatus = 0;
  dbase::GetKEY(p.NdxHandle, p.NdxStatus, p.SearchKey, p.RecordNumber, p.SearchMode);
  if (p.NdxStatus != 0) {
    p.HitFlag = "N";
    return;
  }
  // A record the index names but that cannot be read is no hit: the field array would
  // still hold the record read before it.
  p.HitFlag = READDATA(p) ? "H" : "R";
}

bool READDATA(HistoryPair& p) { return frame::ReadPairRecord(p, p.Fields, p.readName, PairMessages()); }

void SOPENDATA() { OPENDATA(State().S); }
void SCLOSEDATA() { CLOSEDATA(State().S); }
void SFINDDATA() {
  State().S.SearchMode = 0;
  FINDDATA(State().S);
}
void AOPENDATA() { OPENDATA(State().A); }
void ACLOSEDATA() { CLOSEDATA(State().A); }
void AFINDDATA() {
  State().A.SearchMode = 0;
  FINDDATA(State().A);
}
void IOPENDATA() { OPENDATA(State().I); }
void ICLOSEDATA() { CLOSEDATA(State().I); }
void IFINDDATA() {
  State().I.SearchMode = 0;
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
  HistoryPair& l = s.I;
  IOPENDATA();
  const int16_t n = s.ListCount;
  l.SearchKey = s.CurrentVehicle + std::string(frame::kNameWidth, ' ');
  for (int16_t mode = 3;; mode = 1) {
    if (!frame::NextPairRecord(l, mode, PairMessages())) break;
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
  HistoryPair& d = s.D;
  s.ListOverflow = 0;
  DOPENDATA();
  s.ListCount = 0;
  size_t next = 2;
  d.SearchKey = s.CurrentVehicle + s.CurrentCategory + std::string(frame::kDateWidth, ' ');
  for (int16_t mode = 3;; mode = 1) {
    if (!frame::NextPairRecord(d, mode, PairMessages())) break;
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
