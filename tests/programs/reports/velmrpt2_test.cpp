// The category report and the report index rebuild that comes before it.
#include "programs/reports/velmrpt2.h"

#include <sys/stat.h>

#include <filesystem>

#include "tests/programs/reports/report_fixture.h"
#include "tests/support/program_run.h"

namespace {

using reporttest::History;

// Each test fills the data files first, then drives the report through Passes, or calls its two
// steps itself when it needs to look at the index alone. Results are read back from disk
// afterwards.
class CategoryReportTest : public reporttest::ReportTest {
 protected:
  // The caller owns the state, so it can still be inspected after the run. The result is "" when
  // both steps finish, and the name of the next program when one of them chains away, as with an
  // empty history file.
  std::string Passes(reports::ReportState& s, const std::vector<std::string>& vehicles,
                     const std::vector<std::string>& categories, int16_t summaryOnly = 0) {
    reports::StartReport(s);
    Choose(s, vehicles, categories);
    // Set after StartReport and Choose, so the value stands whatever those two put into the state.
    s.SummaryOnly = summaryOnly;
    return Run([&] {
      // The index must be built first, because the pass walks the record order that this step
      // leaves in the state.
      reports::BuildReportIndex(s);
      reports::RunCategoryReportPass(s);
    });
  }
  // Keys of an index in order.
  static std::vector<std::string> Keys(const frame::DataFileSpec& spec) {
    // Walks the index entry by entry rather than by key, so two records with the same key give two
    // equal strings in the result.
    std::vector<std::string> keys;
    int16_t ndx = 0, st = -1;
    dbase::OpenNDX(ndx, st, spec.ndxName, 0, 0, spec.keyExpression, spec.keyLength, 0, 0);
    EXPECT_EQ(st, 0);
    std::string key(static_cast<size_t>(spec.keyLength), ' ');
    double rec = 0;
    // Mode 3 fetches the first entry and mode 1 each following one. Any nonzero status ends the
    // walk, so a read error looks like the end of the index; callers therefore check the number of
    // keys.
    for (int16_t mode = 3;; mode = 1) {
      dbase::GetKEY(ndx, st, key, rec, mode);
      if (st != 0) break;
      keys.push_back(key);
    }
    dbase::CloseNDX(ndx, st);
    return keys;
  }
  // Six history records, entered out of key order. The BUS record belongs in the index, but the
  // tests that print never choose that vehicle, so it must not reach a line or a total.
  void Fleet() {
    AddCategory("OIL", "OIL CHANGE", "90", "3000.0", "QTS");
    AddCategory("TIRES", "ROTATION");
    AddHistory({"VAN", "OIL", "20240105", "1000.0", "20.00", "4.0", "JIFFY"});
    // deleted by the purge and its key gone from HISTINDX.NDX: still in the report index
    AddHistory({.vehicle = "VAN", .category = "TIRES", .date = "20240301", .mileage = "2000.0", .cost = "300.00",
                .vendor = "TIREPRO", .deleted = true},
               /*keyed=*/false);
    // The last value is a remark. It prints on a line of its own under the record, and only for
    // records that have one.
    AddHistory({"VAN", "OIL", "20240601", "3000.0", "20.00", "4.0", "JIFFY", "SYNTHETIC"});
    AddHistory({"CAR", "OIL", "20240201", "500.0", "15.00", "3.0", "QUICK"});
    AddHistory({"CAR", "OIL", "20240201", "800.0", "15.00", "3.0", "QUICK"});  // the same key twice
    AddHistory({"BUS", "OIL", "20240201", "100.0", "99.00", "3.0", "QUICK"});
  }
};

TEST_F(CategoryReportTest, CategoryThenVehicleGroupsWithTheirTotalsLineForLine) {
  // Miles are the last reading less the first in each vehicle group: CAR 800 - 500 = 300, VAN 3000
  // - 1000 = 2000, together 2300 for OIL. From these come 70.00 / 2300 = 0.030 and 2300 / 14 =
  // 164.3. TIRES has one record, hence 0 miles, and both ratios stay blank instead of dividing by
  // zero.
  Fleet();
  reports::ReportState s(reports::kCategoryReport);
  ASSERT_EQ(Passes(s, {"VAN", "CAR"}, {"OIL", "TIRES"}), "");
  std::vector<std::string> expected = {
      console::Date() + "         MOTOR VELLUM 2.1              CATEGORY REPORT                                        PAGE      1",
      " ",
      "CATEGORY        VEHICLE          DATE        VENDOR/REMARKS    MILEAGE   VOLUME         COST    COST/M    M/VOL  UNITS",
      " ",
      "OIL             CAR              02/01/2024  QUICK               500.0      3.0        15.00",
      "OIL             CAR              02/01/2024  QUICK               800.0      3.0        15.00",
      "OIL             CAR                                              300.0      6.0        30.00     0.100     50.0  QTS         *",
      " ",
      "OIL             VAN              01/05/2024  JIFFY              1000.0      4.0        20.00",
      "OIL             VAN              06/01/2024  JIFFY              3000.0      4.0        20.00",
      "                                             SYNTHETIC                                         ",
      "OIL             VAN                                             2000.0      8.0        40.00     0.020    250.0  QTS         *",
      " ",
      "OIL                                                             2300.0     14.0        70.00     0.030    164.3              **",
      " ",
      "TIRES           VAN              03/01/2024  TIREPRO            2000.0      0.0       300.00",
      "TIRES           VAN                                                0.0      0.0       300.00                                 *",
      " ",
      "TIRES                                                              0.0      0.0       300.00                                 **",
      " ",
      "ALL CATEGORIES                                                  2300.0                370.00     0.161                       ***",
      " ",
      "\f"};
  ExpectLines(Lines("VELM2PRT.WRK"), expected);
}

TEST_F(CategoryReportTest, TheIndexHoldsEveryPhysicalRecordOnceHoweverOftenItIsBuilt) {
  Fleet();
  reports::ReportState s(reports::kCategoryReport);
  reports::StartReport(s);
  ASSERT_EQ(Run([&] {
              reports::BuildReportIndex(s);
              reports::BuildReportIndex(s);  // no copy of the template in between
            }),
            "");
  // Expected order is category, vehicle, date: OIL/BUS, OIL/CAR twice, OIL/VAN twice, TIRES/VAN. A
  // second build that appended to the first would give 12 keys.
  const auto keys = Keys(frame::kHistoryByCategory);
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(keys[0], frame::HistoryCategoryKey("OIL", "BUS", "20240201"));
  EXPECT_EQ(keys[1], keys[2]);
  // This is the deleted record without a key in the history index, so the build must read the data
  // file itself and not follow HISTINDX.NDX.
  EXPECT_EQ(keys[5], frame::HistoryCategoryKey("TIRES", "VAN", "20240301"));
  // The pass walks the order kept from the last writing: the file's entries, none of the
  // first build's left in it.
  std::vector<double> fileOrder, keptOrder(s.ReportIndexOrder.begin(), s.ReportIndexOrder.end());
  const frame::DataFileSpec& spec = frame::kHistoryByCategory;
  for (const auto& [key, record] : testsupport::IndexKeys(spec.ndxName, spec.keyExpression, spec.keyLength)) fileOrder.push_back(record);
  // Record numbers are compared, not keys, because the two equal CAR keys would hide a swap
  // between their records.
  EXPECT_EQ(keptOrder, fileOrder);
}

TEST_F(CategoryReportTest, AnEmptyHistoryFileEndsInTheMenuWithNoWorkFileAndNoReportIndex) {
  AddCategory("OIL");
  reports::ReportState s(reports::kCategoryReport);
  EXPECT_EQ(Passes(s, {"VAN"}, {"OIL"}), "VELMMENU");
  EXPECT_FALSE(scratch_.Exists("VELM2PRT.WRK"));
  EXPECT_FALSE(scratch_.Exists("HISTTNX2.NDX"));
  // Columns 8 to 67 are the 60 cells of the progress bar.
  EXPECT_EQ(pc_.RowText(20, 8, 67), std::string(60, '.')) << "the bar stays empty";
}

TEST_F(CategoryReportTest, SummaryKeepsTheTotalsOnly) {
  Fleet();
  reports::ReportState s(reports::kCategoryReport);
  ASSERT_EQ(Passes(s, {"VAN", "CAR"}, {"OIL", "TIRES"}, 1), "");
  const auto lines = Lines("VELM2PRT.WRK");
  // Four header lines, six totals each followed by a blank line, and the form feed. The totals are
  // CAR, VAN, OIL, TIRES/VAN, TIRES and the grand total, which puts OIL at 8 and ALL CATEGORIES at
  // 14.
  ASSERT_EQ(lines.size(), 4u + 12u + 1u);
  EXPECT_EQ(lines[8], "OIL                                                             2300.0     14.0        70.00"
                      "     0.030    164.3              **");
  EXPECT_EQ(lines[14].substr(0, 14), "ALL CATEGORIES");
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Links to a file outside put where the report makes its work file and its report index:
// both are made in their place, the outside file never written; the work file follows the
// umask.
TEST_F(CategoryReportTest, TheWorkFileAndReportIndexAreMadeInPlaceOfLinks) {
  Fleet();
  testsupport::ScratchDir outside("velm-victim");
  outside.Write("victim", "precious");
  // Bare file names now resolve to the folder that holds the links.
  fs::current_path(dir_);
  for (const char* name : {"VELM2PRT.WRK", "HISTTNX2.NDX"}) fs::create_symlink(outside.path() / "victim", dir_ / name);
  reports::ReportState s(reports::kCategoryReport);
  // Mask 027 takes write from the group and everything from others, so a file requested with 0666
  // ends up as 0640, the mode expected below.
  const mode_t saved = ::umask(027);
  ASSERT_EQ(Passes(s, {"VAN", "CAR"}, {"OIL", "TIRES"}), "");
  ::umask(saved);
  EXPECT_EQ(outside.Read("victim"), "precious");
  for (const char* name : {"VELM2PRT.WRK", "HISTTNX2.NDX"}) {
    // symlink_status looks at the entry itself; status would follow a link and report a regular
    // file even if the link were still there.
    EXPECT_EQ(fs::symlink_status(dir_ / name).type(), fs::file_type::regular) << name;
  }
  EXPECT_EQ(fs::status(dir_ / "VELM2PRT.WRK").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
