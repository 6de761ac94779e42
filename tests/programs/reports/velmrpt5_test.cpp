// The vehicle master list and the highest-mileage scan it starts with.
#include "programs/reports/velmrpt5.h"

#include "tests/programs/reports/report_fixture.h"

namespace {

using reporttest::History;

// Sets up vehicles, categories and links, runs the mileage scan and the master list pass, and
// checks VELM5PRT.WRK together with the scanned mileages. The state belongs to the test and not to
// Passes, so HighestMileage can still be looked at after the run. Much of what is checked is where
// the form feeds fall, since a category line stays open until the next output.
class MasterListTest : public reporttest::ReportTest {
 protected:
  // The first three header lines are the same for all vehicles. The fourth names the distance
  // unit, which goes by the vehicle, so it is passed in.
  static std::vector<std::string> Header(const std::string& unitLine) {
    return {console::Date() + "         MOTOR VELLUM 2.1              VEHICLE MASTER REPORT",
            " ",
            "---------------VEHICLE-------------------                             CURRENT   INITIAL   ELAPSED",
            unitLine};
  }
  // Pass 1 and pass 2 over the chosen vehicles.
  std::string Passes(reports::ReportState& s, const std::vector<std::string>& vehicles) {
    // No categories are chosen, because the list prints them all for each vehicle.
    reports::StartReport(s);
    Choose(s, vehicles, {});
    return Run([&] {
      reports::ScanHighestMileage(s);
      reports::RunVehicleMasterListPass(s);
    });
  }
};

// VAN has gone 4500.5 - 1500.0 = 3000.5, while CAR's 5000 - 9000 would be negative and is shown as
// 0.0. BUS is not chosen and gets no page. The categories come sorted without regard to case, so
// oil stands between BELTS and TIRES, and BELTS, known from the link alone, carries a star.
TEST_F(MasterListTest, EveryChosenVehicleOnItsOwnPageWithAllCategoriesLineForLine) {
  AddVehicle("BUS", "SCHOOL BUS", "", "0.0", "M");
  AddVehicle("VAN", "FORD ECONOLINE", "WHITE 1999", "1500.0", "K");
  AddVehicle("CAR", "", "", "9000.0", " ");  // initial reading above the highest: elapsed 0
  AddCategory("oil", "OIL CHANGE", "90", "3000.0");
  AddCategory("TIRES", "ROTATION", "10000", "6000.0");  // days too wide for "####"
  AddLink("VAN", "oil", "VAN OIL", "60", "2500.0");     // the category file's values are shown
  AddLink("VAN", "BELTS", "FAN BELT", "365", "12000.0");  // no longer in the category file
  AddHistory({"VAN", "oil", "20240105", "2000.0", "", "", ""});
  // This record is marked deleted and has no key, yet it holds VAN's highest reading. The scan
  // therefore has to read the data file itself and not go through the index.
  AddHistory({.vehicle = "VAN", .category = "oil", .date = "20240601", .mileage = "4500.5", .deleted = true},
             /*keyed=*/false);
  // A vehicle whose name merely begins with VAN must not lend it its 99999.0. The chosen name
  // below has trailing blanks, and those do not count.
  AddHistory({"VAN 2", "oil", "20240105", "99999.0", "", "", ""});
  AddHistory({"CAR", "oil", "20240105", "5000.0", "", "", ""});
  reports::ReportState s(reports::kVehicleMasterList);
  ASSERT_EQ(Passes(s, {"VAN    ", "CAR"}), "");
  // Entry 0 is not used by a vehicle. The others follow the order of choice, VAN and then CAR,
  // although CAR is printed first.
  EXPECT_EQ(s.HighestMileage, (std::vector<double>{0, 4500.5, 5000}));

  // A category line is left open: the form feed of the next page, and of the end, follows
  // its last field directly, and the header's first item starts a new line after it.
  std::vector<std::string> expected = Header(
      "                                                                     ODOMETER  ODOMETER    MILES ");
  for (const char* line : {
      "CAR                                                                    5000.0    9000.0       0.0",
      "                                                  ",
      " ",
      "----------------------MAINTENANCE CATEGORIES--------------------------    DAYS    MILES",
      "oil                OIL CHANGE                                              90      3000",
      "TIRES              ROTATION                                              %10000    6000\f"})
    expected.push_back(line);
  // Unit K gives the KM header for VAN, where CAR's blank unit gives MILES.
  for (const std::string& line :
       Header("                                                                     ODOMETER  ODOMETER    KM "))
    expected.push_back(line);
  for (const char* line : {
      "VAN                WHITE 1999                                          4500.5    1500.0    3000.5",
      "FORD ECONOLINE                                    ",
      " ",
      "----------------------MAINTENANCE CATEGORIES--------------------------    DAYS    MILES",
      "BELTS            * FAN BELT                                               365     12000",
      "oil                OIL CHANGE                                              90      3000",
      "TIRES              ROTATION                                              %10000    6000\f"})
    expected.push_back(line);
  ExpectLines(Lines("VELM5PRT.WRK"), expected);
}

TEST_F(MasterListTest, AFullCategoryFileStaysInIndexOrderAndLeavesOutLinkOnlyCategories) {
  // The third line of the hand-over file is 2, as many as the categories added below. At that
  // count the list is not sorted, so B comes before a by character code, and the link-only C is
  // left out.
  scratch_.Write("VELMCONF.CNF", "MOTORVELLUM 2.1\r\n\r\n2\r\n");
  AddVehicle("VAN");
  AddCategory("a", "LOWER");
  AddCategory("B", "UPPER");
  AddLink("VAN", "C", "LINK ONLY");
  reports::ReportState s(reports::kVehicleMasterList);
  ASSERT_EQ(Passes(s, {"VAN"}), "");
  const auto lines = Lines("VELM5PRT.WRK");
  // Four header lines, two vehicle lines, a blank line, the heading and the two categories. The
  // form feed adds no line of its own, because it is joined to the last category.
  ASSERT_EQ(lines.size(), 4u + 4u + 2u);
  EXPECT_EQ(lines[8].substr(0, 25), "B                  UPPER ");
  EXPECT_EQ(lines[9].substr(0, 25), "a                  LOWER ");
  EXPECT_EQ(lines[9].back(), '\f');
}

TEST_F(MasterListTest, ALongCategoryListGoesOnOverPagesAndTheNextVehicleStartsAfresh) {
  AddVehicle("CAR");
  AddVehicle("VAN");
  // header 5 + vehicle 3 + heading 1 = 9; 50 category lines bring it to 59: a header at once
  for (int i = 1; i <= 50; ++i) AddCategory("C" + std::to_string(100 + i));
  reports::ReportState s(reports::kVehicleMasterList);
  ASSERT_EQ(Passes(s, {"CAR", "VAN"}), "");
  const auto lines = Lines("VELM5PRT.WRK");
  // CAR: 4 header lines, 4 lines, 50 categories, then a header with nothing under it
  ASSERT_GT(lines.size(), 58u + 8u);
  EXPECT_EQ(lines[57].substr(0, 4), "C150");
  EXPECT_EQ(lines[57].back(), '\f');
  EXPECT_EQ(lines[58], console::Date() + "         MOTOR VELLUM 2.1              VEHICLE MASTER REPORT");
  // The header at 58 to 61 ended its last line, so VAN's form feed opens a new line. After C150
  // the line was still open, and there the form feed landed at its end.
  EXPECT_EQ(lines[62], "\f" + console::Date() + "         MOTOR VELLUM 2.1              VEHICLE MASTER REPORT");
  EXPECT_EQ(lines[66].substr(0, 4), "VAN ");
}

TEST_F(MasterListTest, AnEmptyHistoryLeavesEveryMileageAtZero) {
  AddVehicle("VAN", "", "", "100.0");
  reports::ReportState s(reports::kVehicleMasterList);
  ASSERT_EQ(Passes(s, {"VAN"}), "");
  EXPECT_EQ(s.HighestMileage, (std::vector<double>{0, 0}));
  // The elapsed figure stays at 0.0 here too, where 0 - 100 would be below zero.
  EXPECT_EQ(Lines("VELM5PRT.WRK")[4].substr(69), "     0.0     100.0       0.0");
}

}  // namespace
