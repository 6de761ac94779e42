// The file maintenance utilities end to end: the reorganiser started after a purge works
// on every file without a question and hands over to the main menu; the manual browser
// shows the manual, asks about printing after Esc and goes back to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class UtilitiesE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = VELM_BIN_DIR;
    const fs::path data = bin_.parent_path() / "data";
    for (const char* p : {"VELMMENU", "VELMREOR", "VELMMANL"})
      if (!fs::exists(bin_ / p)) GTEST_SKIP() << "the programs are not built";
    for (const auto& e : fs::directory_iterator(data))
      if (e.is_regular_file()) fs::copy_file(e.path(), work_.path() / e.path().filename());
    work_.Write("VELMCONF.CNF", "MOTORVELLUM 2.1\r\n\r\n500\r\n");
  }
  std::unique_ptr<PtySession> Start(const char* program) {
    PtySession::Options o;
    o.workingDirectory = work_.path().string();
    return std::make_unique<PtySession>((bin_ / program).string(), std::vector<std::string>{}, o);
  }
  fs::path bin_;
  testsupport::ScratchDir work_{"velmutil-e2e"};
};

TEST_F(UtilitiesE2e, TheReorganiserAfterAPurgeMakesEveryFileAndEndsInTheMainMenu) {
  work_.Write("VELMPRGE.DAT", "VELMPRGE\r\n");
  auto s = Start("VELMREOR");
  ASSERT_TRUE(s->WaitForText(17, 31, "MOTORVELLUM 2.1", 10000)) << s->ScreenText();
  for (const char* f : {"VEHICMST.DBF", "VEHICNDX.NDX", "CATEGMST.DBF", "CATEGNDX.NDX", "VHCATMST.DBF",
                        "VHCATNDX.NDX", "HISTFILE.DBF", "HISTINDX.NDX"}) {
    EXPECT_TRUE(work_.Exists(f)) << f;
  }
  EXPECT_FALSE(work_.Exists("VELMPRGE.DAT"));
  EXPECT_FALSE(work_.Exists("HISTFILE.RWK"));
}

TEST_F(UtilitiesE2e, TheManualIsShownThenThePrintQuestionThenTheMainMenu) {
  auto s = Start("VELMMANL");
  ASSERT_TRUE(s->WaitForText(2, 3, "                            MOTORVELLUM 2.1")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForText(25, 17, "USE PgUp, PgDn, "));
  s->Type(keys::kEsc);
  s->Drain(150);
  ASSERT_TRUE(s->WaitForText(11, 18, " DO YOU WANT TO PRINT THE MANUAL ?  (Y,N) ")) << s->ScreenText();
  s->Type("n");
  ASSERT_TRUE(s->WaitForText(17, 31, "MOTORVELLUM 2.1")) << s->ScreenText();
}

}  // namespace
}  // namespace e2e
