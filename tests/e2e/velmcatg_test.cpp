// The categories master program end to end: the real executable in a pseudo-terminal, in a
// fresh working directory set up as the main menu leaves it, its screens read back through
// the terminal emulator and its file read by an independent dBASE reader (dbview).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/support/dbview.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEnter = "\r";
constexpr const char* kPgDn = "\x1b[6~";

class CategoryProgramE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin = VELM_BIN_DIR;
    const fs::path data = bin.parent_path() / "data";
    if (!fs::exists(bin / "VELMCATG") || !fs::exists(data / "VELMCATG.Frm")) GTEST_SKIP() << "VELMCATG is not built";
    fs::copy_file(bin / "VELMCATG", dir_ / "VELMCATG");
    for (const char* f : {"CATEGMST.DDF", "CATEGNDX.DNX", "VELMCATG.Frm", "VELMCATG.SCR"}) fs::copy_file(data / f, dir_ / f);
    std::ofstream(dir_ / "VELMCONF.CNF", std::ios::binary) << "MOTORVELLUM 2.1\r\n\r\n500\r\n";
  }

  bool WaitForCount(int n) {
    return session_->WaitForText(24, 22, "There are  " + std::to_string(n) + "  categories in the file.");
  }

  testsupport::ScratchDir scratch_{"velmcatg-e2e"};
  const fs::path dir_ = scratch_.path();
  std::unique_ptr<PtySession> session_;
};

TEST_F(CategoryProgramE2e, StartsOnTheTemplatesAddsACategoryAndLeavesWithEsc) {
  PtySession::Options o;
  o.workingDirectory = dir_.string();
  session_ = std::make_unique<PtySession>((dir_ / "VELMCATG").string(), std::vector<std::string>{}, o);
  PtySession& s = *session_;
  ASSERT_TRUE(WaitForCount(0)) << s.ScreenText();
  EXPECT_TRUE(fs::exists(dir_ / "CATEGMST.DBF"));
  EXPECT_TRUE(fs::exists(dir_ / "CATEGNDX.NDX"));
  EXPECT_NE(s.RowText(2).find("  CATEGORY UPDATE"), std::string::npos);

  s.Type(kEnter);
  ASSERT_TRUE(s.WaitForText(4, 33, "CATEGORY DETAILS")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText(19, 26, "     * * * ADDING * * *"));
  s.Type(std::string("OIL") + kEnter + "Oil and filter" + kEnter + "90" + kEnter + "3,000" + kEnter + "QUARTS" + kPgDn);
  ASSERT_TRUE(WaitForCount(1)) << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("OIL"), std::string::npos);

  s.Type("\x1b");
  s.Drain(150);  // a lone Esc is told from a key sequence by the pause after it
  EXPECT_NE(s.WaitExit(), -1);
  termios t = s.Modes();
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_FALSE(s.AltScreen());
  if (testsupport::HaveDbview()) {
    EXPECT_EQ(testsupport::DbviewRecords((dir_ / "CATEGMST.DBF").string()), "OIL||Oil and filter|90|3000.0|QUARTS|\n");
  }
}

}  // namespace
}  // namespace e2e
