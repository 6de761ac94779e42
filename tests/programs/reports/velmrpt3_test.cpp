// The vendor report: vendor, category and vehicle groups, the vendor's miles per vehicle.
#include "programs/reports/velmrpt3.h"

#include "tests/programs/reports/report_fixture.h"

namespace {

using reporttest::History;

// Covers the vendor pass, whose groups nest as vendor, category, vehicle, with one to four stars
// marking the totals from the vehicle up to the grand total.
class VendorReportTest : public reporttest::ReportTest {
 protected:
  // Makes a new state on every call, so nothing carries over between calls. A test that needs two
  // passes over one state has to run the steps itself. Without a range argument, the default
  // DateRange applies.
  std::string Passes(const std::vector<std::string>& vehicles, const std::vector<std::string>& categories,
                     const frame::DateRange& dates = {}) {
    reports::ReportState s(reports::kVendorReport);
    reports::StartReport(s);
    Choose(s, vehicles, categories);
    // Assigned after Choose so that the range given here is the one the pass sees.
    s.Choice.Dates = dates;
    return Run([&] {
      reports::BuildReportIndex(s);
      reports::RunVendorReportPass(s);
    });
  }
};

// Miles are last less first reading within a vendor: ACME 2600 - 2000 = 600, ZIPPY 4400 - 4000 =
// 400, and 0 for the blank vendor's single record. The grand total spans all vendors, 4400 - 1000
// = 3400, and is not the sum 0 + 600 + 400 = 1000; its cost per mile is 50.00 / 3400 = 0.015.
TEST_F(VendorReportTest, AVehicleAtThreeVendorsSpansEachVendorApartAndAllOfThemInTheGrandTotal) {
  AddCategory("OIL", "OIL CHANGE", "90", "3000.0", "QTS");
  // The records go in out of date order, so the sorted lines below can only come from the report
  // index. ZIPPY's volumes are 0.0, which must leave its M/VOL column blank.
  AddHistory({"VAN", "OIL", "20240401", "4000.0", "10.00", "0.0", "ZIPPY"});
  AddHistory({"VAN", "OIL", "20240201", "2000.0", "10.00", "5.0", "ACME"});
  AddHistory({"VAN", "OIL", "20240101", "1000.0", "10.00", "5.0", ""});  // blank vendor: first
  AddHistory({"VAN", "OIL", "20240501", "4400.0", "10.00", "0.0", "ZIPPY"});
  AddHistory({"VAN", "OIL", "20240301", "2600.0", "10.00", "5.0", "ACME"});
  ASSERT_EQ(Passes({"VAN"}, {"OIL"}), "");
  std::vector<std::string> expected = {
      console::Date() + "         MOTOR VELLUM 2.1              VENDOR REPORT                                          PAGE      1",
      " ",
      "VENDOR          CATEGORY        VEHICLE         DATE/REMARKS   MILEAGE   VOLUME         COST    COST/M    M/VOL  UNITS",
      " ",
      "                OIL             VAN             01/01/2024      1000.0      5.0        10.00",
      "                OIL             VAN                                0.0      5.0        10.00                     QTS         *",
      " ",
      "                OIL                                                0.0      5.0        10.00                                 **",
      " ",
      "                                                                   0.0      5.0        10.00                                 ***",
      " ",
      "ACME            OIL             VAN             02/01/2024      2000.0      5.0        10.00",
      "ACME            OIL             VAN             03/01/2024      2600.0      5.0        10.00",
      "ACME            OIL             VAN                              600.0     10.0        20.00     0.033     60.0  QTS         *",
      " ",
      "ACME            OIL                                              600.0     10.0        20.00     0.033     60.0              **",
      " ",
      "ACME                                                             600.0     10.0        20.00     0.033     60.0              ***",
      " ",
      "ZIPPY           OIL             VAN             04/01/2024      4000.0      0.0        10.00",
      "ZIPPY           OIL             VAN             05/01/2024      4400.0      0.0        10.00",
      "ZIPPY           OIL             VAN                              400.0      0.0        20.00     0.050           QTS         *",
      " ",
      "ZIPPY           OIL                                              400.0      0.0        20.00     0.050                       **",
      " ",
      "ZIPPY                                                            400.0      0.0        20.00     0.050                       ***",
      " ",
      "ALL VENDORS                                                     3400.0                 50.00     0.015                       ****",
      " ",
      "\f"};
  ExpectLines(Lines("VELM3PRT.WRK"), expected);
}

TEST_F(VendorReportTest, ALinksUnitsStandUnderEveryVendorAndTheNextPassSeesALinkAddedSince) {
  AddCategory("OIL", "OIL CHANGE", "90", "3000.0", "QTS");
  // The link's LTRS takes the place of the category's QTS for VAN only; TRUCK has no link yet and
  // shows QTS.
  AddLink("VAN", "OIL", "", "0", "0.0", "LTRS");
  AddHistory({"VAN", "OIL", "20240101", "1000.0", "10.00", "5.0", "ACME"});
  AddHistory({"TRUCK", "OIL", "20240102", "1000.0", "10.00", "5.0", "ACME"});
  AddHistory({"VAN", "OIL", "20240201", "2000.0", "10.00", "5.0", "ZIPPY"});
  AddHistory({"TRUCK", "OIL", "20240202", "2000.0", "10.00", "5.0", "ZIPPY"});
  // One state serves both passes, which is the point of the test: units remembered from the first
  // pass would show up in the second.
  reports::ReportState s(reports::kVendorReport);
  reports::StartReport(s);
  Choose(s, {"TRUCK", "VAN"}, {"OIL"});
  // Each vehicle total's vehicle and units, in the order of the report.
  auto vehicleTotals = [&] {
    std::vector<std::string> totals;
    // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased and the result is empty.
    auto trimmed = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
    // The stars start at offset 125 on every total line. A vehicle total with its single star is
    // therefore 126 characters long, while a category total with two is 127 and is passed over.
    for (const std::string& line : Lines("VELM3PRT.WRK"))
      if (line.size() == 126 && line.back() == '*' && line[124] == ' ')
        totals.push_back(trimmed(line.substr(32, 16)) + " " + trimmed(line.substr(113, 10)));
    return totals;
  };
  // Rebuilds the index and runs the report again without another StartReport or Choose, so the
  // choices stay as they were.
  auto pass = [&] {
    return Run([&] {
      reports::BuildReportIndex(s);
      reports::RunVendorReportPass(s);
    });
  };
  ASSERT_EQ(pass(), "");
  EXPECT_EQ(vehicleTotals(), (std::vector<std::string>{"TRUCK QTS", "VAN LTRS", "TRUCK QTS", "VAN LTRS"}));
  // Added between the passes. TRUCK must change from QTS to GAL under both vendors, while VAN
  // keeps its LTRS.
  AddLink("TRUCK", "OIL", "", "0", "0.0", "GAL");
  ASSERT_EQ(pass(), "");
  EXPECT_EQ(vehicleTotals(), (std::vector<std::string>{"TRUCK GAL", "VAN LTRS", "TRUCK GAL", "VAN LTRS"}));
}

TEST_F(VendorReportTest, NothingSelectedGivesEmptyGroupsAndTheGrandTotal) {
  AddCategory("OIL", "", "0", "0.0", "QTS");
  AddHistory({"VAN", "OIL", "20240101", "1000.0", "10.00", "5.0", "ACME"});
  // The range starts on 20250101 and the only record is from 2024, so the index has an entry but
  // the pass selects nothing.
  ASSERT_EQ(Passes({"VAN"}, {"OIL"}, {"20250101", "", 1, 0}), "");
  const auto lines = Lines("VELM3PRT.WRK");
  // Four header lines, then vehicle, category, vendor and grand totals, each with a blank line
  // after it, then the form feed. The group totals still print, with blank names and zero amounts,
  // so the grand total lands at index 10.
  ASSERT_EQ(lines.size(), 4u + 8u + 1u);
  EXPECT_EQ(lines[4], std::string(66, ' ') + " 0.0      0.0         0.00" + std::string(33, ' ') + "*");
  EXPECT_EQ(lines[10], "ALL VENDORS" + std::string(55, ' ') + " 0.0" + std::string(18, ' ') + "0.00" +
                           std::string(33, ' ') + "****");
}

}  // namespace
