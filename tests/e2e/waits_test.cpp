// Waits for another program, end to end: the real programs in a pseudo-terminal while this
// test holds what they need (a data file held as the reorganiser holds it, a record lock,
// the append lock of an append waiting for its key). Within a second the screen says what
// the program waits for and that Esc stops the wait; Esc takes the program's error path,
// and nothing that was in the files is lost or changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/system_workdir.h"
#include "tests/e2e/velmhist_walk.h"
#include "tests/support/dbview.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Fit(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

class WaitE2e : public ::testing::Test {
 protected:
  void Prepare(const char* program, std::vector<const char*> files) {
    const fs::path bin = VELM_BIN_DIR;
    const fs::path data = bin.parent_path() / "data";
    if (!fs::exists(bin / program)) GTEST_SKIP() << program << " is not built";
    fs::copy_file(bin / program, dir_ / program);
    program_ = program;
    for (const char* f : files) fs::copy_file(data / f, dir_ / f);
    std::ofstream(dir_ / "VELMCONF.CNF", std::ios::binary) << "MOTORVELLUM 2.1\r\n\r\n500\r\n";
  }
  void Copy(const char* from, const char* to) { fs::copy_file(dir_ / from, dir_ / to); }
  // The vehicles program with a vehicle file that holds one vehicle, "truck".
  void VehiclesWithTheTruck() {
    Prepare("VELMVEHC", {"VEHICMST.DDF", "VEHICNDX.DNX", "VELMVEHC.Frm", "VELMVEHC.SCR"});
    if (IsSkipped()) return;
    Copy("VEHICMST.DDF", "VEHICMST.DBF");
    Copy("VEHICNDX.DNX", "VEHICNDX.NDX");
    const std::string truck = Fit("truck", 15);
    SystemWorkDir::Append("VEHICMST.DBF", "VEHICNDX.NDX", "VEHICLE", 15, {truck, " ", "", "", "", "M"}, truck);
  }
  PtySession& Start() {
    PtySession::Options o;
    o.workingDirectory = dir_.string();
    session_ = std::make_unique<PtySession>((dir_ / program_).string(), std::vector<std::string>{}, o);
    return *session_;
  }
  int RowWith(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (session_->RowText(r).find(text) != std::string::npos) return r;
    return 0;
  }
  bool WaitForRow(const std::string& text, int timeoutMs = 5000) {
    return session_->WaitUntil([&] { return RowWith(text) != 0; }, timeoutMs);
  }
  void Esc() {
    session_->Type(keys::kEsc);
    session_->Drain(150);
  }

  testsupport::ScratchDir scratch_{"waits-e2e"};
  const fs::path dir_ = scratch_.path();
  std::string program_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(WaitE2e, AnOpenWaitingForAHeldFileIsToldAndEscStopsIt) {
  VehiclesWithTheTruck();
  if (IsSkipped()) return;
  int16_t held = 0, status = 0;
  dbase::OpenDBF(held, status, "VEHICMST.DBF", 3, 4);  // as the reorganiser holds it
  ASSERT_EQ(status, 0);
  PtySession& s = Start();
  ASSERT_TRUE(WaitForRow("WAITING FOR VEHICMST.DBF")) << s.ScreenText();
  EXPECT_NE(RowWith("ANOTHER PROGRAM HAS IT IN USE."), 0) << s.ScreenText();
  EXPECT_NE(RowWith("PRESS ESC TO STOP WAITING (IT STOPS BY ITSELF IN 30 SECONDS)."), 0) << s.ScreenText();
  Esc();
  // The program's own error box for a failed open, and on it goes as after any failed open.
  ASSERT_TRUE(WaitForRow("error  26 on .DBF open for VEHICMST.DBF")) << s.ScreenText();
  EXPECT_NE(RowWith("file in use by another program"), 0);
  EXPECT_EQ(RowWith("WAITING FOR"), 0);
  s.Type(" ");
  ASSERT_TRUE(WaitForRow("in StatusDBF for VEHICMST.DBF")) << s.ScreenText();
  s.Type(" ");
  ASSERT_TRUE(WaitForRow("There are  0  vehicles in the file.")) << s.ScreenText();
  dbase::CloseDBF(held, status, 0);
  Esc();
  EXPECT_NE(s.WaitExit(), -1);
  EXPECT_NE(testsupport::DbviewRecords((dir_ / "VEHICMST.DBF").string()).find("truck"), std::string::npos);
}

TEST_F(WaitE2e, ARewriteWaitingForALockedRecordIsToldAndEscLeavesTheRecordAsItWas) {
  VehiclesWithTheTruck();
  if (IsSkipped()) return;
  const std::string before = scratch_.Read("VEHICMST.DBF");
  int16_t locker = 0, status = 0;
  dbase::OpenDBF(locker, status, "VEHICMST.DBF", 3, 0);
  ASSERT_EQ(status, 0);
  dbase::LockREC(locker, status, 1, 1);
  ASSERT_EQ(status, 0);
  PtySession& s = Start();
  ASSERT_TRUE(WaitForRow("There are  1  vehicles in the file.")) << s.ScreenText();
  s.Type(std::string(keys::kDown) + keys::kEnter);
  ASSERT_TRUE(s.WaitForText(4, 32, "VEHICLE DETAILS")) << s.ScreenText();
  s.Type(std::string(keys::kEnter) + "NEW DESC");
  s.Type(keys::kPgDn);
  ASSERT_TRUE(WaitForRow("WAITING FOR RECORD 1 OF VEHICMST.DBF")) << s.ScreenText();
  EXPECT_NE(RowWith("PRESS ESC TO STOP WAITING (IT STOPS BY ITSELF IN 5 SECONDS)."), 0) << s.ScreenText();
  Esc();
  // The record programs' word for a lock refused, the record as it was.
  ASSERT_TRUE(WaitForRow("attempted record lock status  18")) << s.ScreenText();
  EXPECT_EQ(RowWith("WAITING FOR"), 0);
  EXPECT_EQ(scratch_.Read("VEHICMST.DBF"), before);
  s.Type(keys::kEnter);
  ASSERT_TRUE(WaitForRow("record  1  not written")) << s.ScreenText();
  s.Type(keys::kEnter);
  ASSERT_TRUE(WaitForRow("There are  1  vehicles in the file.")) << s.ScreenText();
  // The lock gone, the same change is written.
  dbase::UnlockREC(locker, status, 1, 1);
  dbase::CloseDBF(locker, status, 0);
  s.Type(keys::kEnter);  // the menu is still on the truck
  ASSERT_TRUE(s.WaitForText(4, 32, "VEHICLE DETAILS")) << s.ScreenText();
  s.Type(std::string(keys::kEnter) + "NEW DESC" + keys::kPgDn);
  ASSERT_TRUE(WaitForRow("There are  1  vehicles in the file.")) << s.ScreenText();
  EXPECT_NE(testsupport::DbviewRecords((dir_ / "VEHICMST.DBF").string()).find("NEW DESC"), std::string::npos);
}

TEST_F(WaitE2e, ASaveWaitingForAnotherProgramsAppendIsToldAndEscKeepsBothFilesAgreed) {
  Prepare("VELMHIST", {"VEHICMST.DDF", "VEHICNDX.DNX", "CATEGMST.DDF", "CATEGNDX.DNX", "VHCATMST.DDF",
                       "VHCATNDX.DNX", "HISTFILE.DDF", "HISTINDX.DNX", "VELMHIST.Frm", "VELMHIST.SCR"});
  if (IsSkipped()) return;
  for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
           {"VEHICMST.DDF", "VEHICMST.DBF"}, {"VEHICNDX.DNX", "VEHICNDX.NDX"}, {"CATEGMST.DDF", "CATEGMST.DBF"},
           {"CATEGNDX.DNX", "CATEGNDX.NDX"}, {"VHCATMST.DDF", "VHCATMST.DBF"}, {"VHCATNDX.DNX", "VHCATNDX.NDX"},
           {"HISTFILE.DDF", "HISTFILE.DBF"}, {"HISTINDX.DNX", "HISTINDX.NDX"}})
    Copy(from, to);
  const std::string truck = Fit("truck", 15), oil = Fit("oil", 15);
  SystemWorkDir::Append("VEHICMST.DBF", "VEHICNDX.NDX", "VEHICLE", 15, {truck, " ", "", "", "", "M"}, truck);
  SystemWorkDir::Append("CATEGMST.DBF", "CATEGNDX.NDX", "CATEGORY", 15, {oil, " ", "", "", "", "QUARTS"}, oil);
  SystemWorkDir::Append("VHCATMST.DBF", "VHCATNDX.NDX", "VEHICLE + CATEGORY", 30, {truck, oil, " ", "", "", "", "QUARTS"},
                        truck + oil);
  // Another program's append, its key not yet in: it holds the append lock.
  int16_t dbf = 0, ndx = 0, status = 0;
  dbase::OpenDBF(dbf, status, "HISTFILE.DBF", 3, 0);
  ASSERT_EQ(status, 0);
  dbase::OpenNDX(ndx, status, "HISTINDX.NDX", 3, 0, "VEHICLE + CATEGORY + DATE", 38, 0, 0);
  ASSERT_EQ(status, 0);
  int16_t info1 = 0, info2 = 0, fields = 0, length = 0;
  double count = 0;
  std::string date;
  dbase::StatusDBF(dbf, status, info1, info2, count, fields, length, date);
  std::string buffer(static_cast<size_t>(length), ' ');
  for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
           {"VEHICLE", truck}, {"CATEGORY", oil}, {"DATE", "20230101"}, {"VENDOR", "FIRST"}})
    dbase::PutFLD(dbf, status, 0, name, value, buffer);
  double first = 0;
  dbase::PutREC(dbf, status, first, buffer);
  ASSERT_EQ(status, 0);

  PtySession& s = Start();
  ASSERT_TRUE(WaitForRow("truck")) << s.ScreenText();
  ASSERT_NO_FATAL_FAILURE(WalkToNewHistoryRecord(s));
  s.Type(std::string("0630") + keys::kLeft + keys::kLeft + "2024" + "1234" + keys::kEnter + "SECOND");
  s.Type(keys::kPgDn);
  ASSERT_TRUE(WaitForRow("ANOTHER PROGRAM IS ADDING A RECORD TO IT.")) << s.ScreenText();
  Esc();
  // The history program's word for a record not written; the other program's append is
  // untouched and gets its key.
  ASSERT_TRUE(WaitForRow("error on writing record")) << s.ScreenText();
  EXPECT_EQ(RowWith("WAITING FOR"), 0);
  dbase::AddKEY(ndx, status, truck + oil + "20230101", first);
  EXPECT_EQ(status, 0);
  dbase::CloseNDX(ndx, status);
  dbase::CloseDBF(dbf, status, 0);
  s.Type(keys::kEnter);
  ASSERT_TRUE(WaitForRow("01-01-2023 FIRST")) << s.ScreenText();
  // Nothing waits now: the same save lands, listed and keyed.
  s.Type(keys::kEnter);
  ASSERT_TRUE(s.WaitForText(4, 27, "MAINTENANCE HISTORY RECORD")) << s.ScreenText();
  s.Type(std::string("0630") + keys::kLeft + keys::kLeft + "2024" + "1234" + keys::kEnter + "SECOND" + keys::kPgDn);
  ASSERT_TRUE(WaitForRow("06-30-2024 SECOND")) << s.ScreenText();
  const std::string records = testsupport::DbviewRecords((dir_ / "HISTFILE.DBF").string());
  EXPECT_NE(records.find("FIRST"), std::string::npos) << records;
  EXPECT_NE(records.find("SECOND"), std::string::npos) << records;
  if (testsupport::HaveXbaseIndex()) {
    EXPECT_EQ(testsupport::XbaseIndexEntries((dir_ / "HISTINDX.NDX").string(), true),
              truck + oil + "20230101|1\n" + truck + oil + "20240630|2\n");
  }
}

}  // namespace
}  // namespace e2e
