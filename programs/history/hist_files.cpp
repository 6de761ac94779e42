// The routines of the history program's four file pairs (vehicles S, categories A, links I,
// history D): open, close, find and read, and the builders of the vehicle, category and
// record menus.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "frame/startup.h"
#include "platform/dbase/dbase.h"
#include "primitives/arrays.h"
#include "primitives/strings.h"
#include "programs/history/hist_state.h"

namespace history {
namespace {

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

// A line of the record menu while the walk builds it: DATE and VENDOR, each fitted to its
// width, and the record. The lines sort as the text DATE + VENDOR + the record number in ten
// digits (enough for every record a data file can hold) without regard to case: by the first
// two without regard to case (their upper-case copy byte by byte), then by the record number.
struct RecordLine {
  std::array<char, kDateAndVendor> dateAndVendor, upperCase;
  double recordNumber;
  std::string_view Text() const { return {dateAndVendor.data(), dateAndVendor.size()}; }
  bool operator<(const RecordLine& other) const {
    const int c = std::memcmp(upperCase.data(), other.upperCase.data(), upperCase.size());
    return c != 0 ? c < 0 : recordNumber < other.recordNumber;
  }
};

// `text` fitted left-aligned into `width` characters at `out`.
void FitInto(std::string_view text, size_t width, char* out) {
  const size_t n = std::min(text.size(), width);
  std::memcpy(out, text.data(), n);
  std::memset(out + n, ' ', width - n);
}

// The fields the record menu reads of each record, by name, each into room kept through
// the walk.
struct WalkFields {
  std::string vehicle, category, deleteMark, date, vendor;
};

enum class WalkStep { kEnd, kLeftOut, kListed };

// What the record menu makes of the history record in D's record buffer: the end of the walk
// (another vehicle's or category's record), a record it leaves out (deleted, or dated outside
// the range), or one it lists.
WalkStep NextStep(HistoryPair& d, WalkFields& f) {
  static const std::string kVehicle = "VEHICLE", kCategory = "CATEGORY", kDelete = "DELETE", kDate = "DATE";
  const HistoryState& s = State();
  frame::PairFieldByName(d, kVehicle, d.RecordBuffer, PairMessages(), f.vehicle);
  if (f.vehicle != s.CurrentVehicle) return WalkStep::kEnd;
  frame::PairFieldByName(d, kCategory, d.RecordBuffer, PairMessages(), f.category);
  if (f.category != s.CurrentCategory) return WalkStep::kEnd;
  frame::PairFieldByName(d, kDelete, d.RecordBuffer, PairMessages(), f.deleteMark);
  if (f.deleteMark == frame::kDeletedMark) return WalkStep::kLeftOut;
  frame::PairFieldByName(d, kDate, d.RecordBuffer, PairMessages(), f.date);
  if ((s.DateFromSet == 1 && f.date < s.DateFrom) || (s.DateToSet == 1 && f.date > s.DateTo)) return WalkStep::kLeftOut;
  return WalkStep::kListed;
}

// The menu line of a listed record: its date and vendor, the record number after them.
RecordLine LineOf(HistoryPair& d, WalkFields& f) {
  static const std::string kVendor = "VENDOR";
  frame::PairFieldByName(d, kVendor, d.RecordBuffer, PairMessages(), f.vendor);
  RecordLine line;
  FitInto(f.date, frame::kDateWidth, line.dateAndVendor.data());
  FitInto(f.vendor, frame::kNameWidth, line.dateAndVendor.data() + frame::kDateWidth);
  prim::UpperCaseInto(line.Text(), line.upperCase.data());
  line.recordNumber = d.RecordNumber;
  return line;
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
  std::vector<RecordLine> lines;
  lines.reserve(static_cast<size_t>(std::max<int16_t>(s.PickCapacity, 0)));
  WalkFields fields;
  d.SearchKey = s.CurrentVehicle + s.CurrentCategory + std::string(frame::kDateWidth, ' ');
  for (int16_t mode = 3;; mode = 1) {
    if (!frame::NextPairRecord(d, mode, PairMessages())) break;
    const WalkStep step = NextStep(d, fields);
    if (step == WalkStep::kEnd) break;
    if (step == WalkStep::kLeftOut) continue;
    if (s.ListCount >= s.PickCapacity) {
      s.ListOverflow = 1;
      break;
    }
    lines.push_back(LineOf(d, fields));
    ++s.ListCount;
  }
  DCLOSEDATA();
  // Every line is "MM-DD-YYYY VENDOR" once sorted.
  std::sort(lines.begin(), lines.end());
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i].Text();
    std::string& menuLine = s.MenuLines[i + 2];
    menuLine.clear();
    menuLine.append(text.substr(4, 2)).append("-").append(text.substr(6, 2)).append("-").append(text.substr(0, 4));
    menuLine.append(" ").append(text.substr(frame::kDateWidth, frame::kNameWidth));
    s.MenuRecordNumbers[i + 2] = lines[i].recordNumber;
  }
}

}  // namespace history
