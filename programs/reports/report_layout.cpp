// The page and amount layout of the work file.
#include "programs/reports/report_layout.h"

#include <cstring>
#include <string_view>

#include "frame/loaders.h"

namespace reports {

// Places report text at fixed columns of s.Out and counts the lines in s.LineCount, from which
// PageTest decides when a new header is due. WriteDetailLine runs that test itself and then writes
// the columns, amounts and remarks; WriteTotalLine leaves the test to its caller.
// ChosenVehicleIndexes and LookUpUnits keep what they found in the state for later calls.
void WritePageHeader(ReportState& s, const std::string& title, const std::vector<LineItems>& headings,
                     bool trailingBlank) {
  if (s.LineCount != kNoPageYet) s.Out.FormFeed();
  s.Out.At(1, console::Date());
  s.Out.At(20, kProgramTitle);
  s.Out.At(50, title);
  if (s.def.pageNumbers) {
    s.Out.At(105, "PAGE");
    s.Out.At(112, Picture(kPagePicture, s.PageNo));
  }
  s.Out.EndLine();
  s.Out.At(1, " ");
  s.Out.EndLine();
  for (const LineItems& line : headings) {
    for (const auto& [column, text] : line) s.Out.At(column, text);
    s.Out.EndLine();
  }
  if (trailingBlank) {
    s.Out.At(1, " ");
    s.Out.EndLine();
  }
  s.PageNo = static_cast<int16_t>(s.PageNo + 1);
  // A fixed starting count, whatever number of headings was written.
  s.LineCount = 5;
}

void PageTest(ReportState& s, const std::function<void()>& header) {
  // The test comes before a line is written: at 58 the line still goes on this page, at 59 the
  // header runs first. The 99 that stands for no page yet is also above the limit, so the first
  // test opens page 1.
  if (s.LineCount > kPageLimit) header();
}

void ReadAmounts(ReportState& s, int16_t slot, double& mileage, double& volume, double& cost) {
  using H = frame::HistoryRecord;
  mileage = NumberOf(s.Table.Fields(slot, H::kMILEAGE));
  volume = NumberOf(s.Table.Fields(slot, H::kVOLUME));
  cost = NumberOf(s.Table.Fields(slot, H::kCOST));
}

void WriteDetailLine(ReportState& s, int16_t slot, LineViews leading, double mileage, double volume,
                     double cost, int remarksColumn, const std::function<void()>& header) {
  // Leaving before the page test keeps a skipped line from starting a page.
  if (s.SummaryOnly == 1) return;
  PageTest(s, header);
  for (const auto& [column, text] : leading) s.Out.At(column, text);
  WriteAmounts(s, mileage, volume, cost);
  // The line is counted here but left open: the next item for an earlier column, a remark or the
  // next line's first item, ends it.
  s.LineCount = static_cast<int16_t>(s.LineCount + 1);
  WriteRemarks(s, slot, remarksColumn);
}

LineItems WithAmountTitles(const LineItems& leading) {
  LineItems items = leading;
  items.insert(items.end(), {{64, "MILEAGE"}, {74, "VOLUME"}, {89, "COST"}, {97, "COST/M"}, {107, "M/VOL"},
                             {114, "UNITS"}});
  return items;
}

void WriteAmounts(ReportState& s, double mileage, double volume, double cost) {
  s.Out.At(63, Picture(kMilesPicture, mileage));
  s.Out.At(73, Picture(kVolumePicture, volume));
  s.Out.At(83, Picture(kCostPicture, cost));
}

std::string ShownDate(const std::string& stored) {
  char d[8];
  // Short text is filled with blanks, so the fixed positions below can be read. "19980305" becomes
  // "03/05/1998".
  for (size_t i = 0; i < sizeof d; ++i) d[i] = i < stored.size() ? stored[i] : ' ';
  return {d[4], d[5], '/', d[6], d[7], '/', d[0], d[1], d[2], d[3]};
}

double NumberOf(const std::string& text) { return console::Val(text); }

std::string Picture(const char* picture, double value) { return console::PictureText(picture, value); }

std::string Trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

namespace {

// Whether the text is blanks only (or empty), compared a stretch at a time.
bool AllBlanks(std::string_view text) {
  static const std::string blanks(256, ' ');
  // 300 characters are compared as one stretch of 256 and a rest of 44. Empty text compares
  // nothing and counts as blank.
  for (; text.size() > blanks.size(); text.remove_prefix(blanks.size()))
    if (std::memcmp(text.data(), blanks.data(), blanks.size()) != 0) return false;
  return std::memcmp(text.data(), blanks.data(), text.size()) == 0;
}

// The text without its trailing blanks, in place.
std::string_view TrimmedView(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  // A view into the caller's characters, valid no longer than they are.
  return text.substr(0, end);
}

}  // namespace

const std::vector<int16_t>& ChosenVehicleIndexes(const ReportState& s, const std::string& vehicle) {
  // Built from the choice on first use, then reused for each record.
  if (!s.ChosenVehicles.Built()) s.ChosenVehicles.Build(s.Choice);
  return s.ChosenVehicles.Find(TrimmedView(vehicle));
}

void TrackReading(double reading, double& lowest, double& highest) {
  // A lowest of 0 means no reading yet. Readings 0, 1200, 900, 1500 leave the span untouched, then
  // give 1200 to 1200, 900 to 1200 and 900 to 1500.
  if (lowest == 0 && reading != 0) lowest = highest = reading;
  if (reading < lowest && reading != 0) lowest = reading;
  if (reading > highest) highest = reading;
}

// A zero denominator gives 0, which WriteTotalLine takes as a ratio to leave out.
double Ratio(double numerator, double denominator) { return denominator == 0 ? 0 : numerator / denominator; }

void WriteRemarks(ReportState& s, int16_t slot, int column) {
  using H = frame::HistoryRecord;
  for (int16_t field : {H::kREMARKS1, H::kREMARKS2, H::kREMARKS3}) {
    const std::string& remark = s.Table.Fields(slot, field);
    if (AllBlanks(remark)) continue;
    s.Out.At(column, remark);
    s.Out.EndLine();
    s.LineCount = static_cast<int16_t>(s.LineCount + 1);
  }
}

void WriteTotalLine(ReportState& s, LineViews names, double miles, std::optional<double> volume,
                    double cost, double costPerMile, double milesPerVolume,
                    const std::optional<std::string>& units, const char* marker) {
  for (const auto& [column, text] : names) s.Out.At(column, text);
  s.Out.At(63, Picture(kMilesPicture, miles));
  // A missing volume leaves the column empty, while a volume of 0 is printed.
  if (volume) s.Out.At(73, Picture(kVolumePicture, *volume));
  s.Out.At(83, Picture(kCostPicture, cost));
  if (costPerMile != 0) s.Out.At(95, Picture(kCostPerMilePicture, costPerMile));
  if (milesPerVolume != 0) s.Out.At(105, Picture(kVolumePicture, milesPerVolume));
  // Ten characters from 114 end at 123; a text of 13 or more would pass column 126 and push the
  // marker onto a new line.
  if (units) s.Out.At(114, units->substr(0, 10));
  s.Out.At(126, marker);
  s.Out.EndLine();
  s.Out.At(1, " ");
  s.Out.EndLine();
  s.LineCount = static_cast<int16_t>(s.LineCount + 2);
}

std::string LookUpUnits(ReportState& s, const std::string& vehicle, const std::string& category) {
  std::string units;
  if (TrimmedView(vehicle).empty() && TrimmedView(category).empty()) return units;
  frame::SlotTable& t = s.Table;
  t.CurrentSlot = frame::kCategorySlot;
  std::string key = frame::CategoryKey(category);
  auto& last = s.LastCategory;
  // The last result counts only while the slot still holds the same key. If another search has
  // used the slot since, its record may be a different one and the category is read again.
  if (!last.known || last.key != key || t.Current().SearchKey != key) {
    t.Current().SearchKey = key;
    t.Current().SearchMode = 0;
    frame::GETBYKEY(t);
    last = {true, t.HitFlag == "H", std::move(key)};
  }
  if (last.found) units = t.Fields(frame::kCategorySlot, frame::CategoryRecord::kUNITS);
  // The entry is made before the search and stays without a value when no link is found, so a miss
  // is remembered too and not searched again.
  auto [link, firstLook] = s.LinkUnits.try_emplace(frame::VehicleCategoryKey(vehicle, category));
  if (firstLook) {
    t.CurrentSlot = frame::kLinkSlot;
    t.Current().SearchKey = link->first;
    t.Current().SearchMode = 0;
    frame::GETBYKEY(t);
    if (t.HitFlag == "H") link->second = t.Fields(frame::kLinkSlot, frame::VehicleCategoryRecord::kUNITS);
  }
  // A link's units replace the category's even when their text is blank.
  if (link->second) units = *link->second;
  return units;
}

}  // namespace reports
