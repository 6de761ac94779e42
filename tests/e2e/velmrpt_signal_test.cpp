// A report program ended from outside (its terminal hung up, or terminated) leaves neither
// its work file nor its report index behind, and puts the terminal back on the way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/system_workdir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class ReportSignalE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SystemWorkDir::Built({"VELMRPT3", "VELMRPT5"})) GTEST_SKIP() << "the programs are not built";
    const fs::path dir = work_.path();
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
             {"VEHICMST.DDF", "VEHICMST.DBF"}, {"VEHICNDX.DNX", "VEHICNDX.NDX"}, {"CATEGMST.DDF", "CATEGMST.DBF"},
             {"CATEGNDX.DNX", "CATEGNDX.NDX"}, {"VHCATMST.DDF", "VHCATMST.DBF"}, {"VHCATNDX.DNX", "VHCATNDX.NDX"},
             {"HISTFILE.DDF", "HISTFILE.DBF"}, {"HISTINDX.DNX", "HISTINDX.NDX"}})
      fs::copy_file(dir / from, dir / to);
    const std::string van = "VAN" + std::string(12, ' ');
    SystemWorkDir::Append("VEHICMST.DBF", "VEHICNDX.NDX", "VEHICLE", 15, {van, " ", "", "", "", "M"}, van);
  }
  SystemWorkDir system_{"velmrpt-signal-e2e"};
  const testsupport::ScratchDir& work_ = system_.dir();
};

TEST_F(ReportSignalE2e, AHangUpInTheViewerDeletesTheWorkFile) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig == SIGHUP ? "SIGHUP" : "SIGTERM");
    auto s = system_.Start("VELMRPT5");
    ASSERT_TRUE(s->WaitForText(3, 9, "Select the vehicle(s)", 10000)) << s->ScreenText();
    s->Type(" ");
    s->Type(keys::kEsc);
    s->Drain(150);
    ASSERT_TRUE(s->WaitForText(25, 17, "USE PgUp, PgDn, ", 10000)) << s->ScreenText();
    ASSERT_TRUE(work_.Exists("VELM5PRT.WRK"));
    s->Signal(sig);
    const int status = s->WaitExit();
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_FALSE(work_.Exists("VELM5PRT.WRK"));
    EXPECT_FALSE(s->AltScreen());
  }
}

TEST_F(ReportSignalE2e, AHangUpAtAPickDeletesTheReportIndex) {
  auto s = system_.Start("VELMRPT3");
  // no category: the set-up message waits for a key, the report index already copied
  ASSERT_TRUE(s->WaitForText(10, 7, "      YOU MUST SET UP CATEGORIES BEFORE REQUESTING REPORTS !", 10000))
      << s->ScreenText();
  ASSERT_TRUE(work_.Exists("HISTTNX3.NDX"));
  s->Signal(SIGHUP);
  ASSERT_NE(s->WaitExit(), -1);
  EXPECT_FALSE(work_.Exists("HISTTNX3.NDX"));
}

}  // namespace
}  // namespace e2e
