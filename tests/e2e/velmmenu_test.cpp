// The main menu end to end: started in a working directory set up from the shipped data,
// it starts the vehicles program, comes back when that ends, and leaves a sane terminal.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRight = "\x1b[C";
constexpr const char* kEnter = "\r";

class MainMenuE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin = VELM_BIN_DIR;
    const fs::path data = bin.parent_path() / "data";
    if (!fs::exists(bin / "VELMMENU") || !fs::exists(bin / "VELMVEHC"))
      GTEST_SKIP() << "the programs are not built";
    for (const auto& e : fs::directory_iterator(data))
      if (e.is_regular_file()) fs::copy_file(e.path(), work_.path() / e.path().filename());
    PtySession::Options o;
    o.workingDirectory = work_.path().string();
    session_ = std::make_unique<PtySession>((bin / "VELMMENU").string(), std::vector<std::string>{}, o);
  }
  void Esc() {
    session_->Type("\x1b");
    session_->Drain(150);  // a lone Esc is told from a key sequence by the pause after it
  }
  testsupport::ScratchDir work_{"velmmenu-e2e"};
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
