// The record filter.
#include "frame/filter.h"

#include <algorithm>
#include <string_view>

#include "frame/records.h"

namespace frame {
namespace {

// True when `name` without trailing blanks equals one of entries 1 to count without theirs.
// The text without its trailing blanks and NULs, as TrimRightBlanks gives it, in place.
std::string_view Trimmed(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  return text.substr(0, end);
}

bool Chosen(const std::string& name, const std::vector<std::string>& entries, int16_t count) {
  const std::string_view wanted = Trimmed(name);
  const size_t last = std::min(static_cast<size_t>(count < 0 ? 0 : count), entries.empty() ? 0 : entries.size() - 1);
  for (size_t i = 1; i <= last; ++i) {
    // Most entries differ in their first characters already: only a match is trimmed.
    const std::string& entry = entries[i];
    if (entry.size() < wanted.size() || entry.compare(0, wanted.size(), wanted) != 0) continue;
    if (Trimmed(entry).size() == wanted.size()) return true;
  }
  return false;
}

}  // namespace

void FilterRecord(const SlotTable& table, const int16_t& historySlot, const RecordChoice& choice,
                  std::string& SelectFlag) {
  SelectFlag = "";
  const std::string& date = table.Fields(historySlot, HistoryRecord::kDATE);
  if (choice.Dates.DateFromSet == 1 && date < choice.Dates.DateFrom) return;
  if (choice.Dates.DateToSet == 1 && date > choice.Dates.DateTo) return;
  if (!Chosen(table.Fields(historySlot, HistoryRecord::kVEHICLE), choice.ChosenVehicles, choice.ChosenVehicleCount)) {
    return;
  }
  if (!Chosen(table.Fields(historySlot, HistoryRecord::kCATEGORY), choice.ChosenCategories,
              choice.ChosenCategoryCount)) {
    return;
  }
  SelectFlag = "X";
}

}  // namespace frame
