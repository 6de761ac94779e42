// Keys that begin with a byte below the blank (written by another tool) are in the vendor
// and category reports: their report index walk starts from blanks, which come before
// every key.
#include "programs/reports/velmrpt2.h"
#include "programs/reports/velmrpt3.h"

#include "tests/programs/reports/report_fixture.h"

namespace {

class ControlByteKeyTest : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    reporttest::ReportTest::SetUp();
    AddCategory("OIL", "OIL CHANGE", "90", "3000.0", "QTS");
    AddCategory("\x1bWASH", "", "0", "0.0", "");
    AddHistory({"VAN", "OIL", "20240101", "1000.0", "230.50", "5.0", "ACME"});
    AddHistory({"VAN", "OIL", "20240201", "2000.0", "40.00", "5.0", "\x1b" "ESCAPE GARAGE"});
    AddHistory({"VAN", "\x1bWASH", "20240301", "2500.0", "20.00", "0.0", "ACME"});
  }
  std::string Passes(reports::ReportState& s, void (*pass)(reports::ReportState&)) {
    reports::StartReport(s);
    Choose(s, {"VAN"}, {"OIL", "\x1bWASH"});
    return Run([&] {
      reports::BuildReportIndex(s);
      pass(s);
    });
  }
  // The grand-total line of a work file.
  std::string GrandTotal(const std::string& workFile) {
    for (const std::string& line : Lines(workFile)) {
      if (line.rfind("ALL ", 0) == 0) return line;
    }
    return "";
  }
};

TEST_F(ControlByteKeyTest, VendorReportCountsAVendorThatBeginsWithAControlByte) {
  reports::ReportState s(reports::kVendorReport);
  ASSERT_EQ(Passes(s, reports::RunVendorReportPass), "");
  const std::string total = GrandTotal("VELM3PRT.WRK");
  EXPECT_EQ(total.rfind("ALL VENDORS ", 0), 0u) << total;
  EXPECT_NE(total.find(" 290.50 "), std::string::npos) << total;
}

TEST_F(ControlByteKeyTest, CategoryReportCountsACategoryThatBeginsWithAControlByte) {
  reports::ReportState s(reports::kCategoryReport);
  ASSERT_EQ(Passes(s, reports::RunCategoryReportPass), "");
  const std::string total = GrandTotal("VELM2PRT.WRK");
  EXPECT_EQ(total.rfind("ALL CATEGORIES ", 0), 0u) << total;
  EXPECT_NE(total.find(" 290.50 "), std::string::npos) << total;
}

}  // namespace
