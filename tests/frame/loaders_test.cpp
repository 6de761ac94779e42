// The vehicle and category pick-list loaders over small data files.
#include "frame/loaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/records.h"
#include "platform/host/headless_host.h"
#include "tests/frame/slots_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

using Lines = std::vector<std::string>;

// A four-slot table over the vehicle, category, link and history files. The loaders fill `items`
// from element 1 and set `count`; -1 is no possible length, so it shows that nothing was loaded
// yet.
struct LoaderTest : ::testing::Test {
  testsupport::ScratchDir dir{"velm-loaders"};
  host::HeadlessPc pc;
  frame::SlotTable table{4};
  std::vector<std::string> items;
  int16_t count = -1;

  // All four pairs must be made before the slots are set up. There are no templates in the scratch
  // directory, so a missing data file would end in the fatal error of a failed copy.
  void SetUp() override {
    slotfiles::MakeFiles(frame::kVehicleFile, slotfiles::kVehicleFields);
    slotfiles::MakeFiles(frame::kCategoryFile, slotfiles::kCategoryFields);
    slotfiles::MakeFiles(frame::kVehicleCategoryFile, slotfiles::kLinkFields);
    slotfiles::MakeFiles(frame::kHistoryFile, slotfiles::kHistoryFields);
    frame::SetUpSlots(table);  // the data files exist: nothing is copied
  }
  void TearDown() override { frame::ReleaseSlots(table); }

  // `mark` goes into the DELETE field: a blank for a live vehicle, "*" for a deleted one.
  void Vehicle(const std::string& name, const std::string& mark = " ") {
    slotfiles::AddRecord(frame::kVehicleFile, {name, mark, "INFO"}, frame::VehicleKey(name));
  }
  void Category(const std::string& name, const std::string& mark = " ") {
    slotfiles::AddRecord(frame::kCategoryFile, {name, mark, "DESC", "90"}, frame::CategoryKey(name));
  }
  // A link is keyed by vehicle and category together, so one category can stand under several
  // vehicles.
  void Link(const std::string& vehicle, const std::string& category) {
    slotfiles::AddRecord(frame::kVehicleCategoryFile, {vehicle, category, " "},
                         frame::VehicleCategoryKey(vehicle, category));
  }
  // Entries 1 to count, and every element after them must be empty.
  Lines Entries() const {
    Lines used;
    // Element 0 belongs to no entry and is left out here and in the check below.
    for (int16_t i = 1; i <= count; ++i) used.push_back(items[static_cast<size_t>(i)]);
    for (size_t i = static_cast<size_t>(count) + 1; i < items.size(); ++i) EXPECT_EQ(items[i], "") << i;
    return used;
  }
  // The loaders open the slots they need themselves and must leave none open on return.
  void ExpectAllClosed() {
    for (int16_t slot = 1; slot <= 4; ++slot) {
      EXPECT_FALSE(table.Slots[slot].dbfOpen || table.Slots[slot].ndxOpen) << "slot " << slot;
    }
  }
};

// List entries are wider than the 15 places of the name: four more blanks for a vehicle, 19 in
// all, and three more for a category, 18 in all.
std::string V(const std::string& name) { return frame::FitToWidth(name, 15, false) + "    "; }
std::string C(const std::string& name) { return frame::FitToWidth(name, 15, false) + "   "; }

// By character code "bus" would come after "VAN", since small letters follow capitals; here it
// comes first. "OLD CAR" carries the delete mark and is left out, so four of the five are listed.
TEST_F(LoaderTest, VehicleListHoldsTheLiveVehiclesSortedIgnoringCase) {
  Vehicle("VAN");
  Vehicle("bus");
  Vehicle("OLD CAR", "*");
  Vehicle("TRUCK");
  Vehicle("Car");
  const int16_t capacity = 500;
  frame::LoadVehicleList(table, capacity, items, count);
  EXPECT_EQ(Entries(), (Lines{V("bus"), V("Car"), V("TRUCK"), V("VAN")}));
  // The capacity of 500 and the unused element 0.
  EXPECT_EQ(items.size(), 501u);
  ExpectAllClosed();
}

TEST_F(LoaderTest, ListWalksStopAtTheCapacity) {
  // Added backwards, so that a list cut at two must hold A and B, the first by key, and not E and
  // D, the first by record.
  for (const char* name : {"E", "D", "C", "B", "A"}) {
    Vehicle(name);
    Category(name);
  }
  struct Case {
    int16_t capacity;
    Lines vehicles, categories;
  } cases[] = {
      {2, {V("A"), V("B")}, {C("A"), C("B")}},
      {1, {V("A")}, {C("A")}},
      {0, {}, {}},
      {-5, {}, {}},
  };
  // A negative capacity acts like 0 and gives an empty list. The link file is empty here, so
  // AddLinkCategories must leave the list as it was at every capacity.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    frame::LoadVehicleList(table, c.capacity, items, count);
    EXPECT_EQ(Entries(), c.vehicles);
    frame::LoadCategoryList(table, c.capacity, items, count);
    EXPECT_EQ(Entries(), c.categories);
    frame::AddLinkCategories(table, c.capacity, items, count);
    EXPECT_EQ(Entries(), c.categories);
    ExpectAllClosed();
  }
}

// Unlike the vehicle list, this one takes records marked "*" and is not sorted again: "oil" stays
// behind "TYRES" because the index puts capitals before small letters.
TEST_F(LoaderTest, CategoryListKeepsIndexOrderAndDeletedCategories) {
  Category("oil");
  Category("TYRES", "*");
  Category("BRAKES");
  const int16_t capacity = 10;
  frame::LoadCategoryList(table, capacity, items, count);
  EXPECT_EQ(Entries(), (Lines{C("BRAKES"), C("TYRES"), C("oil")}));
  EXPECT_EQ(pc.RowText(23, 25, 53), "     * * * WORKING * * *     ");
  ExpectAllClosed();
}

// "wash" is linked twice and "OIL" is in the list already, so the four links add only "wash" and
// "BRAKES". Sorting then puts "BRAKES" in front.
TEST_F(LoaderTest, LinkOnlyCategoriesAreAddedOnceAndTheListSorted) {
  Category("OIL");
  Category("TYRES");
  Link("TRUCK", "wash");  // no longer in the category file, linked to two vehicles
  Link("VAN", "wash");
  Link("VAN", "OIL");
  Link("VAN", "BRAKES");
  const int16_t capacity = 10;
  // The order matters: AddLinkCategories goes on from the items and the count that
  // LoadCategoryList leaves.
  frame::LoadCategoryList(table, capacity, items, count);
  frame::AddLinkCategories(table, capacity, items, count);
  EXPECT_EQ(Entries(), (Lines{C("BRAKES"), C("OIL"), C("TYRES"), C("wash")}));
  ExpectAllClosed();
}

TEST_F(LoaderTest, AListThatIsOrBecomesFullGetsNoMoreAndStaysUnsorted) {
  Category("TYRES");
  Category("OIL");  // index order: OIL, TYRES
  Link("VAN", "AXLE");
  Link("VAN", "BRAKES");
  struct Case {
    int16_t capacity;
    Lines expected;
  } cases[] = {
      {2, {C("OIL"), C("TYRES")}},             // full after the category file
      {3, {C("OIL"), C("TYRES"), C("AXLE")}},  // full with the first link: not sorted
      {4, {C("OIL"), C("TYRES"), C("AXLE"), C("BRAKES")}},  // filled by the last link
      {5, {C("AXLE"), C("BRAKES"), C("OIL"), C("TYRES")}},
  };
  // The two categories come first, then the links in key order. Capacity 4 is used up by the last
  // link and so stays unsorted, although nothing was left out; only at 5, with a place still free,
  // is the list sorted. Each round loads it anew, so no entry is carried over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    frame::LoadCategoryList(table, c.capacity, items, count);
    frame::AddLinkCategories(table, c.capacity, items, count);
    EXPECT_EQ(Entries(), c.expected);
    ExpectAllClosed();
  }
}

}  // namespace
