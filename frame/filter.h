// The record filter of the report programs: whether the current history record of a slot
// lies in the chosen date range and belongs to a chosen vehicle and a chosen category.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "frame/daterange.h"
#include "frame/slots.h"

namespace frame {

// What the user chose: the pick-list entries (1-based, element 0 unused; blanks behind the
// names as the lists give them) and the date range.
struct RecordChoice {
  std::vector<std::string> ChosenVehicles;
  int16_t ChosenVehicleCount = 0;
  std::vector<std::string> ChosenCategories;
  int16_t ChosenCategoryCount = 0;
  DateRange Dates;
};

// SelectFlag "X" when the record in SlotFields of `historySlot` is selected, "" when not:
// its DATE within the given bounds (inclusive, by text), its VEHICLE and its CATEGORY each
// equal to a chosen entry, trailing blanks aside, case and everything else counting.
void FilterRecord(const SlotTable& table, const int16_t& historySlot, const RecordChoice& choice,
                  std::string& SelectFlag);

// FilterRecord's test made once for a walk over many records: the chosen names are looked up
// instead of compared one by one. It holds a copy of the choice as it was made.
class RecordFilter {
 public:
  explicit RecordFilter(const RecordChoice& choice);
  bool Selected(const SlotTable& table, int16_t historySlot) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Names = std::unordered_set<std::string, Hash, std::equal_to<>>;
  static Names Chosen(const std::vector<std::string>& entries, int16_t count);

  DateRange dates_;
  Names vehicles_, categories_;
};

}  // namespace frame
