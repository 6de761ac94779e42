// The record filter of the reports: date bounds, chosen vehicles and chosen categories.
#include "frame/filter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A record is selected only if all three tests pass: its vehicle is chosen, its category is chosen
// and its date lies within the bounds, both ends included.
TEST(FilterRecord, SelectsByDateRangeVehicleAndCategory) {
  frame::SlotTable table(5);
  frame::RecordChoice choice;
  // Entries count from 1, so element 0 is a filler. They are padded wider than the record's
  // fields, and so match only if trailing blanks are left out of the comparison.
  choice.ChosenVehicles = {"", "TRUCK              ", "VAN                "};
  choice.ChosenVehicleCount = 2;
  choice.ChosenCategories = {"", "OIL               "};
  choice.ChosenCategoryCount = 1;

  struct Case {
    const char* name;
    const char* vehicle;
    const char* category;
    const char* date;
    const char* from;  // "" leaves the bound unset
    const char* to;
    bool selected;
  } cases[] = {
      {"both bounds open: any date", "TRUCK          ", "OIL            ", "19000101", "", "", true},
      {"on the begin date", "VAN            ", "OIL            ", "20240101", "20240101", "20241231", true},
      {"on the end date", "VAN            ", "OIL            ", "20241231", "20240101", "20241231", true},
      {"a day before the range", "VAN            ", "OIL            ", "20231231", "20240101", "20241231", false},
      {"a day after the range", "VAN            ", "OIL            ", "20250101", "20240101", "20241231", false},
      {"only a begin date", "VAN            ", "OIL            ", "20991231", "20240101", "", true},
      {"only an end date", "VAN            ", "OIL            ", "19700101", "", "20240101", true},
      {"begin 01/01/70 is 2070: nothing up to 1999", "VAN            ", "OIL            ", "19990101", "20700101",
       "19991231", false},
      {"vehicle not chosen", "BUS            ", "OIL            ", "20240601", "", "", false},
      {"vehicle names compare with case", "truck          ", "OIL            ", "20240601", "", "", false},
      {"a leading blank counts", " VAN           ", "OIL            ", "20240601", "", "", false},
      {"category not chosen", "TRUCK          ", "TYRES          ", "20240601", "", "", false},
      {"no trailing blanks in the record", "TRUCK", "OIL", "20240601", "", "", true},
  };
  // Dates are year, month, day without separators, so their order as text is their order in time:
  // 20231231 falls below 20240101. A begin date of 20700101 with an end of 19991231 leaves no date
  // that fits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filter reads fields 1 to 3 of the slot it is given: vehicle, category and date.
    table.Fields.Set(5, 1, c.vehicle);
    table.Fields.Set(5, 2, c.category);
    table.Fields.Set(5, 3, c.date);
    // Each bound has a flag that says whether it counts. An empty text gives 0, so the case with
    // only a begin date passes the flags 1 and 0.
    choice.Dates = {c.from, c.to, static_cast<int16_t>(*c.from ? 1 : 0), static_cast<int16_t>(*c.to ? 1 : 0)};
    // Neither of the two answers, so the filter must set the flag in both cases, to "X" or to
    // empty.
    std::string flag = "?";
    frame::FilterRecord(table, 5, choice, flag);
    EXPECT_EQ(flag, c.selected ? "X" : "");
  }
}

TEST(FilterRecord, ChosenCountsBeyondTheListsAreNotReadPast) {
  frame::SlotTable table(4);
  table.Fields.Set(4, 1, "GHOST");
  table.Fields.Set(4, 2, "OIL");
  frame::RecordChoice choice;
  choice.ChosenVehicles = {"", "TRUCK"};
  // The count claims 40 vehicles where the list holds one after its filler, so the search must end
  // at the list's own size.
  choice.ChosenVehicleCount = 40;
  // The category matches, which leaves the vehicle alone to decide.
  choice.ChosenCategories = {"", "OIL"};
  choice.ChosenCategoryCount = 1;
  std::string flag;
  frame::FilterRecord(table, 4, choice, flag);
  EXPECT_EQ(flag, "");
  choice.ChosenVehicleCount = 0;  // nothing chosen: nothing selected
  table.Fields.Set(4, 1, "TRUCK");
  frame::FilterRecord(table, 4, choice, flag);
  EXPECT_EQ(flag, "");
}

}  // namespace
