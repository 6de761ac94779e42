// The common flow, run through a whole report program on the headless PC: the dialogs and
// their ways back, the printer question, the empty lists, the clean-up on every way out, and
// the progress bar.
#include "programs/reports/report_flow.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include "platform/dos/shell.h"
#include "programs/reports/velmrpt1.h"
#include "programs/reports/velmrpt2.h"
#include "programs/reports/velmrpt3.h"
#include "programs/reports/velmrpt4.h"
#include "programs/reports/velmrpt5.h"
#include "tests/programs/reports/report_fixture.h"

namespace {

namespace fs = std::filesystem;
using reporttest::History;

class ReportFlowTest : public reporttest::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (const char* p = std::getenv("VELM_PRINTER")) savedPrinter_ = p, hadPrinter_ = true;
    setenv("VELM_PRINTER", (dir_ / "printed").c_str(), 1);
  }
  void TearDown() override {
    if (hadPrinter_) setenv("VELM_PRINTER", savedPrinter_.c_str(), 1); else unsetenv("VELM_PRINTER");
    ReportTest::TearDown();
  }
  void OneRecord() {
    AddVehicle("VAN");
    AddCategory("OIL", "OIL CHANGE", "90", "3000.0", "QTS");
    AddHistory({"VAN", "OIL", "20240105", "1000.0", "25.50", "5.0", "JIFFY"});
  }
  // Both picks take their first line; no summary; an open date range.
  void ThroughTheDialogs() {
    pc_.host().Text(" ").Esc().Text(" ").Esc().Text("N").Enter().Enter().Text("Y");
  }
  int RowWith(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (pc_.RowText(r).find(text) != std::string::npos) return r;
    return 0;
  }
  std::string savedPrinter_;
  bool hadPrinter_ = false;
};

TEST_F(ReportFlowTest, AReadyPrinterGetsTheWorkFileAndTheWorkFileIsDeletedAfter) {
  OneRecord();
  pc_.machine().printer().ready = [] { return true; };
  ThroughTheDialogs();
  pc_.host().Esc().Text("xY");  // leave the viewer; "x" is no answer to the print question
  EXPECT_EQ(Run(reports::VehicleReportMain), "VELMMENU");
  const std::string printed = scratch_.Read("printed");
  EXPECT_NE(printed.find("VAN             OIL              01/05/2024  JIFFY"), std::string::npos) << printed;
  EXPECT_EQ(printed.back(), '\f');
  EXPECT_FALSE(scratch_.Exists("VELM1PRT.WRK"));
}

TEST_F(ReportFlowTest, APrinterOffLineIsReportedOnceAndNothingIsPrinted) {
  OneRecord();
  pc_.machine().printer().ready = [] { return false; };
  ThroughTheDialogs();
  pc_.host().Esc().Text("y");
  EXPECT_EQ(Run(reports::VehicleReportMain), "waiting");
  EXPECT_EQ(pc_.RowText(10, 18, 50), "     THE PRINTER IS NOT ON-LINE !");
  EXPECT_EQ(pc_.RowText(12, 18, 48), "       PRESS A KEY TO CONTINUE.");
  EXPECT_FALSE(scratch_.Exists("printed"));
}

TEST_F(ReportFlowTest, AnyWayOutDeletesTheWorkFile) {
  OneRecord();
  pc_.machine().printer().ready = [] { return false; };
  ThroughTheDialogs();
  pc_.host().Esc().Text("y").Text("q");
  EXPECT_EQ(Run(reports::VehicleReportMain), "VELMMENU");
  EXPECT_FALSE(scratch_.Exists("VELM1PRT.WRK"));
  EXPECT_FALSE(scratch_.Exists("printed"));

  // a program stopped in the viewer (the script ran out) leaves no work file behind either
  ThroughTheDialogs();
  EXPECT_EQ(Run(reports::VehicleReportMain), "waiting");
  EXPECT_FALSE(scratch_.Exists("VELM1PRT.WRK"));
}

TEST_F(ReportFlowTest, EscStepsBackThroughTheDialogsToTheMainMenu) {
  OneRecord();
  // vehicle, category, summary (Esc: back to the category pick), category pick with nothing
  // chosen (back to the vehicle pick), vehicle pick with nothing chosen: the main menu
  pc_.host().Text(" ").Esc().Text(" ").Esc().Esc().Esc().Esc();
  EXPECT_EQ(Run(reports::VehicleReportMain), "VELMMENU");
  EXPECT_FALSE(scratch_.Exists("VELM1PRT.WRK"));
}

TEST_F(ReportFlowTest, TheSummaryQuestionAsksAgainUntilYNOrEsc) {
  OneRecord();
  pc_.host().Text(" ").Esc().Text(" ").Esc().Text("q");
  EXPECT_EQ(Run(reports::VehicleReportMain), "waiting");
  EXPECT_EQ(pc_.RowText(10, 15, 61), "DO YOU WANT THE REPORT SUMMARIZED BY CATEGORY ?");
  EXPECT_EQ(pc_.RowText(11, 15, 39), "                    (Y,N)");
}

TEST_F(ReportFlowTest, AnEmptyVehicleFileShowsTheSetUpMessageAndGoesBack) {
  pc_.host().Text("q");
  EXPECT_EQ(Run(reports::VehicleReportMain), "VELMMENU");
  EXPECT_EQ(pc_.RowText(10, 7, 65), "       YOU MUST SET UP VEHICLES BEFORE REQUESTING REPORTS !");
  EXPECT_EQ(pc_.Attr(10, 20), 31);
}

TEST_F(ReportFlowTest, EveryProgramRunsThroughItsDialogsAndLeavesNoWorkFileOrReportIndex) {
  OneRecord();
  struct Case {
    void (*main)();
    const char* keys;  // the dialogs; then Esc leaves the viewer and "N" answers the print question
    const char* workFile;
    const char* reportIndex;
  } cases[] = {
      {reports::CategoryReportMain, " \x1b \x1bN\r\rY", "VELM2PRT.WRK", "HISTTNX2.NDX"},
      {reports::VendorReportMain, " \x1b \x1bN\r\rY", "VELM3PRT.WRK", "HISTTNX3.NDX"},
      {reports::MaintenanceReportMain, " \x1b \x1b\r\rY\rY", "VELM4PRT.WRK", ""},
      {reports::VehicleMasterListMain, " \x1b", "VELM5PRT.WRK", ""},
  };
  for (const Case& c : cases) {
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '\x1b') pc_.host().Esc();
      else if (*k == '\r') pc_.host().Enter();
      else pc_.host().Text(std::string(1, *k));
    }
    pc_.host().Esc().Text("N");
    EXPECT_EQ(Run(c.main), "VELMMENU") << c.workFile;
    EXPECT_EQ(pc_.host().Pending(), 0u) << c.workFile;
    EXPECT_FALSE(scratch_.Exists(c.workFile));
    if (*c.reportIndex) {
      EXPECT_FALSE(scratch_.Exists(c.reportIndex));
    }
  }
}

// Every way out of every report, the files it leaves: neither its work file nor its report
// index stays behind.
TEST_F(ReportFlowTest, EveryWayOutOfEveryReportDeletesTheWorkFileAndTheReportIndex) {
  struct Program {
    void (*main)();
    const char* workFile;
    const char* reportIndex;
    const char* dialogs;  // through the dialogs to the viewer: " " marks, "e" Esc, "r" Enter
    bool walksHistory;    // else it walks the vehicles: an empty history still has a report
  } programs[] = {
      {reports::VehicleReportMain, "VELM1PRT.WRK", "", " e eNrrY", true},
      {reports::CategoryReportMain, "VELM2PRT.WRK", "HISTTNX2.NDX", " e eNrrY", true},
      {reports::VendorReportMain, "VELM3PRT.WRK", "HISTTNX3.NDX", " e eNrrY", true},
      {reports::MaintenanceReportMain, "VELM4PRT.WRK", "", " e errYrY", true},
      {reports::VehicleMasterListMain, "VELM5PRT.WRK", "", " e", false},
  };
  struct Way {
    const char* name;
    bool vehicles, categories, history;
    bool throughDialogs;  // else Esc at the first pick (or the set-up message's key)
    const char* expected;
  } ways[] = {
      {"empty vehicle file", false, true, false, false, "VELMMENU"},
      {"empty category file", true, false, false, false, "VELMMENU"},
      {"Esc at the first pick", true, true, true, false, "VELMMENU"},
      {"nothing in the history", true, true, false, true, "VELMMENU"},
      {"stopped in the viewer", true, true, true, true, "waiting"},
  };
  for (const Way& w : ways) {
    for (const Program& p : programs) {
      SCOPED_TRACE(std::string(w.name) + ": " + p.workFile);
      for (const frame::DataFileSpec* f :
           {&frame::kVehicleFile, &frame::kCategoryFile, &frame::kVehicleCategoryFile, &frame::kHistoryFile}) {
        fs::copy_file(dir_ / f->dbfTemplate, dir_ / f->dbfName, fs::copy_options::overwrite_existing);
        fs::copy_file(dir_ / f->ndxTemplate, dir_ / f->ndxName, fs::copy_options::overwrite_existing);
      }
      if (w.vehicles) AddVehicle("VAN");
      if (w.categories) AddCategory("OIL", "OIL CHANGE", "90", "3000.0", "QTS");
      if (w.history) AddHistory({"VAN", "OIL", "20240105", "1000.0", "25.50", "5.0", "JIFFY"});
      if (w.throughDialogs) {
        for (const char* k = p.dialogs; *k; ++k) {
          if (*k == 'e') {
            pc_.host().Esc();
          } else if (*k == 'r') {
            pc_.host().Enter();
          } else {
            pc_.host().Text(std::string(1, *k));
          }
        }
      } else {
        pc_.host().Esc();
      }
      const bool viewed = !w.history && w.throughDialogs && !p.walksHistory;
      EXPECT_EQ(Run(p.main), viewed ? "waiting" : w.expected);
      EXPECT_FALSE(scratch_.Exists(p.workFile));
      if (*p.reportIndex) {
        EXPECT_FALSE(scratch_.Exists(p.reportIndex));
      }
      TearDown();
    }
  }
}

// A file-size limit stands for a full disk: the write that passes it fails as one would.
TEST_F(ReportFlowTest, AWorkFileThatCannotBeWrittenIsShownAndTheMainMenuFollows) {
  OneRecord();
  // records whose remark lines make the work file grow faster than the data files
  const std::string remark(50, 'R');
  for (int i = 10; i < 70; ++i)
    AddHistory({"VAN", "OIL", "2024" + std::to_string(i) + "01", "1000.0", "1.00", "", "JIFFY", remark, remark,
                remark});
  uintmax_t largest = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir_)) largest = std::max(largest, e.file_size());
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = largest + 1024;  // the data files stay within it
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  ThroughTheDialogs();
  pc_.host().Text("x");  // the key the error box waits for
  const std::string ended = Run(reports::VehicleReportMain);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(ended, "VELMMENU");
  EXPECT_EQ(pc_.RowText(10).find("A PROGRAM ERROR HAS OCCURRED") != std::string::npos, true) << pc_.RowText(10);
  EXPECT_NE(pc_.RowText(11).find(" on VELM1PRT.WRK"), std::string::npos) << pc_.RowText(11);
  EXPECT_FALSE(scratch_.Exists("VELM1PRT.WRK"));
}

TEST_F(ReportFlowTest, AFatalErrorDuringThePassStillDeletesTheWorkFile) {
  OneRecord();
  fs::remove(dir_ / "CATEGNDX.NDX");  // the pass cannot open the categories' index
  pc_.host().Text(" ").Esc().Text("q");
  EXPECT_EQ(Run(reports::VehicleMasterListMain), "VELMMENU");
  EXPECT_NE(pc_.RowText(11).find("CATEGNDX.NDX"), std::string::npos) << pc_.RowText(11);
  EXPECT_FALSE(scratch_.Exists("VELM5PRT.WRK"));
}

TEST_F(ReportFlowTest, EscAtTheSummaryQuestionShowsTheVehicleListAgainWithNoLineMarked) {
  OneRecord();
  auto marks = [this] {
    int n = 0;
    for (int r = 8; r <= 24; ++r)
      for (int c = 1; c <= 80; ++c) n += pc_.Char(r, c) == 251;
    return n;
  };
  pc_.host().Text(" ").Esc().Text(" ");  // the category, then a vehicle marked
  ASSERT_EQ(Run(reports::CategoryReportMain), "waiting");
  ASSERT_EQ(marks(), 1);
  pc_.host().Text(" ").Esc().Text(" ").Esc().Esc();  // back from the summary question
  ASSERT_EQ(Run(reports::CategoryReportMain), "waiting");
  EXPECT_EQ(pc_.RowText(3, 9, 75), "Select the vehicle(s) that you want to work with, or <ESC> to exit.");
  EXPECT_EQ(marks(), 0);
}

TEST_F(ReportFlowTest, TheProgressBarFillsToTheRoundedCell) {
  frame::ProgressBar bar(20);
  bar.Draw("PASS 1 OF 1");
  EXPECT_EQ(pc_.RowText(19, 30, 40), "PASS 1 OF 1");
  EXPECT_EQ(pc_.RowText(20, 8, 67), std::string(60, '.'));
  bar.Advance(1, 120);  // 0.5 to 0: nothing
  EXPECT_EQ(pc_.Char(20, 8), '.');
  bar.Advance(2, 120);  // 1
  EXPECT_EQ(pc_.Char(20, 8), 175);
  EXPECT_EQ(pc_.Char(20, 9), '.');
  bar.Advance(3, 120);  // 1.5 to 2
  EXPECT_EQ(pc_.Char(20, 9), 175);
  bar.Advance(5, 120);  // 2.5 to 2, the even one: already filled
  EXPECT_EQ(pc_.Char(20, 10), '.');
  bar.Advance(2, 2);    // 60: every cell from the last one
  EXPECT_EQ(pc_.RowText(20, 8, 67), std::string(60, static_cast<char>(175)));
  bar.Advance(3, 2);    // 90: outside, nothing
  EXPECT_EQ(bar.LastCell, 60);
}

}  // namespace

namespace {

// A record's vehicle against the chosen lines: trailing blanks aside, case and everything
// else counting, a name chosen twice found at both lines; a new choice is looked up anew
// once a pass starts.
TEST(ChosenVehicles, AreFoundByNameWithTrailingBlanksAside) {
  reports::ReportState s(reports::kVehicleReport);
  s.Choice.ChosenVehicles = {"", "VAN", "CAR 1   ", "VAN  ", "van", "CAR"};
  s.Choice.ChosenVehicleCount = 5;
  const std::pair<const char*, std::vector<int16_t>> cases[] = {
      {"VAN            ", {1, 3}}, {"van", {4}}, {"CAR 1", {2}}, {"CAR", {5}}, {"CAR 2", {}}, {"", {}}, {" VAN", {}}};
  for (const auto& [vehicle, lines] : cases) EXPECT_EQ(reports::ChosenVehicleIndexes(s, vehicle), lines) << vehicle;
  s.Choice.ChosenVehicles = {"", "TRUCK"};
  s.Choice.ChosenVehicleCount = 1;
  s.ChosenVehicles.Build(s.Choice);
  EXPECT_EQ(reports::ChosenVehicleIndexes(s, "TRUCK"), std::vector<int16_t>{1});
  EXPECT_TRUE(reports::ChosenVehicleIndexes(s, "VAN").empty());
}

}  // namespace
