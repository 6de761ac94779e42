// The record filter of the report programs: whether the current history record of a slot
// lies in the chosen date range and belongs to a chosen vehicle and a chosen category.
#pragma once
#include <cstdint>
#include <string>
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

}  // namespace frame
