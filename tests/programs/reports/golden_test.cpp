// Every report over one fleet of a few hundred records (deleted records, equal keys, blank
// vendors, remarks, amounts that round), its work file compared byte for byte with the one
// kept under golden/. VELM_WRITE_GOLDEN=1 writes the files instead.
#include <cstdlib>
#include <random>

#include "platform/dbase/read_ahead.h"
#include "programs/reports/velmrpt1.h"
#include "programs/reports/velmrpt2.h"
#include "programs/reports/velmrpt3.h"
#include "programs/reports/velmrpt4.h"
#include "programs/reports/velmrpt5.h"
#include "tests/programs/reports/report_fixture.h"

namespace {

using reporttest::Fit;

const std::vector<std::string> kVehicles = {"BUS", "CAR 1", "CAR 2", "TRUCK", "VAN", "WAGON"};
const std::vector<std::string> kCategories = {"BRAKES", "FUEL", "OIL", "PAINT", "TIRES", "TUNE", "WASH", "WIPERS"};
const std::vector<std::string> kVendors = {"", "ACME", "BOB'S", "CORNER", "DEPOT", "EAST", "FAST LUBE", "GARAGE",
                                           "HANK", "IVY"};

// One fleet feeds each report. Fleet appends the records, a case makes its choice and runs its
// passes, and Compare holds the resulting work file against the kept one.
class GoldenReportTest : public reporttest::ReportTest {
 protected:
  // The records of a file, appended through one open of the file and its index.
  static void AppendAll(const frame::DataFileSpec& spec, const std::vector<std::vector<std::string>>& records,
                        size_t keyFields) {
    // Records are made one at a time as the append asks for them, so the key is always built from
    // the very values that are stored.
    const auto appended = testsupport::AppendRecords(spec, records.size(), [&](size_t i) {
      testsupport::NewRecord r{records[i], ""};
      // Key parts have fixed widths: 15 for the names and 8 for the third part, the date. VAN, OIL
      // and 20220303 give VAN and 12 blanks, OIL and 12 blanks, then the date, 38 characters in
      // all.
      for (size_t k = 0; k < keyFields && k < r.values.size(); ++k) r.key += Fit(r.values[k], k == 2 ? 8 : 15);
      return r;
    });
    ASSERT_EQ(appended.failure, "");
  }

  void Fleet() {
    std::vector<std::vector<std::string>> vehicles, categories, links, history;
    for (size_t v = 0; v < kVehicles.size(); ++v)
      vehicles.push_back({kVehicles[v], " ", "INFO " + std::to_string(v), "", std::to_string(1000 * v) + ".0", "M"});
    // Days and miles grow with the position: BRAKES gets 0 and 0.0, WIPERS at position 7 gets 210
    // and 3500.0. Positions 0, 3 and 6 are in QTS, the others in GAL.
    for (size_t c = 0; c < kCategories.size(); ++c)
      categories.push_back({kCategories[c], " ", "DESC " + kCategories[c], std::to_string(30 * c),
                            std::to_string(500 * c) + ".0", c % 3 ? "GAL" : "QTS"});
    links.push_back({"VAN", "OIL", " ", "OWN OIL", "45", "2500.0", "LTR"});
    // Only the miles are filled in here; the description, days and units stay blank, unlike the
    // VAN line above.
    links.push_back({"BUS", "TIRES", " ", "", "", "10000.0", ""});
    // The fixed seed repeats the same numbers on each run. Adding, dropping or moving a draw below
    // changes the records after it, and the kept files must then be written anew.
    std::mt19937 rng(18);
    char text[32];
    for (int i = 0; i < 420; ++i) {
      const std::string vehicle = kVehicles[rng() % kVehicles.size()];
      const std::string category = kCategories[rng() % kCategories.size()];
      // Days stop at 28, so the date exists in any month. Remainders 1, 2 and 2 give 20220303.
      std::snprintf(text, sizeof text, "%04u%02u%02u", 2021 + static_cast<unsigned>(rng() % 3),
                    1 + static_cast<unsigned>(rng() % 12), 1 + static_cast<unsigned>(rng() % 28));
      std::string date = text;
      std::snprintf(text, sizeof text, "%.1f", static_cast<double>(rng() % 900000) / 10);
      // Every 17th record has no mileage, but its number is drawn all the same, so the later draws
      // do not shift.
      const std::string mileage = i % 17 ? text : "0.0";
      std::snprintf(text, sizeof text, "%.2f", static_cast<double>(rng() % 100000) / 100);
      const std::string cost = text;
      std::snprintf(text, sizeof text, "%.1f", static_cast<double>(rng() % 400) / 10);
      const std::string volume = text;
      const std::string vendor = kVendors[rng() % kVendors.size()];
      // The remarks nest, as 60 and 30 are multiples of 30 and 10: record 13 has one, record 33
      // two, record 63 all three.
      const std::string remark1 = i % 10 == 3 ? "REMARK " + std::to_string(i) : "";
      const std::string remark2 = i % 30 == 3 ? "SECOND REMARK" : "";
      const std::string remark3 = i % 60 == 3 ? "THIRD REMARK" : "";
      history.push_back({vehicle, category, date, i % 13 == 5 ? "*" : " ", mileage, cost, volume, vendor, remark1,
                         remark2, remark3});
      // Happens for 11 of the 420 records (7, 48, up to 417), which makes 431. The copy is of the
      // whole record, not just its key.
      if (i % 41 == 7) history.push_back(history.back());  // the same key twice
    }
    AppendAll(frame::kVehicleFile, vehicles, 1);
    AppendAll(frame::kCategoryFile, categories, 1);
    AppendAll(frame::kVehicleCategoryFile, links, 2);
    AppendAll(frame::kHistoryFile, history, 3);
  }

  static void ChooseAll(reports::ReportState& s) {
    Choose(s, kVehicles, kCategories);
  }

  // The work file with the day's date in the page headers made neutral.
  std::string WorkFile(const std::string& name) const {
    std::string bytes = scratch_.Read(name);
    const std::string today = console::Date();
    // The replacement holds no digits, so the search cannot find it again and the loop ends. It is
    // as long as the date, which keeps the columns in place.
    for (size_t at; (at = bytes.find(today)) != std::string::npos;) bytes.replace(at, today.size(), "MM-DD-YYYY");
    return bytes;
  }

  void Compare(const std::string& workFile, const std::string& golden) {
    const std::string actual = WorkFile(workFile);
    // Comes before the writing branch, so an empty work file is never kept as a golden one.
    ASSERT_FALSE(actual.empty()) << workFile;
    const std::string path = std::string(VELM_SOURCE_DIR) + "/tests/programs/reports/golden/" + golden;
    // Only the value 1 switches to writing, and then nothing is compared. The test writes each
    // file once per read-ahead size, so the last size's output stays.
    if (const char* write = std::getenv("VELM_WRITE_GOLDEN"); write && std::string(write) == "1") {
      std::ofstream(path, std::ios::binary) << actual;
      return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    // The extra parentheses keep this from being read as a function declaration.
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (actual == expected) return;
    // Name the first line that differs.
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    const size_t line = static_cast<size_t>(std::count(actual.begin(), actual.begin() + static_cast<long>(at), '\n')) + 1;
    ADD_FAILURE() << golden << " differs from line " << line << " on";
  }
};

TEST_F(GoldenReportTest, EveryReportWritesTheKeptWorkFile) {
  Fleet();
  using reports::ReportState;
  const auto all = [](ReportState& s) { ChooseAll(s); };
  const reports::AsOfDate asOf = reports::AsOfDateFromEntry("060123");
  struct Case {
    const reports::ReportDefinition& def;
    std::function<void(ReportState&)> choose, passes;
    const char* golden;
  } cases[] = {
      {reports::kVehicleReport, all, [](ReportState& s) { reports::RunVehicleReportPass(s); }, "VELM1PRT.WRK"},
      {reports::kCategoryReport, all,
       [](ReportState& s) {
         // The pass walks the report index, so the index is built first.
         reports::BuildReportIndex(s);
         reports::RunCategoryReportPass(s);
       },
       "VELM2PRT.WRK"},
      {reports::kVendorReport, all,
       [](ReportState& s) {
         reports::BuildReportIndex(s);
         reports::RunVendorReportPass(s);
       },
       "VELM3PRT.WRK"},
      {reports::kVendorReport,
       [](ReportState& s) {
         Choose(s, {"VAN", "CAR 1", "BUS"}, {"OIL", "TIRES", "FUEL"});
         s.SummaryOnly = 1;
         s.Choice.Dates = {"20220301", "20230615", 1, 1};
       },
       [](ReportState& s) {
         reports::BuildReportIndex(s);
         reports::RunVendorReportPass(s);
       },
       "VELM3PRT-SUMMARY.WRK"},
      {reports::kMaintenanceReport, all,
       [&](ReportState& s) {
         reports::ScanHighestMileage(s);
         reports::RunMaintenanceReportPass(s, asOf);
       },
       "VELM4PRT.WRK"},
      {reports::kMaintenanceReport, [](ReportState& s) { Choose(s, kVehicles, {"HORN"}); },  // no history: nothing due
       [&](ReportState& s) {
         // HORN is in neither the category file nor the history, yet the pass must still write a
         // work file, as Compare refuses an empty one.
         reports::ScanHighestMileage(s);
         reports::RunMaintenanceReportPass(s, asOf);
       },
       "VELM4PRT-NOTHING-DUE.WRK"},
      {reports::kVehicleMasterList, [](ReportState& s) { Choose(s, kVehicles, {}); },
       [](ReportState& s) {
         reports::ScanHighestMileage(s);
         reports::RunVehicleMasterListPass(s);
       },
       "VELM5PRT.WRK"},
  };
  // With the read-ahead's usual sizes, which keep this file whole in one block; then with
  // blocks of a few records and room for some of them, so that the passes read from blocks
  // kept squeezed and around them.
  const dbase::RecordReadAhead::Sizes sizes[] = {{}, {4096, 40 * 1024}, {2048, 6 * 1024}};
  // Each size is held against the same kept files, so the block size must not change a byte of a
  // report.
  for (const auto& size : sizes) {
    dbase::RecordReadAhead::SetSizesForTests(size);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.golden) + ", read-ahead blocks of " + std::to_string(size.blockBytes));
      // A new state for each case keeps the summary flag and date range of one from reaching the
      // next.
      ReportState s(c.def);
      reports::StartReport(s);
      c.choose(s);
      // An empty result means the passes returned; a chain to another program or a wait for a key
      // gives a text and fails here.
      ASSERT_EQ(Run([&] { c.passes(s); }), "");
      // Both vendor cases write the same work file, so it is compared before the next case runs;
      // only the golden names differ.
      Compare(c.def.workFile, c.golden);
    }
  }
  // The sizes are set for the whole process, so they are put back for the tests that follow.
  dbase::RecordReadAhead::SetSizesForTests({0, 0});
}

}  // namespace
