// The maintenance report: schedule lines per vehicle and category, the intervals of the
// category or of the vehicle's link, due and overdue against the as-of date and the current
// mileage.
#include "programs/reports/velmrpt4.h"

#include "tests/programs/reports/report_fixture.h"

namespace {

using reporttest::History;

// Covers the maintenance pass, which unlike the other two reports is run here without building a
// report index; it depends on a mileage scan instead.
class MaintenanceReportTest : public reporttest::ReportTest {
 protected:
  // Takes the as-of date as the six digits MMDDYY and converts it directly, so these tests need no
  // keystrokes for the dialog. Each call starts from a new state.
  std::string Passes(const std::vector<std::string>& vehicles, const std::vector<std::string>& categories,
                     const std::string& asOfEntry, const frame::DateRange& dates = {}) {
    reports::ReportState s(reports::kMaintenanceReport);
    reports::StartReport(s);
    Choose(s, vehicles, categories);
    s.Choice.Dates = dates;
    const reports::AsOfDate asOf = reports::AsOfDateFromEntry(asOfEntry);
    return Run([&] {
      // The scan has to come before the pass: it finds the highest reading of each vehicle, which
      // the pass prints as current mileage and compares with the due mileage.
      reports::ScanHighestMileage(s);
      reports::RunMaintenanceReportPass(s, asOf);
    });
  }
  void Fleet() {
    AddCategory("OIL", "OIL CHANGE", "90", "3000.0");
    // An interval of 0.0 miles means no due mileage, so the tires can only become overdue by date.
    AddCategory("TIRES", "ROTATION", "180", "0.0");
    AddLink("VAN", "OIL", "OWN OIL", "", "3000.0");  // blank days: no due date for the van's oil
    AddHistory({"CAR", "OIL", "20040101", "5000.0", "10.00", "", "JIFFY"});
    AddHistory({"CAR", "OIL", "20040301", "8000.0", "10.00", "", "QUICK"});
    // Besides testing a category without any schedule, this record holds the car's highest
    // reading, 12000, and so makes its OIL overdue by mileage.
    AddHistory({"CAR", "GHOST", "20040310", "12000.0", "", "", ""});  // in neither file
    AddHistory({"BUS", "OIL", "20040301", "90000.0", "", "", "JIFFY"});
    AddHistory({"VAN", "OIL", "20040601", "1000.0", "", "", "JIFFY"});
    AddHistory({"VAN", "TIRES", "20040601", "4000.0", "", "", "TIREPRO"});
  }
  static std::string ScheduleLine(const std::vector<std::string>& lines, const std::string& start) {
    for (const auto& line : lines)
      if (line.rfind(start, 0) == 0) return line;
    return "<none>";
  }
};

// CAR/OIL is due 90 days after 03/01/2004, on 05/30/2004, and at 8000 + 3000 = 11000 miles; the
// as-of date and the current 12000 pass both. VAN/OIL is due at 1000 + 3000 = 4000 and stands at
// exactly 4000, so it gets no remark. The BUS record is not chosen and does not appear.
TEST_F(MaintenanceReportTest, ScheduleLinesWithDueDatesMileagesAndOverdueRemarksLineForLine) {
  Fleet();
  ASSERT_EQ(Passes({"VAN", "CAR"}, {"OIL", "TIRES", "GHOST"}, "011505"), "");
  std::vector<std::string> expected = {
      console::Date() +
          "         MOTOR VELLUM 2.1              MAINTENCE REPORT AS OF 01/15/05                        PAGE      1",
      " ",
      "                                -----SCHEDULED-----   -----------LATEST MAINTENANCE----------- CURRENT",
      "VEHICLE         CATEGORY        DATE          MILES     DATE       MILES  VENDOR                MILES  REMARKS",
      " ",
      "CAR             GHOST                           0.0  03/10/2004  12000.0                       12000.0 ",
      " ",
      "CAR             OIL             05/30/2004  11000.0  03/01/2004   8000.0  QUICK                12000.0 OVERDUE - DATE/MILEAGE EXCEEDED",
      " ",
      "VAN             OIL                          4000.0  06/01/2004   1000.0  JIFFY                 4000.0 ",
      " ",
      "VAN             TIRES           11/28/2004      0.0  06/01/2004   4000.0  TIREPRO               4000.0 OVERDUE - DATE EXCEEDED",
      " ",
      "\f"};
  ExpectLines(Lines("VELM4PRT.WRK"), expected);
}

TEST_F(MaintenanceReportTest, OverdueOnlyPastTheDueDayAndPastTheDueMileage) {
  AddCategory("OIL", "OIL CHANGE", "90", "3000.0");
  AddHistory({"CAR", "OIL", "20040301", "8000.0", "", "", "QUICK"});  // due 05/30/2004 at 11000
  // WASH is not among the chosen categories, yet its reading counts as the car's current mileage.
  // At 11000 it equals the due mileage, which is not overdue.
  AddHistory({"CAR", "WASH", "20040301", "11000.0", "", "", ""});     // current mileage 11000
  struct Case {
    const char* asOf;
    // On the due day itself nothing is overdue, one day later it is, and a blank as-of date
    // switches the date test off.
    const char* status;
  } cases[] = {{"053004", ""}, {"053104", "OVERDUE - DATE EXCEEDED"}, {"      ", ""}};
  for (const Case& c : cases) {
    ASSERT_EQ(Passes({"CAR"}, {"OIL"}, c.asOf), "") << c.asOf;
    const auto lines = Lines("VELM4PRT.WRK");
    // The remarks column starts at offset 103, after the current mileage and one blank.
    EXPECT_EQ(ScheduleLine(lines, "CAR             OIL").substr(103), c.status) << c.asOf;
  }
  // The work file is still that of the last case, the blank date, whose heading keeps only the
  // slashes.
  EXPECT_NE(Lines("VELM4PRT.WRK")[0].find("MAINTENCE REPORT AS OF   /  /  "), std::string::npos);
}

TEST_F(MaintenanceReportTest, TheDateRangeChoosesTheLatestRecordButNotTheCurrentMileage) {
  // Zero days leave the due date blank, so only the mileage can decide here.
  AddCategory("OIL", "OIL CHANGE", "0", "3000.0");
  AddHistory({"CAR", "OIL", "20040101", "5000.0", "", "", "JIFFY"});
  AddHistory({"CAR", "OIL", "20040301", "8000.0", "", "", "QUICK"});  // outside the range
  AddHistory({"CAR", "TIRES", "20040201", "6000.0", "", "", ""});      // outside: no line
  ASSERT_EQ(Passes({"CAR"}, {"OIL", "TIRES"}, "011505", {"20040101", "20040131", 1, 1}), "");
  const auto lines = Lines("VELM4PRT.WRK");
  // Five header lines, one schedule line with its blank line, and the form feed. TIRES is chosen,
  // but its only record lies outside the range, so it gets no line.
  ASSERT_EQ(lines.size(), 5u + 2u + 1u);
  // latest in range 5000 + 3000 = 8000 due; the current 8000 is not above it
  EXPECT_EQ(lines[5], "CAR             OIL                          8000.0  01/01/2004   5000.0  JIFFY"
                      "                 8000.0 ");
}

TEST_F(MaintenanceReportTest, NoSelectedRecordGivesThePageHeaderAndNoScheduleLine) {
  Fleet();
  ASSERT_EQ(Passes({"VAN"}, {"WASH"}, "011505"), "");
  const auto lines = Lines("VELM4PRT.WRK");
  // Five header lines and the form feed, with nothing between them.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[0].find("MAINTENCE REPORT AS OF 01/15/05"), std::string::npos);
  EXPECT_EQ(lines[3].substr(0, 16), "VEHICLE         ");
  EXPECT_EQ(lines[5], "\f");
}

TEST_F(MaintenanceReportTest, ALatestReadingOfZeroIsNotGivenSoNothingIsDueByMileage) {
  AddVehicle("VAN");
  AddCategory("OIL", "OIL CHANGE", "90", "3000.0");
  AddHistory({"VAN", "OIL", "20230301", "8000.0", "", "", "JAX GARAGE"});
  AddHistory({"VAN", "OIL", "20230601", "0.0", "", "", "JAX GARAGE"});
  // If the 0.0 counted as a reading, the oil would be due at 0 + 3000 miles and the current 8000
  // would add a mileage remark. Only the date is passed: 06/01/2023 plus 90 days is 08/30/2023.
  ASSERT_EQ(Passes({"VAN"}, {"OIL"}, "090123"), "");
  EXPECT_EQ(ScheduleLine(Lines("VELM4PRT.WRK"), "VAN"),
            "VAN             OIL             08/30/2023      0.0  06/01/2023      0.0  JAX GARAGE            8000.0 "
            "OVERDUE - DATE EXCEEDED");
}

// OIL falls due on 01/01/2066. For RUST, 40000 days are cut to 32767, which from 01/01/1980 still
// reaches into 2069; wrapped to a negative 16-bit number, they would give a due day before 1980
// instead.
TEST_F(MaintenanceReportTest, ADueDayPastTheLastShownDayGivesThePercentTextAndIsNotOverdue) {
  AddCategory("OIL", "", "365");
  AddCategory("RUST", "", "40000");  // beyond the 16-bit day range: taken as the largest
  AddHistory({"CAR", "OIL", "20650101", "1000.0", "", "", ""});
  AddHistory({"CAR", "RUST", "19800101", "1000.0", "", "", ""});
  ASSERT_EQ(Passes({"CAR"}, {"OIL", "RUST"}, "123164"), "");
  const auto lines = Lines("VELM4PRT.WRK");
  EXPECT_EQ(ScheduleLine(lines, "CAR             OIL").substr(32, 10), "%%/%%/%%%%");
  EXPECT_EQ(ScheduleLine(lines, "CAR             RUST").substr(32, 10), "%%/%%/%%%%");
  EXPECT_EQ(ScheduleLine(lines, "CAR             RUST").substr(103), "");
}

TEST_F(MaintenanceReportTest, TheAsOfDialogStartsFromTodayAndTakesTheCenturyByThe70Rule) {
  reports::AsOfDate asOf;
  // Keys are queued before the run. Enter takes the date offered, x is no answer and leaves the
  // question standing, N reopens the field, and Y accepts the new entry.
  pc_.host().Enter().Text("xN").Text("011505").Text("Y");  // today, refused; then typed over
  ASSERT_EQ(Run([&] { EXPECT_TRUE(reports::AskAsOfDate(asOf)); }), "");
  EXPECT_EQ(asOf.AsOfEntry, "011505");
  EXPECT_EQ(asOf.AsOfText, "01/15/05");
  EXPECT_EQ(asOf.AsOfStored, "20050115");
  EXPECT_EQ(pc_.RowText(16, 15, 58), "            AS OF DATE              01/15/05");
  EXPECT_EQ(pc_.RowText(19, 25, 51), "IS THIS DATE CORRECT ?  Y,N");

  // a date the field lets through but that has no day number is edited again
  for (const char* wrong : {"1 0123", "011 23", "01011 "}) {
    // The gap is in the month, the day and the year in turn. No answer key follows the wrong date,
    // because the field comes back before the question is asked.
    pc_.host().Text(wrong).Text("090123").Text("Y");
    ASSERT_EQ(Run([&] { EXPECT_TRUE(reports::AskAsOfDate(asOf)); }), "") << wrong;
    EXPECT_EQ(asOf.AsOfStored, "20230901") << wrong;
  }
  pc_.host().Enter().Text("Y");  // a blank date is no date test, and is taken
  ASSERT_EQ(Run([&] { EXPECT_TRUE(reports::AskAsOfDate(asOf)); }), "");

  pc_.host().Text("123171").Esc();
  ASSERT_EQ(Run([&] { EXPECT_FALSE(reports::AskAsOfDate(asOf)); }), "");
  // Esc makes the dialog return false, but the date typed before it has already been stored. Year
  // 71 becomes 1971, where 05 above became 2005.
  EXPECT_EQ(asOf.AsOfStored, "19711231");
}

}  // namespace
