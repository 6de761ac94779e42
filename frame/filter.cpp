// The record filter.
#include "frame/filter.h"

#include <algorithm>
#include <string_view>

#include "frame/records.h"

namespace frame {
namespace {

// The text without its trailing blanks and NULs, as TrimRightBlanks gives it, in place.
std::string_view Trimmed(std::string_view text) {
  // The result is a view into the caller's text, not a copy, so it may be used only while that
  // text lives. A text of nothing but blanks gives an empty view.
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  return text.substr(0, end);
}

}  // namespace

RecordFilter::Names RecordFilter::Chosen(const std::vector<std::string>& entries, int16_t count) {
  Names names;
  // Bounded by both the count and the array: a count of 5 with 4 elements reads entries 1 to 3.
  // The test for an empty array keeps size() - 1 from wrapping round to a huge number.
  const size_t last = std::min(static_cast<size_t>(count < 0 ? 0 : count), entries.empty() ? 0 : entries.size() - 1);
  for (size_t i = 1; i <= last; ++i) names.emplace(Trimmed(entries[i]));
  return names;
}

RecordFilter::RecordFilter(const RecordChoice& choice)
    : dates_(choice.Dates),
      vehicles_(Chosen(choice.ChosenVehicles, choice.ChosenVehicleCount)),
      categories_(Chosen(choice.ChosenCategories, choice.ChosenCategoryCount)) {}

bool RecordFilter::Selected(const SlotTable& table, int16_t historySlot) const {
  const std::string& date = table.Fields(historySlot, HistoryRecord::kDATE);
  // YYYYMMDD texts sort as their dates do, so comparing text is enough. A blank DATE sorts before
  // any digit: a begin date rejects it, an end date alone lets it through.
  if (dates_.DateFromSet == 1 && date < dates_.DateFrom) return false;
  if (dates_.DateToSet == 1 && date > dates_.DateTo) return false;
  const auto chosen = [](const Names& names, const std::string& name) {
    return names.find(Trimmed(name)) != names.end();
  };
  // An empty choice selects nothing, since no name is found in an empty set.
  return chosen(vehicles_, table.Fields(historySlot, HistoryRecord::kVEHICLE)) &&
         chosen(categories_, table.Fields(historySlot, HistoryRecord::kCATEGORY));
}

void FilterRecord(const SlotTable& table, const int16_t& historySlot, const RecordChoice& choice,
                  std::string& SelectFlag) {
  // Builds both name sets anew on each call; a walk over many records should keep one RecordFilter
  // instead.
  SelectFlag = RecordFilter(choice).Selected(table, historySlot) ? "X" : "";
}

}  // namespace frame
