// The vehicle report: groups by vehicle and category, their totals, the summary form, page
// breaks, the record filter and the empty index.
#include "programs/reports/velmrpt1.h"

#include "tests/programs/reports/report_fixture.h"

namespace {

using reporttest::History;

// Each test adds its records first, runs one pass through Pass() and reads VELM1PRT.WRK back with
// Lines(). A page opens with the four lines of Header(), so an index written as 4 + n means body
// line n of page 1, counted from 0.
class VehicleReportTest : public reporttest::ReportTest {
 protected:
  // The page number is right-aligned in four columns by putting three blanks in front and keeping
  // the last four characters: page 1 gets three blanks before it, page 12 gets two. The date comes
  // from the console at the time of the call, so no expected text holds a fixed day.
  static std::vector<std::string> Header(int page) {
    std::string number = "   " + std::to_string(page);
    return {console::Date() + "         MOTOR VELLUM 2.1              VEHICLE REPORT                                  "
                              "       PAGE   " + number.substr(number.size() - 4),
            " ",
            "VEHICLE         CATEGORY         DATE        VENDOR/REMARKS    MILEAGE   VOLUME         COST    COST/M "
            "   M/VOL  UNITS",
            " "};
  }
  // Runs the pass over the choice; returns where the program went ("" when it returned).
  std::string Pass(const std::vector<std::string>& vehicles, const std::vector<std::string>& categories,
                   int16_t summaryOnly = 0, const frame::DateRange& dates = {}) {
    reports::ReportState s(reports::kVehicleReport);
    reports::StartReport(s);
    // Choose() puts an empty element in front of both lists, so the chosen names count from 1, and
    // it gives HighestMileage one slot more than there are vehicles to match.
    Choose(s, vehicles, categories);
    s.Choice.Dates = dates;
    s.SummaryOnly = summaryOnly;
    // Run() catches the exception that ends a program and hands back the name it chained to. An
    // empty result therefore means that the pass came back by itself and its work file can be
    // compared.
    return Run([&] { reports::RunVehicleReportPass(s); });
  }
  // The records are added out of report order on purpose of the checks: TRUCK goes in last but is
  // printed first, because the pass follows the keys and not the order in the data file.
  void TwoVehicles() {
    AddCategory("OIL", "OIL CHANGE", "90", "3000.0", "QTS");
    AddCategory("TIRES", "ROTATION");
    // Only VAN has a link record for OIL. Its LITERS is printed in place of the category's QTS,
    // while TRUCK, without a link, falls back to QTS.
    AddLink("VAN", "OIL", "OIL CHANGE", "90", "3000.0", "LITERS");
    AddHistory({"VAN", "OIL", "20240105", "1000.0", "25.50", "5.0", "JIFFY", "CHANGED FILTER"});
    // BRAKES is chosen by none of the tests, so this 99.00 must not turn up in a total: VAN's cost
    // stays 60.00 + 400.00 = 460.00.
    AddHistory({"VAN", "BRAKES", "20240201", "500.0", "99.00", "0.0", "BRAKEPRO"});
    // marked deleted by the purge, its key still in the index: reported like any other
    AddHistory({.vehicle = "VAN", .category = "OIL", .date = "20240601", .mileage = "4000.0", .cost = "34.50",
                .volume = "5.0", .vendor = "JIFFY", .deleted = true});
    AddHistory({"VAN", "TIRES", "20240301", "2500.0", "400.00", "0.0", "TIREMART"});
    // AddHistory() stores the empty mileage as 0.0. With no distance to divide by, TRUCK's totals
    // leave both ratio columns blank.
    AddHistory({"TRUCK", "OIL", "20240210", "", "40.00", "6.0", "JIFFY"});
  }
};

// VAN's OIL group has readings 1000.0 and 4000.0, so 3000.0 miles; 60.00 / 3000.0 gives 0.020 and
// 3000.0 / 10.0 gives 300.0. Its TIRES group has a single reading, which makes 0.0 miles and no
// ratios. The last line divides 500.00 by 3000.0, which rounds to 0.167. Vehicle and grand totals
// print no volume, only the category totals do.
TEST_F(VehicleReportTest, GroupsTotalsUnitsAndTheGrandTotalLineForLine) {
  TwoVehicles();
  // The blanks behind VAN and TIRES check that a chosen name matches its records whatever its
  // padding.
  ASSERT_EQ(Pass({"VAN    ", "TRUCK"}, {"OIL", "TIRES   "}), "");
  std::vector<std::string> expected = Header(1);
  for (const char* line : {
      "TRUCK           OIL              02/10/2024  JIFFY                 0.0      6.0        40.00",
      "TRUCK           OIL                                                0.0      6.0        40.00                     QTS         *",
      " ",
      "TRUCK                                                              0.0                 40.00                                 **",
      " ",
      "VAN             OIL              01/05/2024  JIFFY              1000.0      5.0        25.50",
      "                                             CHANGED FILTER                                    ",
      "VAN             OIL              06/01/2024  JIFFY              4000.0      5.0        34.50",
      "VAN             OIL                                             3000.0     10.0        60.00     0.020    300.0  LITERS      *",
      " ",
      "VAN             TIRES            03/01/2024  TIREMART           2500.0      0.0       400.00",
      "VAN             TIRES                                              0.0      0.0       400.00                                 *",
      " ",
      "VAN                                                             3000.0                460.00     0.153                       **",
      " ",
      "ALL VEHICLES                                                    3000.0                500.00     0.167                       ***",
      " ",
      "\f"})
    expected.push_back(line);
  // Lines() returns the text after the last CR LF as its own element, so the closing form feed
  // must stand alone, with no line end behind it.
  ExpectLines(Lines("VELM1PRT.WRK"), expected);
}

TEST_F(VehicleReportTest, SummaryLeavesOutDetailAndRemarkLinesButNotTheirFigures) {
  TwoVehicles();
  ASSERT_EQ(Pass({"VAN", "TRUCK"}, {"OIL", "TIRES"}, 1), "");
  const auto lines = Lines("VELM1PRT.WRK");
  // Twelve body lines are six totals, each followed by a blank line: TRUCK OIL, TRUCK, VAN OIL,
  // VAN TIRES, VAN and ALL VEHICLES. The form feed is the one extra element.
  ASSERT_EQ(lines.size(), 4u + 12u + 1u);
  EXPECT_EQ(lines[4], "TRUCK           OIL                                                0.0      6.0        40.00"
                      "                     QTS         *");
  EXPECT_EQ(lines[8], "VAN             OIL                                             3000.0     10.0        60.00"
                      "     0.020    300.0  LITERS      *");
  EXPECT_EQ(lines[12], "VAN                                                             3000.0                460.00"
                       "     0.153                       **");
  EXPECT_EQ(lines[14].substr(0, 12), "ALL VEHICLES");
  EXPECT_EQ(lines[15], " ");
  EXPECT_EQ(lines.back(), "\f");
}

// Keys exist here but the date filter rejects the records, so the pass still runs to its end and
// prints one total of each level, with no names in the group columns. An index without keys takes
// another way out, tested next.
TEST_F(VehicleReportTest, NoRecordSelectedGivesEmptyGroupsAndZeroFigures) {
  TwoVehicles();
  frame::DateRange dates{"20250101", "", 1, 0};  // after every record
  ASSERT_EQ(Pass({"VAN"}, {"OIL"}, 0, dates), "");
  std::vector<std::string> expected = Header(1);
  for (const char* line : {
      "                                                                   0.0      0.0         0.00                                 *",
      " ",
      "                                                                   0.0                  0.00                                 **",
      " ",
      "ALL VEHICLES                                                       0.0                  0.00                                 ***",
      " ",
      "\f"})
    expected.push_back(line);
  ExpectLines(Lines("VELM1PRT.WRK"), expected);
}

// The record is in the data file but has no key in HISTINDX.NDX. As the pass reads through the
// index it finds nothing, chains to the menu and takes its work file away.
TEST_F(VehicleReportTest, AnIndexWithoutKeysGoesBackToTheMenuAndLeavesNoWorkFile) {
  AddHistory({"VAN", "OIL", "20240105", "1000.0", "25.50", "5.0", "JIFFY"}, /*keyed=*/false);
  EXPECT_EQ(Pass({"VAN"}, {"OIL"}), "VELMMENU");
  EXPECT_FALSE(scratch_.Exists("VELM1PRT.WRK"));
}

TEST_F(VehicleReportTest, PageBreaksPutTheFormFeedBehindTheOpenLineAndRemarksSkipTheTest) {
  // 60 records: 54 detail lines fill a page (5 + 54 = 59 > 58), the 55th starts page 2.
  for (int i = 1; i <= 60; ++i) {
    // Eight digits and the closing zero fill the nine bytes. Months of 28 days keep the dates
    // valid and rising with i: 54 gives 02/26, 55 gives 02/27. All records share one vehicle and
    // category, so no total line upsets the line count before the end.
    char date[9];
    std::snprintf(date, sizeof date, "2024%02d%02d", (i - 1) / 28 + 1, (i - 1) % 28 + 1);
    History h{"VAN", "OIL", date, std::to_string(1000 + i) + ".0", "1.00", "1.0", "JIFFY"};
    // The 54th record is the last that fits on page 1, so its remarks land past the limit. The
    // second remark is all blanks and must print no line, which leaves two remark lines and not
    // three.
    if (i == 54) h.remarks1 = "LAST ON PAGE", h.remarks2 = std::string(50, ' '), h.remarks3 = "STILL ON PAGE";
    AddHistory(h);
  }
  ASSERT_EQ(Pass({"VAN"}, {"OIL"}), "");
  const auto lines = Lines("VELM1PRT.WRK");
  // page 1: header, 53 details, the 54th with its two remark lines (no page test before them)
  ASSERT_GT(lines.size(), 4u + 54u + 2u + 4u);
  EXPECT_EQ(lines[4 + 53].substr(0, 45), "VAN             OIL              02/26/2024  ");
  EXPECT_EQ(lines[4 + 54], "                                             LAST ON PAGE" + std::string(38, ' '));
  EXPECT_EQ(lines[4 + 55], "                                             STILL ON PAGE" + std::string(37, ' '));
  // the 55th detail is behind the header of page 2; the one before it ended with its remark
  EXPECT_EQ(lines[4 + 56], "\f" + Header(2)[0]);
  EXPECT_EQ(lines[4 + 60].substr(0, 45), "VAN             OIL              02/27/2024  ");
  // six details on page 2, then the category total on the same page
  EXPECT_EQ(lines[4 + 66].substr(0, 20), "VAN             OIL ");
  // Characters 62 to 69 hold the miles. The readings run from 1001.0 to 1060.0 across both pages,
  // so the break must not restart the group's figures.
  EXPECT_EQ(lines[4 + 66].substr(62, 8), "    59.0") << "miles 1060 - 1001";
  EXPECT_EQ(lines.back(), "\f");
}

// Without remarks the 54th detail line is still open when the break comes, so the form feed lands
// at its end, before the CR LF, and the header of page 2 starts clean. In the test above the
// remark had already closed the line, and the form feed went in front of the header.
TEST_F(VehicleReportTest, APageBreakRightAfterADetailLineEndsThatLineWithTheFormFeed) {
  for (int i = 1; i <= 55; ++i) {
    char date[9];
    std::snprintf(date, sizeof date, "2024%02d%02d", (i - 1) / 28 + 1, (i - 1) % 28 + 1);
    AddHistory({"VAN", "OIL", date, "0.0", "2.00", "", "JIFFY"});
  }
  ASSERT_EQ(Pass({"VAN"}, {"OIL"}), "");
  const auto lines = Lines("VELM1PRT.WRK");
  ASSERT_GT(lines.size(), 4u + 55u);
  EXPECT_EQ(lines[4 + 53],
            "VAN             OIL              02/26/2024  JIFFY                 0.0      0.0         2.00\f");
  EXPECT_EQ(lines[4 + 54], Header(2)[0]);
  EXPECT_EQ(lines[4 + 58].substr(0, 45), "VAN             OIL              02/27/2024  ");
  // a group whose readings are all 0: no cost per mile, no miles per volume
  EXPECT_EQ(lines[4 + 59], "VAN             OIL                                                0.0      0.0       110.00"
                           "                                 *");
}

// The cost needs more room than its column has, so it is printed in full with a leading % and
// nothing is cut off. The total carries the same mark, as the second record adds 0.00.
TEST_F(VehicleReportTest, ANumberTooWideForItsPictureIsMarkedAndTheNextItemGoesOnByTheColumnRule) {
  AddHistory({"VAN", "OIL", "20240105", "1000.0", "1234567.89", "", "JIFFY"});
  AddHistory({"VAN", "OIL", "20240205", "2000.0", "", "", "JIFFY"});
  ASSERT_EQ(Pass({"VAN"}, {"OIL"}), "");
  const auto lines = Lines("VELM1PRT.WRK");
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[4], "VAN             OIL              01/05/2024  JIFFY              1000.0      0.0   %1,234,567.89");
  EXPECT_EQ(lines[5], "VAN             OIL              02/05/2024  JIFFY              2000.0      0.0         0.00");
  // the cost reaches column 95, so the cost per mile starts a line of its own there
  EXPECT_EQ(lines[6], "VAN             OIL                                             1000.0      0.0   %1,234,567.89");
  // The distance is 2000.0 - 1000.0 = 1000.0 miles, and 1234567.89 / 1000.0 rounds to 1234.568.
  // The 94 blanks put it at column 95, and the star follows on this line too.
  EXPECT_EQ(lines[7], std::string(94, ' ') + "1234.568                       *");
  EXPECT_EQ(lines[8], " ");
}

}  // namespace
