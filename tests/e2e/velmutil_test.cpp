// The file maintenance utilities end to end: the reorganiser started after a purge works
// on every file without a question and hands over to the main menu; the manual browser
// shows the manual, asks about printing after Esc and goes back to the main menu.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/system_workdir.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class UtilitiesE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SystemWorkDir::Built({"VELMMENU", "VELMREOR", "VELMMANL"})) GTEST_SKIP() << "the programs are not built";
  }
  std::unique_ptr<PtySession> Start(const char* program) { return system_.Start(program); }
  SystemWorkDir system_{"velmutil-e2e"};
  const testsupport::ScratchDir& work_ = system_.dir();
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

// A FIFO put in the manual's place by another user of the folder, held open by a program
// that never writes: no file to show or print, and the browser goes on at once as without
// a manual (it used to wait in its first read for as long as the FIFO stayed open).
TEST_F(UtilitiesE2e, AFifoInTheManualsPlaceIsNoManualAndIsNeverWaitedFor) {
  const fs::path manual = work_.path() / "VELMMAN.DOC";
  fs::remove(manual);
  ASSERT_EQ(::mkfifo(manual.c_str(), 0666), 0);
  const int holder = ::open(manual.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  auto s = Start("VELMMANL");
  EXPECT_TRUE(s->WaitForText(11, 18, " DO YOU WANT TO PRINT THE MANUAL ?  (Y,N) ")) << s->ScreenText();
  s->Type("y");
  EXPECT_TRUE(s->WaitForText(10, 16, "     THE MANUAL COULD NOT BE PRINTED !      ")) << s->ScreenText();
  ::close(holder);
}

}  // namespace
}  // namespace e2e
