// The main menu end to end: started in a working directory set up from the shipped data,
// it starts the vehicles program, comes back when that ends, and leaves a sane terminal.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/system_workdir.h"

namespace e2e {
namespace {

constexpr const char* kRight = "\x1b[C";
constexpr const char* kEnter = "\r";

class MainMenuE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SystemWorkDir::Built({"VELMMENU", "VELMVEHC"})) GTEST_SKIP() << "the programs are not built";
    ::unlink((work_.path() / "VELMCONF.CNF").c_str());  // the menu writes it
    session_ = system_.Start("VELMMENU");
  }
  void Esc() {
    session_->Type("\x1b");
    session_->Drain(150);  // a lone Esc is told from a key sequence by the pause after it
  }
  SystemWorkDir system_{"velmmenu-e2e"};
  const testsupport::ScratchDir& work_ = system_.dir();
  std::unique_ptr<PtySession> session_;
};

TEST_F(MainMenuE2e, VehiclesAndBackThenEscEndsInASaneShell) {
  PtySession& s = *session_;
  ASSERT_TRUE(s.WaitForText(17, 31, "MOTORVELLUM 2.1"));
  ASSERT_TRUE(s.WaitForText(1, 2, "ENTER DATA  REPORTS  MASTER FILES  MISCELLANEOUS"));
  s.Type(kRight);
  s.Type(kRight);
  ASSERT_TRUE(s.WaitForText(3, 24, "Vehicles"));
  s.Type(kEnter);
  ASSERT_TRUE(s.WaitForText(2, 28, "   VEHICLE UPDATE"));
  EXPECT_EQ(work_.Read("VELMCONF.CNF"), "MOTORVELLUM 2.1\r\n\r\n500\r\n");
  EXPECT_TRUE(work_.Exists("VEHICMST.DBF"));  // copied from its template
  Esc();
  ASSERT_TRUE(s.WaitForText(17, 31, "MOTORVELLUM 2.1"));
  ASSERT_TRUE(s.WaitForText(3, 3, "Update History"));  // menu 0, item 1 again
  Esc();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_FALSE(work_.Exists("VELMCONF.CNF"));
  termios t = s.Modes();
  EXPECT_TRUE(t.c_lflag & ICANON) << "cooked mode";
  EXPECT_TRUE(t.c_lflag & ECHO) << "echo";
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_FALSE(s.MouseReporting());
}

}  // namespace
}  // namespace e2e
