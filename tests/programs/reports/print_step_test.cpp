// The print step of every report: a printer that answers but whose print command fails is
// told in the not-on-line box, with the command's own complaint under it, until a key; then
// the main menu, the work file deleted.
#include <stdlib.h>
#include <sys/stat.h>

#include "programs/reports/velmrpt1.h"
#include "programs/reports/velmrpt2.h"
#include "programs/reports/velmrpt3.h"
#include "programs/reports/velmrpt4.h"
#include "programs/reports/velmrpt5.h"
#include "tests/programs/reports/report_fixture.h"

namespace {

constexpr const char* kComplaint = "lp: Error - No default destination.";

class PrintStepTest : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (const char* p = getenv("VELM_PRINTER")) savedPrinter_ = p, hadPrinter_ = true;
    // A print command that takes the report and fails as a queue-less lp does.
    scratch_.Write("lp", std::string("#!/bin/sh\ncat > /dev/null\necho '") + kComplaint + "' >&2\nexit 1\n");
    chmod((dir_ / "lp").c_str(), 0755);
    setenv("VELM_PRINTER", (dir_ / "lp").c_str(), 1);
    pc_.machine().printer().ready = [] { return true; };
    AddVehicle("VAN");
    AddCategory("OIL", "OIL CHANGE", "90", "3000.0", "QTS");
    AddHistory({"VAN", "OIL", "20240105", "1000.0", "25.50", "5.0", "JIFFY"});
  }
  void TearDown() override {
    if (hadPrinter_) setenv("VELM_PRINTER", savedPrinter_.c_str(), 1); else unsetenv("VELM_PRINTER");
    ReportTest::TearDown();
  }
  // The keys of a report's dialogs ("\x1b" Esc, "\r" Enter), then Esc out of the viewer and
  // "y" to the print question.
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) {
      if (*k == '\x1b') pc_.host().Esc();
      else if (*k == '\r') pc_.host().Enter();
      else pc_.host().Text(std::string(1, *k));
    }
    pc_.host().Esc().Text("y");
  }
  std::string savedPrinter_;
  bool hadPrinter_ = false;
};

TEST_F(PrintStepTest, AFailedPrintIsToldUntilAKeyAndTheWorkFileIsDeleted) {
  struct Case {
    void (*main)();
    const char* keys;
    const char* workFile;
    const char* reportIndex;
  } cases[] = {
      {reports::VehicleReportMain, " \x1b \x1bN\r\rY", "VELM1PRT.WRK", ""},
      {reports::CategoryReportMain, " \x1b \x1bN\r\rY", "VELM2PRT.WRK", "HISTTNX2.NDX"},
      {reports::VendorReportMain, " \x1b \x1bN\r\rY", "VELM3PRT.WRK", "HISTTNX3.NDX"},
      {reports::MaintenanceReportMain, " \x1b \x1b\r\rY\rY", "VELM4PRT.WRK", ""},
      {reports::VehicleMasterListMain, " \x1b", "VELM5PRT.WRK", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workFile);
    Type(c.keys);
    ASSERT_EQ(Run(c.main), "waiting") << "the notice waits for a key";
    EXPECT_EQ(pc_.RowText(10, 18, 50), "     THE PRINTER IS NOT ON-LINE !");
    EXPECT_EQ(pc_.RowText(12, 18, 48), "       PRESS A KEY TO CONTINUE.");
    EXPECT_EQ(pc_.Attr(10, 20), 31);
    EXPECT_EQ(pc_.Attr(9, 15), 31);
    const std::string detail = pc_.RowText(15);
    EXPECT_NE(detail.find(std::string("Printer error: ") + kComplaint), std::string::npos) << detail;
    EXPECT_EQ(detail.find("lp: lp:"), std::string::npos) << detail;

    Type(c.keys);
    pc_.host().Text("q");
    EXPECT_EQ(Run(c.main), "VELMMENU");
    EXPECT_EQ(pc_.host().Pending(), 0u) << "one key after the notice";
    EXPECT_FALSE(scratch_.Exists(c.workFile));
    if (*c.reportIndex) {
      EXPECT_FALSE(scratch_.Exists(c.reportIndex));
    }
  }
}

}  // namespace
